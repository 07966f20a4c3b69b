/*
 * Answers processAndSendBill with a not-available error filed under "issuing"; no argument is
 * read, so the bill passed by reference stays exactly as the caller left it.
 */
#include "onpremise-api/Logic/controller.h"

namespace Logic {

platform::Result<void> Controller::processAndSendBill(const platform::Context&, const std::string&,
                                                      DataStructures::IssuedBill&,
                                                      const platform::List<DataStructures::PaymentTypeOnBill>&,
                                                      const DataStructures::CashRegisterWithBusinessUnit&, bool) {
  return platform::Fail(Seams::NotAvailable("issuing", "processAndSendBill"));
}

}  // namespace Logic
