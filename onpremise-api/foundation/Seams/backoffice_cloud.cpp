/*
 * Answers the back office's cloud calls when no cloud link exists: each method builds an error
 * from kCloudLink and its own operation name and returns it at once as a failed Result. The
 * arguments are unnamed because none is read, so a cancelled context gets this same error. The
 * methods share no state and can be called in any order.
 */
#include "onpremise-api/foundation/Seams/backoffice_cloud.h"

#include "onpremise-api/foundation/Seams/errors.h"

namespace Seams {

platform::Result<platform::List<DataStructures::CashRegisterNotice>>
AbsentBackofficeCloud::GetCashRegisterNoticesArrayGrpc(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetCashRegisterNoticesArrayGrpc"));
}
platform::Result<void> AbsentBackofficeCloud::LogEmployeeTimeEvent(const platform::Context&,
                                                                   const DataStructures::TimeEvent&) {
  return platform::Fail(NotAvailable(kCloudLink, "LogEmployeeTimeEvent"));
}
platform::Result<void> AbsentBackofficeCloud::CreateOrUpdateDepositSpecification(
    const platform::Context&, const TarnoEndpointAPI_gRPC::DepositSpecification&) {
  // The message is never read, so the header's forward declaration is enough; using a field here
  // would need the full schema header.
  return platform::Fail(NotAvailable(kCloudLink, "CreateOrUpdateDepositSpecification"));
}
platform::Result<platform::List<DataStructures::DepositSpecification>>
AbsentBackofficeCloud::GetDepositSpecificationsArrayGrpc(const platform::Context&,
                                                         const platform::List<DataStructures::DepositSpecification>&) {
  // Fails instead of answering an empty list, which would tell the caller that the cloud holds no
  // cash-ups for the day.
  return platform::Fail(NotAvailable(kCloudLink, "GetDepositSpecificationsArrayGrpc"));
}
platform::Result<platform::List<DataStructures::ResvoReservedTable>> AbsentBackofficeCloud::GetResvoReservedTables(
    const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetResvoReservedTables"));
}

}  // namespace Seams
