// SyncRoundCloud: what the business logic's sync round asks of the cloud, in this order: the issued bills
// the other cash registers made, the exchange of this register's open bills, tables and split payments
// for the cloud's picture, and (under the business logic's sync lock) the merge of that picture into the
// store.
//
// Absent form (AbsentSyncRoundCloud): every call answers "cloud link: <operation>: not available".
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"

namespace Seams {

// What one open-tab exchange brought back: the cloud's open bills, open tables and split payments.
struct ReceivedOpenTabs {
  platform::List<DataStructures::OrderBill> Bills;
  platform::List<DataStructures::OpenTable> Tables;
  platform::List<DataStructures::ProcessPayments> ProcessPayments;
  // The local open bills that could not be converted and so were not sent: the cloud's picture lacks
  // them, so their absence from Bills is no removal, and the deletion of stale open bills must spare them.
  platform::List<std::string> UnsentBillUuids;
};

class SyncRoundCloud {
 public:
  virtual ~SyncRoundCloud() = default;

  // Downloads the issued bills the other cash registers made since the stored last sync time (storing now
  // first when none is stored). The answer is the read of that time; the download reports its own failures.
  virtual platform::Result<void> GetBillsFromOtherCashRegistersSync(const platform::Context& ctx) = 0;
  // Pushes what changed here since the last sync (archived bills, removed lines, changed issued bills),
  // exchanges every open bill, table and split payment of this register for the cloud's picture, and
  // exchanges employee time events. Nothing is merged here; an error means the answer is not to be used.
  virtual platform::Result<ReceivedOpenTabs> SyncWithCloud(const platform::Context& ctx, bool sendToAll) = 0;
  // Merges the cloud's open bills and tables into the store; the caller holds the sync lock.
  virtual platform::Result<void> JoinOpenTabsAndTablesLocalGrpc(const platform::Context& ctx,
                                                                const platform::List<DataStructures::OrderBill>& bills,
                                                                const platform::List<DataStructures::OpenTable>& tables) = 0;
};

class AbsentSyncRoundCloud : public virtual SyncRoundCloud {
 public:
  platform::Result<void> GetBillsFromOtherCashRegistersSync(const platform::Context& ctx) override;
  platform::Result<ReceivedOpenTabs> SyncWithCloud(const platform::Context& ctx, bool sendToAll) override;
  platform::Result<void> JoinOpenTabsAndTablesLocalGrpc(const platform::Context& ctx,
                                                        const platform::List<DataStructures::OrderBill>& bills,
                                                        const platform::List<DataStructures::OpenTable>& tables) override;
};

}  // namespace Seams
