// What the store's open-bill operations share (internal to BoltDB).
//
// The single-bill edit (editBill) is the read-modify-write that every change of one stored open bill
// follows: in one write transaction it reads open_tabs/<uuid> (ErrNotFound when the bill or the bucket
// is missing; nothing is written), decodes it, lets the caller change it, stamps the bill's
// LastEditTimestamp (unless told not to), writes it back under the same key and answers with it. The
// table index is never touched: an edit changes neither UUId nor TableId. Because the read and the
// write are one transaction, edits of one bill from many threads never lose each other's changes.
//
// The table index (indexes/open_tabs_by_table_id_index/<table hex>/<uuid> -> <uuid>) may hold stale
// entries. A bill belongs to table T only when its UUID is in T's group, open_tabs holds it and its
// TableId is T; billsOnTable applies that rule and skips the rest without error.
//
// Inside a shared write (InOneWrite, operation.h) editBill and every other operation run in that write,
// and the bill reads below take a bill decoded earlier in it whose stored bytes are unchanged
// (DecodedBills), so an edit's many reads of its bill decode it once.
//
// Thread safety: editBill as the kv::Env it runs on (any thread); the rest as the transaction they are
// given.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/kv/env.h"
#include "libs/platform/kv/txn.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/operation.h"
#include "onpremise-api/DB/BoltDB/records.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace BoltDB {

// The open bills decoded inside one shared write (InOneWrite), by UUID, each with the stored bytes it
// stands for: a read whose bytes are the same takes the decoded bill instead of decoding again, so any
// write of the bill, by whatever operation, simply makes the next read decode afresh.
struct DecodedBills {
  std::map<std::string, std::pair<std::string, DataStructures::OrderBill>, std::less<>> byUuid;
};
// The current shared write's decoded bills on this thread; null outside one.
inline thread_local DecodedBills* decodedBills = nullptr;

// The bill stored under `uuid` in open_tabs, decoded (or taken from the shared write's decoded bills);
// ErrNotFound when absent.
platform::Result<DataStructures::OrderBill> readBill(const platform::kv::Bucket& tabs, std::string_view uuid);
// Stores the bill under `uuid` in open_tabs; inside a shared write it is kept as decoded for the next read.
platform::Result<void> writeBill(platform::kv::Bucket& tabs, std::string_view uuid,
                                 const DataStructures::OrderBill& bill);

// Whether a single-bill edit sets the bill's LastEditTimestamp.
enum class Stamp { Bill, None };

// The single-bill edit, an operation of its own (operation.h). `change(bill, now)` gets the decoded bill
// and the operation's one current time. Under Reports::Undecodable only a stored bill that does not
// decode is reported. REQUIRES: `change` depends only on its arguments and what it captures unchanged
// (a write transaction may run again when the file grows).
template <class F>
platform::Result<DataStructures::OrderBill> editBill(platform::kv::Env& env, const platform::Context& ctx,
                                                     std::string_view operation, std::string_view uuid, F&& change,
                                                     Stamp stamp = Stamp::Bill, Reports reports = Reports::All) {
  platform::Error undecodable;
  auto body = [&](platform::kv::Txn& tx) -> platform::Result<DataStructures::OrderBill> {
    undecodable = {};
    auto tabs = bucketAt(tx, {kOpenTabs});
    if (!tabs) return platform::Fail(InternalErrors::ErrNotFound);
    auto bill = readBill(*tabs, uuid);
    if (!bill) {
      if (!bill.error().Is(InternalErrors::ErrNotFound)) undecodable = bill.error();
      return bill;
    }
    const auto now = platform::Time::Now();
    change(*bill, now);
    if (stamp == Stamp::Bill) bill->LastEditTimestamp = now;
    if (auto put = writeBill(*tabs, uuid, *bill); !put) return platform::Fail(put.error());
    return bill;
  };
  return run(env, ctx, operation, Access::Write, body, reports, &undecodable);
}

// open_tabs, or ErrNotFound when it is missing (a write that needs it then rolls back).
platform::Result<platform::kv::Bucket> openTabs(platform::kv::Txn& tx);

// The bill stored under `uuid`, decoded; ErrNotFound when it or open_tabs is missing.
platform::Result<DataStructures::OrderBill> storedBill(platform::kv::Txn& tx, std::string_view uuid);

// Adds the entry (table, uuid) -> uuid to the table index, creating the table's group when missing.
platform::Result<void> indexOnTable(platform::kv::Txn& tx, const platform::ObjectId& table, std::string_view uuid);
// Removes the entry (table, uuid); a missing group or entry is no error.
platform::Result<void> unindexFromTable(platform::kv::Txn& tx, const platform::ObjectId& table, std::string_view uuid);

// The bills that belong to `table` by the membership rule, earliest Timestamp first (ties keep the
// index's UUID order). A missing "indexes" bucket fails with BoltIndexes::ErrBucketNotFound.
platform::Result<platform::List<DataStructures::OrderBill>> billsOnTable(platform::kv::Txn& tx,
                                                                         const platform::ObjectId& table);

// Whether any bill belongs to `table` by the membership rule: the walk stops at the first member, so it
// costs the same however many bills the table holds. A bill before it that does not decode fails it, as
// billsOnTable would fail.
platform::Result<bool> anyBillOnTable(platform::kv::Txn& tx, const platform::ObjectId& table);

// CreateArchivedBill's and DeleteOpenTabBill's writes in the caller's transaction, for the operations that
// join them (CloseOpenBill).
platform::Result<void> archiveOpenBill(platform::kv::Txn& tx, const DataStructures::DeletedOrderBill& bill);
platform::Result<void> deleteOpenBill(platform::kv::Txn& tx, const std::string& uuid);

using Entries = std::vector<std::pair<std::string, std::string>>;
// A copy of the bucket's keys and values, so that the caller can write while it goes through them.
platform::Result<Entries> copyEntries(const platform::kv::Bucket& bucket);
// Deletes every key of the bucket (its child buckets stay).
platform::Result<void> deleteEntries(platform::kv::Bucket& bucket);

// The first line of `lines` whose ProductUUId is `uuid` and which `accept` takes; nullptr when none.
template <class Accept>
DataStructures::OrderProducts* firstLine(platform::List<DataStructures::OrderProducts>& lines, std::string_view uuid,
                                         Accept&& accept) {
  for (auto& line : lines) {
    if (line.ProductUUId == uuid && accept(line)) return &line;
  }
  return nullptr;
}
inline DataStructures::OrderProducts* firstLine(platform::List<DataStructures::OrderProducts>& lines,
                                                std::string_view uuid) {
  return firstLine(lines, uuid, [](const DataStructures::OrderProducts&) { return true; });
}

// Removes the first line with `uuid`; the lines after it move up. An emptied list stays a list ([]).
inline void removeFirstLine(platform::List<DataStructures::OrderProducts>& lines, std::string_view uuid) {
  if (auto* line = firstLine(lines, uuid)) lines.erase(lines.begin() + (line - lines.data()));
}

}  // namespace BoltDB
