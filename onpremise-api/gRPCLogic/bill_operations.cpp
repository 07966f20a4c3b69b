// Issued bills to and from the cloud; answering "not available" until built.
#include "onpremise-api/gRPCLogic/controller.h"

namespace gRPCLogic {

using platform::Context;
using platform::Fail;
using platform::Result;

namespace {
constexpr std::string_view kLink = "cloud link";
}  // namespace

Seams::SentIssuedBill Controller::SendIssuedBill(const Context&, const DataStructures::IssuedBill&) {
  return {DataStructures::ConfirmationIssuedBill::Failed(), Seams::NotAvailable(kLink, "SendIssuedBill")};
}
Result<DataStructures::IssuedBill> Controller::SendBillOwnConsumption(const Context&,
                                                                      const DataStructures::IssuedBill&) {
  return Fail(Seams::NotAvailable(kLink, "SendBillOwnConsumption"));
}
Result<platform::List<DataStructures::IssuedBill>> Controller::GetIssuedBillsByCodeFromCloud(const Context&,
                                                                                              const std::string&) {
  return Fail(Seams::NotAvailable(kLink, "GetIssuedBillsByCodeFromCloud"));
}
Result<void> Controller::GetBillsFromOtherCashRegisters(const Context&, platform::Time) {
  return Fail(Seams::NotAvailable(kLink, "GetBillsFromOtherCashRegisters"));
}
Result<void> Controller::GetBillsFromOtherCashRegistersById(const Context&, const platform::ObjectId&) {
  return Fail(Seams::NotAvailable(kLink, "GetBillsFromOtherCashRegistersById"));
}
Result<void> Controller::SendUpdatedBills(const Context&, platform::Time) {
  return Fail(Seams::NotAvailable(kLink, "SendUpdatedBills"));
}
Result<void> Controller::GetBillsFromCloud(const Context&) {
  return Fail(Seams::NotAvailable(kLink, "GetBillsFromCloud"));
}

}  // namespace gRPCLogic
