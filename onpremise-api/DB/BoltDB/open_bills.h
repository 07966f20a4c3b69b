// What the store's open-bill operations share (internal to BoltDB).
//
// The single-bill edit (OpenBills::Edit) is the read-modify-write that every change of one stored open
// bill follows: in one write transaction it reads open_tabs/<uuid> (ErrNotFound when the bill or the
// bucket is missing; nothing is written), decodes it, lets the caller change it, stamps the bill's
// LastEditTimestamp (unless told not to), writes it back under the same key and returns it. The table
// index is never touched: an edit changes neither UUId nor TableId. Because the read and the write are
// one transaction, edits of one bill from many threads never lose each other's changes.
//
// The table index (indexes/open_tabs_by_table_id_index/<table hex>/<uuid> -> <uuid>) may hold stale
// entries. A bill belongs to table T only when its UUID is in T's group, open_tabs holds it and its
// TableId is T; billsOnTable applies that rule and skips the rest without error.
//
// Thread safety: the Edit and Unreported helpers as BoltDB (any thread); the rest as the transaction
// they are given.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/kv/txn.h"
#include "libs/platform/time/time.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/records.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/pkg/CustomSentry/custom_sentry.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"

namespace BoltDB {

// Whether a single-bill edit sets the bill's LastEditTimestamp.
enum class Stamp { Bill, None };

// Which failures of an operation reach the error tracker.
enum class Reports {
  All,          // every failure, not-found included
  None,         // failures are only returned
  Undecodable,  // only a stored bill that does not decode
};

struct OpenBills {
  // The single-bill edit. `change(bill, now)` gets the decoded bill and the operation's one current time.
  // REQUIRES: `change` depends only on its arguments and what it captures unchanged (a write transaction
  // may run again when the file grows).
  template <class F>
  static platform::Result<DataStructures::OrderBill> Edit(BoltDB& db, const platform::Context& ctx,
                                                          std::string_view operation, std::string_view uuid, F&& change,
                                                          Stamp stamp = Stamp::Bill, Reports reports = Reports::All) {
    auto span = platform::tracing::StartSpan(ctx, operation, kSpanType);
    DataStructures::OrderBill edited;
    bool undecodable = false;
    auto body = [&](platform::kv::Txn& tx) -> platform::Result<void> {
      undecodable = false;
      auto tabs = bucketAt(tx, {kOpenTabs});
      if (!tabs) return platform::Fail(InternalErrors::ErrNotFound);
      auto bill = getRecord<DataStructures::OrderBill>(*tabs, uuid);
      if (!bill) {
        undecodable = !bill.error().Is(InternalErrors::ErrNotFound);
        return platform::Fail(bill.error());
      }
      const auto now = platform::Time::Now();
      change(*bill, now);
      if (stamp == Stamp::Bill) bill->LastEditTimestamp = now;
      if (auto put = putRecord(*tabs, uuid, *bill); !put) return put;
      edited = std::move(*bill);
      return {};
    };
    auto result = db.db_->Update(body);
    if (reports == Reports::All) {
      BoltDB::finish(span, result, BoltDB::NotFound::Report);
    } else if (!result && reports == Reports::Undecodable && undecodable) {
      CustomSentry::CaptureError(span.Ctx(), result.error());
    }
    if (!result) return platform::Fail(result.error());
    return edited;
  }

  // The operation shape around `body(tx)`, a function giving the operation's value as a Result.
  template <class F>
  static auto Read(BoltDB& db, const platform::Context& ctx, std::string_view operation, F&& body,
                   BoltDB::NotFound notFound = BoltDB::NotFound::Report) {
    return value(db, ctx, operation, false, body, notFound);
  }
  template <class F>
  static auto Write(BoltDB& db, const platform::Context& ctx, std::string_view operation, F&& body) {
    return value(db, ctx, operation, true, body, BoltDB::NotFound::Report);
  }

  // The operation shape without the report, for operations whose failures are only returned.
  template <class F>
  static platform::Result<void> Unreported(BoltDB& db, const platform::Context& ctx, std::string_view operation,
                                           bool write, F&& body) {
    auto span = platform::tracing::StartSpan(ctx, operation, kSpanType);
    return write ? db.db_->Update(body) : db.db_->View(body);
  }

 private:
  template <class F>
  static auto value(BoltDB& db, const platform::Context& ctx, std::string_view operation, bool write, F& body,
                    BoltDB::NotFound notFound) -> std::invoke_result_t<F&, platform::kv::Txn&> {
    using Value = typename std::invoke_result_t<F&, platform::kv::Txn&>::value_type;
    std::optional<Value> value;
    auto run = [&](platform::kv::Txn& tx) -> platform::Result<void> {
      auto got = body(tx);
      if (!got) return platform::Fail(got.error());
      value = std::move(*got);
      return {};
    };
    auto result = db.transact(ctx, operation, write, run, notFound);
    if (!result) return platform::Fail(result.error());
    return std::move(*value);
  }
};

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

using Entries = std::vector<std::pair<std::string, std::string>>;
// A copy of the bucket's keys and values, so that the caller can write while it goes through them.
platform::Result<Entries> copyEntries(const platform::kv::Bucket& bucket);
// Deletes every key of the bucket (its child buckets stay).
platform::Result<void> deleteEntries(platform::kv::Bucket& bucket);

// Every record of the bucket at `path` decoded, in key order, that `keep` takes; a missing bucket gives
// an empty list and the first record that does not decode ends the read.
template <class T, class Keep>
platform::Result<platform::List<T>> decodeWhere(platform::kv::Txn& tx, std::initializer_list<std::string_view> path,
                                                Keep&& keep) {
  auto records = platform::List<T>::Empty();
  auto bucket = bucketAt(tx, path);
  if (!bucket) return records;
  if (auto walked = appendAll(*bucket, records, std::forward<Keep>(keep)); !walked) return platform::Fail(walked.error());
  return records;
}
template <class T>
platform::Result<platform::List<T>> decodeAll(platform::kv::Txn& tx, std::initializer_list<std::string_view> path) {
  return decodeWhere<T>(tx, path, [](const T&) { return true; });
}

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
