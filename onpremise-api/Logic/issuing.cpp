#include "onpremise-api/Logic/controller.h"

namespace Logic {

// Issuing and reversals fill these in; until then their callers get a clear "not available".
platform::Result<DataStructures::OrderBill> Controller::GetArchivedBillByUuid(const platform::Context&,
                                                                              const std::string&) {
  return platform::Fail(Seams::NotAvailable("issued-bill queries", "GetArchivedBillByUuid"));
}

platform::Result<std::int64_t> Controller::GetInvoiceNumber(const platform::Context&, const std::string&,
                                                            const platform::ObjectId&) {
  return platform::Fail(Seams::NotAvailable("issuing", "GetInvoiceNumber"));
}

platform::Result<void> Controller::processAndSendBill(const platform::Context&, const std::string&,
                                                      DataStructures::IssuedBill&,
                                                      const platform::List<DataStructures::PaymentTypeOnBill>&,
                                                      const DataStructures::CashRegisterWithBusinessUnit&, bool) {
  return platform::Fail(Seams::NotAvailable("issuing", "processAndSendBill"));
}

}  // namespace Logic
