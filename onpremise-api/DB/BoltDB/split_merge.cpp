// Bulk replacement and dropping of open bills: the split of one table's bills, the drop of every bill
// not edited since the cloud sync round began, and the whole replacement of bills, tables and index.
// Each is one write transaction, so a failure anywhere leaves every bill as it was.
#include <algorithm>

#include "onpremise-api/DB/BoltDB/open_bills.h"
#include "onpremise-api/DB/BoltDB/open_bills_store.h"
#include "onpremise-api/DB/BoltIndexes/bolt_indexes.h"

namespace BoltDB {

using DataStructures::OpenTable;
using DataStructures::OrderBill;
using platform::Context;
using platform::Fail;
using platform::ObjectId;
using platform::Result;
using platform::Time;
using platform::kv::Txn;

Result<platform::List<OrderBill>> OpenBillsStore::UpdateBillsAfterSplitting(const Context& ctx,
                                                                            const platform::List<OrderBill>& bills,
                                                                            const ObjectId& tableId) {
  return update(ctx, "UpdateBillsAfterSplitting", [&](Txn& tx) -> Result<platform::List<OrderBill>> {
    auto tabs = openTabs(tx);
    if (!tabs) return Fail(tabs.error());
    auto entries = copyEntries(*tabs);
    if (!entries) return Fail(entries.error());
    for (const auto& entry : *entries) {
      auto bill = platform::json::Decode<OrderBill>(entry.second);
      if (!bill) return Fail(bill.error());
      if (bill->TableId != tableId) continue;
      if (auto deleted = tabs->Delete(bill->UUId); !deleted) return Fail(deleted.error());
    }
    // A table without a group (it never had a bill indexed, or a split left it none) has nothing to drop.
    const auto group = tableId.Hex();
    if (bucketAt(tx, {kIndexes, kOpenTabsByTableIdIndex, group}) || !bucketAt(tx, {kIndexes})) {
      auto dropped = BoltIndexes::DeleteIndexSubBucket(tx, kOpenTabsByTableIdIndex, group);
      if (!dropped) return Fail(dropped.error());
    }
    auto stored = platform::List<OrderBill>::Empty();
    const auto now = Time::Now();
    for (OrderBill bill : bills) {
      bill.LastEditTimestamp = now;
      auto encoded = platform::json::Encode(bill);
      if (!encoded) return Fail(encoded.error());
      // A bill left without any line is not kept.
      if (bill.Products.empty() && bill.ReturnablePackagingItems.empty()) continue;
      if (auto put = tabs->Put(bill.UUId, *encoded); !put) return Fail(put.error());
      if (auto indexed = indexOnTable(tx, tableId, bill.UUId); !indexed) return Fail(indexed.error());
      stored.push_back(std::move(bill));
    }
    return stored;
  });
}

Result<void> OpenBillsStore::DeleteAllOpenTabsBeforeDate(const Context& ctx, const Time& time,
                                                         const platform::List<std::string>& spared) {
  return update(
      ctx, "DeleteAllOpenTabsBeforeDate",
      [&](Txn& tx) -> Result<void> {
        auto tabs = bucketAt(tx, {kOpenTabs});
        if (!tabs) return {};
        auto entries = copyEntries(*tabs);
        if (!entries) return Fail(entries.error());
        for (const auto& [key, value] : *entries) {
          auto bill = platform::json::Decode<OrderBill>(value);
          if (!bill) return Fail(bill.error());
          // Compared as instants: a bill edited here after the round began survives, whatever its zone.
          if (bill->LastEditTimestamp > time) continue;
          if (std::ranges::find(spared, key) != spared.end()) continue;
          if (auto deleted = tabs->Delete(key); !deleted) return deleted;
          if (auto removed = unindexFromTable(tx, bill->TableId, key); !removed) return removed;
        }
        return {};
      },
      Reports::None);
}

Result<void> OpenBillsStore::ReplaceOpenTabsAndTables(const Context& ctx, const platform::List<OpenTable>& tables,
                                                      const platform::List<OrderBill>& bills) {
  return update(
      ctx, "ReplaceOpenTabsAndTables",
      [&](Txn& tx) -> Result<void> {
        auto tabs = bucketAt(tx, {kOpenTabs});
        if (!tabs) return {};
        if (auto emptied = deleteEntries(*tabs); !emptied) return emptied;
        auto openTables = bucketAt(tx, {kOpenTables});
        if (!openTables) return {};
        if (auto emptied = deleteEntries(*openTables); !emptied) return emptied;
        if (auto index = BoltIndexes::DeleteAllIndexes(tx, kOpenTabsByTableIdIndex); !index) return index;
        for (const auto& table : tables) {
          if (auto put = putRecord(*openTables, table.TableId.Hex(), table); !put) return put;
        }
        for (const auto& bill : bills) {
          if (auto put = putRecord(*tabs, bill.UUId, bill); !put) return put;
          if (auto indexed = indexOnTable(tx, bill.TableId, bill.UUId); !indexed) return indexed;
        }
        return {};
      },
      Reports::None);
}

}  // namespace BoltDB
