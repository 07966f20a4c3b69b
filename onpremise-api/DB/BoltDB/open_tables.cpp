// Open tables: their records under the table id, and the bills of a table through the table index.
// A table's bill count and total are never trusted from storage: the two computing reads fill them from
// the table's bills as they stand. GetStoredOpenTableById leaves them as stored, for the callers that look
// only at the table's own fields and must not pay for its bills.
#include <span>

#include "onpremise-api/DB/BoltDB/open_bills.h"
#include "onpremise-api/DB/BoltDB/open_bills_store.h"

namespace BoltDB {

using DataStructures::OpenTable;
using DataStructures::OrderBill;
using platform::Context;
using platform::Fail;
using platform::ObjectId;
using platform::Result;
using platform::Time;
using platform::kv::Bucket;
using platform::kv::Txn;

namespace {

// Whatever error the lookup gave, callers see ErrNotFound, so a store without this root bucket
// looks the same to them as a table that is not there.
Result<Bucket> openTables(Txn& tx) {
  auto tables = bucketAt(tx, {kOpenTables});
  if (!tables) return Fail(InternalErrors::ErrNotFound);
  return *tables;
}

// Records are keyed by the hex of TableId and nothing checks for an existing one, so creating and
// updating share this path. The bucket is looked up before the loop, so even an empty span fails
// when it is missing.
Result<void> storeTables(Txn& tx, std::span<const OpenTable> tables) {
  auto bucket = openTables(tx);
  if (!bucket) return Fail(bucket.error());
  for (const auto& table : tables) {
    // The first failed put ends the loop and becomes the result of the transaction body; the
    // tables before it have already been put in tx.
    if (auto put = putRecord(*bucket, table.TableId.Hex(), table); !put) return put;
  }
  return {};
}

void setCounts(OpenTable& table, const platform::List<OrderBill>& bills) {
  table.NumOfBills = static_cast<std::int64_t>(bills.size());
  // The reset matters because the loop adds: with a stored total of 700 and bills of 200 and 300
  // the result must be 500, not 1200. With no bills both fields become 0.
  table.TotalPrice = 0;
  for (const auto& bill : bills) table.TotalPrice += bill.TotalPrice;
}

}  // namespace

Result<platform::List<OrderBill>> OpenBillsStore::GetBillsForTableById(const Context& ctx, const ObjectId& tableId) {
  return view(ctx, "GetBillsForTableById", [&](Txn& tx) { return billsOnTable(tx, tableId); });
}

Result<bool> OpenBillsStore::HasBillsOnTable(const Context& ctx, const ObjectId& tableId) {
  return view(ctx, "HasBillsOnTable", [&](Txn& tx) { return anyBillOnTable(tx, tableId); });
}

// The tables and then each table's bills are separate reads (each with its own span and report), so the
// list is not one snapshot.
Result<platform::List<OpenTable>> OpenBillsStore::GetOpenTables(const Context& ctx) {
  auto tables = view(ctx, "GetOpenTables", [](Txn& tx) { return decodeAll<OpenTable>(tx, {kOpenTables}); });
  if (!tables) return Fail(tables.error());
  // The first view has returned by now, so three tables cost four reads in all.
  for (auto& table : *tables) {
    auto bills = GetBillsForTableById(ctx, table.TableId);
    // One failed bill read fails the whole list; no partly counted tables are returned.
    if (!bills) return Fail(bills.error());
    setCounts(table, *bills);
  }
  return tables;
}

Result<OpenTable> OpenBillsStore::GetOpenTableById(const Context& ctx, const ObjectId& tableId) {
  auto table = view(
      ctx, "GetOpenTableById", [&](Txn& tx) { return recordAt<OpenTable>(tx, {kOpenTables}, tableId.Hex()); },
      Reports::AllButNotFound);
  if (!table) return Fail(table.error());
  // This is a second read, so a bill saved after the table was fetched is already counted. The
  // lookup uses the id held in the record, not the argument.
  auto bills = GetBillsForTableById(ctx, table->TableId);
  if (!bills) return Fail(bills.error());
  setCounts(*table, *bills);
  return table;
}

Result<OpenTable> OpenBillsStore::GetStoredOpenTableById(const Context& ctx, const ObjectId& tableId) {
  return view(
      ctx, "GetStoredOpenTableById", [&](Txn& tx) { return recordAt<OpenTable>(tx, {kOpenTables}, tableId.Hex()); },
      Reports::AllButNotFound);
}

Result<platform::List<OpenTable>> OpenBillsStore::GetOpenTablesByEmployeeId(const Context& ctx,
                                                                            const ObjectId& employeeId) {
  return view(ctx, "GetOpenTablesByEmployeeId", [&](Txn& tx) {
    // The owner is matched on the decoded record, and setCounts is not run here, so bill counts
    // and totals come back as stored.
    return decodeWhere<OpenTable>(tx, {kOpenTables}, [&](const OpenTable& t) { return t.UserId == employeeId; });
  });
}

Result<void> OpenBillsStore::CreateTable(const Context& ctx, const OpenTable& table) {
  // The span covers the caller's table in place, without a copy.
  return update(ctx, "CreateTable", [&](Txn& tx) { return storeTables(tx, {&table, 1}); });
}

Result<void> OpenBillsStore::CreateTables(const Context& ctx, const platform::List<OpenTable>& tables) {
  // All the tables are written within a single update call.
  return update(ctx, "CreateTables", [&](Txn& tx) { return storeTables(tx, tables); });
}

// The record is written whole, so the caller must pass a complete table, not just the changed
// fields.
Result<void> OpenBillsStore::UpdateTable(const Context& ctx, const OpenTable& table) {
  return update(ctx, "UpdateTable", [&](Txn& tx) { return storeTables(tx, {&table, 1}); });
}

Result<void> OpenBillsStore::IsTableOpen(const Context& ctx, const ObjectId& tableId) {
  return view(
      ctx, "IsTableOpen",
      [&](Txn& tx) -> Result<void> {
        auto tables = openTables(tx);
        if (!tables) return Fail(tables.error());
        // Only the key's presence counts; the record is not decoded.
        if (!tables->Get(tableId.Hex())) return Fail(InternalErrors::ErrNotFound);
        return {};
      },
      Reports::None);
}

Result<void> OpenBillsStore::DeleteTable(const Context& ctx, const ObjectId& tableId) {
  return update(ctx, "DeleteTable", [&](Txn& tx) -> Result<void> {
    auto tables = bucketAt(tx, {kOpenTables});
    // With no bucket there is nothing to delete, which counts as success; openTables would turn it
    // into ErrNotFound.
    if (!tables) return {};
    return tables->Delete(tableId.Hex());
  });
}

Result<OpenTable> OpenBillsStore::UpdateUserIdOnTable(const Context& ctx, const ObjectId& tableId,
                                                      const ObjectId& employeeId) {
  // Reading and writing in one transaction keeps another writer from changing the record in
  // between.
  return update(ctx, "UpdateUserIdOnTable", [&](Txn& tx) -> Result<OpenTable> {
    auto table = recordAt<OpenTable>(tx, {kOpenTables}, tableId.Hex());
    if (!table) return Fail(table.error());
    table->UserId = employeeId;
    table->LastEditTimestamp = Time::Now();
    if (auto put = storeTables(tx, {&*table, 1}); !put) return Fail(put.error());
    return table;
  });
}

}  // namespace BoltDB
