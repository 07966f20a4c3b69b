/*
 * Answers the bill calls by failing at once while no cloud link is built: no argument is read,
 * nothing is sent or stored. Each error comes from NotAvailable with kCloudLink, so
 * CloudUnreachable is true for it and a caller can treat it like a lost connection.
 */
#include "onpremise-api/foundation/Seams/issued_bills_cloud.h"

#include "onpremise-api/foundation/Seams/errors.h"

namespace Seams {

SentIssuedBill AbsentIssuedBillsCloud::SendIssuedBill(const platform::Context&, const DataStructures::IssuedBill&) {
  // The one call here that answers a struct instead of a Result, so the failure travels in a plain
  // field and a caller has to look at Err itself. The braces fill the fields in declaration order:
  // Confirmation, then Err.
  return {DataStructures::ConfirmationIssuedBill::Failed(), NotAvailable(kCloudLink, "SendIssuedBill")};
}
platform::Result<DataStructures::IssuedBill> AbsentIssuedBillsCloud::SendBillOwnConsumption(
    const platform::Context&, const DataStructures::IssuedBill&) {
  return platform::Fail(NotAvailable(kCloudLink, "SendBillOwnConsumption"));
}
platform::Result<platform::List<DataStructures::IssuedBill>> AbsentIssuedBillsCloud::GetIssuedBillsByCodeFromCloud(
    const platform::Context&, const std::string&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetIssuedBillsByCodeFromCloud"));
}
platform::Result<DataStructures::OrderBill> AbsentIssuedBillsCloud::GetBillByUUID(const platform::Context&,
                                                                                  const std::string&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetBillByUUID"));
}
platform::Result<DataStructures::IssuedBill> AbsentIssuedBillsCloud::ChangeBuyerGrpc(const platform::Context&,
                                                                                    const std::string&,
                                                                                    const platform::ObjectId&) {
  return platform::Fail(NotAvailable(kCloudLink, "ChangeBuyerGrpc"));
}
platform::Result<void> AbsentIssuedBillsCloud::ChargeRoom(const platform::Context&,
                                                          const DataStructures::ChargeRequest&) {
  return platform::Fail(NotAvailable(kCloudLink, "ChargeRoom"));
}

}  // namespace Seams
