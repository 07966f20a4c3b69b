// The new identity of every open bill, which the catalogue download gives them when the business unit's
// switch for sharing open bills changed: the other registers must not take them for bills they know.
//
// All bills move in one write transaction, so a failure part-way leaves every bill under its old UUID and
// a bill is never lost between its delete and its write.
#include "libs/platform/ids/uuid.h"
#include "onpremise-api/DB/BoltDB/open_bills.h"
#include "onpremise-api/DB/BoltDB/open_bills_store.h"

namespace BoltDB {

using DataStructures::OrderBill;
using platform::Fail;
using platform::Result;
using platform::kv::Txn;

Result<void> OpenBillsStore::ReKeyOpenBills(const platform::Context& ctx, const platform::Time& now) {
  return update(ctx, "ReKeyOpenBills", [&](Txn& tx) -> Result<void> {
    auto tabs = bucketAt(tx, {kOpenTabs});
    if (!tabs) return {};
    // A copy first: the bucket changes under the walk.
    auto entries = copyEntries(*tabs);
    if (!entries) return Fail(entries.error());
    for (const auto& [oldUuid, value] : *entries) {
      auto bill = platform::json::Decode<OrderBill>(value);
      if (!bill) return Fail(bill.error());
      auto fresh = platform::NewUUID();
      if (!fresh) return Fail(fresh.error());
      bill->UUId = std::move(*fresh);
      bill->LastEditTimestamp = now;
      if (auto deleted = tabs->Delete(oldUuid); !deleted) return deleted;
      if (auto removed = unindexFromTable(tx, bill->TableId, oldUuid); !removed) return removed;
      if (auto put = putRecord(*tabs, bill->UUId, *bill); !put) return put;
      if (auto added = indexOnTable(tx, bill->TableId, bill->UUId); !added) return added;
    }
    return {};
  });
}

}  // namespace BoltDB
