/*
 * Fails the three steps of a sync round at once, without reading their arguments.
 */
#include "onpremise-api/foundation/Seams/sync_round_cloud.h"

#include "onpremise-api/foundation/Seams/errors.h"

namespace Seams {

platform::Result<void> AbsentSyncRoundCloud::GetBillsFromOtherCashRegistersSync(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetBillsFromOtherCashRegistersSync"));
}
// An error rather than an empty ReceivedOpenTabs: empty lists would read as a cloud picture with
// no open bills or tables.
platform::Result<ReceivedOpenTabs> AbsentSyncRoundCloud::SyncWithCloud(const platform::Context&, bool) {
  return platform::Fail(NotAvailable(kCloudLink, "SyncWithCloud"));
}
platform::Result<void> AbsentSyncRoundCloud::JoinOpenTabsAndTablesLocalGrpc(
    const platform::Context&, const platform::List<DataStructures::OrderBill>&,
    const platform::List<DataStructures::OpenTable>&) {
  return platform::Fail(NotAvailable(kCloudLink, "JoinOpenTabsAndTablesLocalGrpc"));
}

}  // namespace Seams
