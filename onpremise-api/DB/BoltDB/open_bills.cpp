// Open bills as whole records: storage under their UUID, the table index, moves, printing marks and
// deletion (with the close of a table whose last bill goes).
#include "onpremise-api/DB/BoltDB/open_bills.h"

#include <algorithm>
#include <optional>

#include "onpremise-api/DB/BoltDB/open_bills_store.h"
#include "onpremise-api/DB/BoltIndexes/bolt_indexes.h"

namespace BoltDB {

using DataStructures::DeletedOrderBill;
using DataStructures::OrderBill;
using DataStructures::OrderProducts;
using DataStructures::Sum;
using platform::Context;
using platform::Fail;
using platform::ObjectId;
using platform::Result;
using platform::Time;
using platform::kv::Bucket;
using platform::kv::Txn;

// Turns a missing bucket into ErrNotFound. Code for which a missing bucket simply means no bills,
// such as deleteOpenBill, calls bucketAt itself.
Result<Bucket> openTabs(Txn& tx) {
  auto tabs = bucketAt(tx, {kOpenTabs});
  if (!tabs) return Fail(InternalErrors::ErrNotFound);
  return *tabs;
}

// Outside InOneWrite there is no decodedBills and the record is decoded each time. Inside, a bill
// decoded earlier is reused, but only while the stored bytes equal those it was decoded from; a
// write that goes round writeBill, such as the putRecord in UpdateTableIdOnBillByUuid, therefore
// cannot bring back an outdated bill.
Result<OrderBill> readBill(const Bucket& tabs, std::string_view uuid) {
  if (decodedBills == nullptr) return getRecord<OrderBill>(tabs, uuid);
  auto stored = tabs.Get(uuid);
  if (!stored) return Fail(InternalErrors::ErrNotFound);
  auto& byUuid = decodedBills->byUuid;
  if (auto known = byUuid.find(uuid); known != byUuid.end() && known->second.first == *stored) {
    return known->second.second;
  }
  auto bill = platform::json::Decode<OrderBill>(*stored);
  if (!bill) return bill;
  byUuid.insert_or_assign(std::string(uuid), std::pair{std::string(*stored), *bill});
  return bill;
}

// Remembers the bill with its encoded bytes, so that the next readBill in the same InOneWrite
// finds them equal and need not decode.
Result<void> writeBill(Bucket& tabs, std::string_view uuid, const OrderBill& bill) {
  auto encoded = platform::json::Encode(bill);
  if (!encoded) return Fail(encoded.error());
  if (auto put = tabs.Put(uuid, *encoded); !put) return put;
  // Comes after the Put, because the encoded text is moved away here and a failed Put must not be
  // remembered.
  if (decodedBills != nullptr) decodedBills->byUuid.insert_or_assign(std::string(uuid), std::pair{std::move(*encoded), bill});
  return {};
}

Result<OrderBill> storedBill(Txn& tx, std::string_view uuid) {
  auto tabs = openTabs(tx);
  if (!tabs) return Fail(tabs.error());
  return readBill(*tabs, uuid);
}

// The UUID is passed twice, as the entry's key and as its value.
Result<void> indexOnTable(Txn& tx, const ObjectId& table, std::string_view uuid) {
  return BoltIndexes::CreateIndexWithSubBucket(tx, kOpenTabsByTableIdIndex, table.Hex(), uuid, uuid);
}

Result<void> unindexFromTable(Txn& tx, const ObjectId& table, std::string_view uuid) {
  return BoltIndexes::DeleteIndexWithSubBucket(tx, kOpenTabsByTableIdIndex, table.Hex(), uuid);
}

namespace {

// Hands `visit` each bill that belongs to `table` by the membership rule, in the index's UUID order,
// skipping stale entries, until `visit` answers false; a bill that does not decode ends the walk failed.
template <class Visit>
Result<void> visitBillsOnTable(Txn& tx, const ObjectId& table, Visit&& visit) {
  auto uuids = BoltIndexes::GetIndexesWithSubBucket(tx, kOpenTabsByTableIdIndex, table.Hex());
  if (!uuids) return Fail(uuids.error());
  // Without the bucket there are no bills, so the walk ends well without a visit.
  auto tabs = bucketAt(tx, {kOpenTabs});
  if (!tabs) return {};
  for (const auto& uuid : *uuids) {
    auto bill = readBill(*tabs, uuid);
    if (!bill) {
      if (bill.error().Is(InternalErrors::ErrNotFound)) continue;  // a stale entry
      return Fail(bill.error());
    }
    // An index entry alone does not make a bill a member; the bill's own TableId decides. A bill
    // since moved to another table is passed over here, and an answer of false from `visit` ends
    // the walk as a success.
    if (bill->TableId == table && !visit(std::move(*bill))) return {};
  }
  return {};
}

}  // namespace

// Oldest first by Timestamp; bills with the same Timestamp keep the UUID order of the index.
Result<platform::List<OrderBill>> billsOnTable(Txn& tx, const ObjectId& table) {
  auto bills = platform::List<OrderBill>::Empty();
  auto walked = visitBillsOnTable(tx, table, [&](OrderBill bill) {
    bills.push_back(std::move(bill));
    return true;
  });
  if (!walked) return Fail(walked.error());
  std::stable_sort(bills.begin(), bills.end(),
                   [](const OrderBill& a, const OrderBill& b) { return a.Timestamp < b.Timestamp; });
  return bills;
}

// Stops at the first member, so bills behind it are not decoded. One that does not decode and
// comes before it still fails the call.
Result<bool> anyBillOnTable(Txn& tx, const ObjectId& table) {
  bool found = false;
  auto walked = visitBillsOnTable(tx, table, [&](const OrderBill&) {
    found = true;
    return false;
  });
  if (!walked) return Fail(walked.error());
  return found;
}

// Gives callers a list they can walk while they delete from or write to the bucket itself.
Result<Entries> copyEntries(const Bucket& bucket) {
  Entries entries;
  auto walked = bucket.ForEach([&](std::string_view k, std::string_view v) { entries.emplace_back(k, v); });
  if (!walked) return Fail(walked.error());
  return entries;
}

Result<void> deleteEntries(Bucket& bucket) {
  auto entries = copyEntries(bucket);
  if (!entries) return Fail(entries.error());
  for (const auto& entry : *entries) {
    if (auto deleted = bucket.Delete(entry.first); !deleted) return deleted;
  }
  return {};
}

namespace {

// Stores `bill` under its UUId and indexes it on its table.
Result<void> storeIndexedBill(Txn& tx, Bucket& tabs, const OrderBill& bill) {
  // An existing record under this UUID is overwritten; a caller that changes the table must remove
  // the old table's index entry itself, as UpdateBill does.
  if (auto put = writeBill(tabs, bill.UUId, bill); !put) return put;
  return indexOnTable(tx, bill.TableId, bill.UUId);
}

// Marks every unprinted line printed; `skipped` also marks the product lines as declined by the user.
void markPrinted(OrderBill& bill, const Time& now, bool skipped) {
  auto mark = [&](platform::List<OrderProducts>& lines, bool skip) {
    for (auto& line : lines) {
      // A printed line keeps its timestamps, and declining the print later does not mark it as
      // skipped.
      if (line.Printed) continue;
      line.LastEditTimestamp = now;
      line.Printed = true;
      line.PrintedChangeTimestamp = now;
      if (skip) line.UserSkippedPrinting = true;
    }
  };
  mark(bill.Products, skipped);
  // Packaging lines are marked printed but never as declined by the user, whatever `skipped` says.
  mark(bill.ReturnablePackagingItems, false);
}

}  // namespace

// Runs `work` inside one write transaction and keeps the file and the transaction in sharedWrite
// for as long as it runs. Bills decoded or written on the way are kept in decodedBills, so steps
// that read the same bill again save the decoding.
Result<void> OpenBillsStore::InOneWrite(const Context& ctx, const std::function<Result<void>(const Context&)>& work,
                                        const std::function<void()>& queued) {
  // Already within a shared write on this file: the work joins it, no second transaction starts
  // and `queued` is not used.
  if (sharedWrite.env == &file()) return work(ctx);
  return traced(ctx, "InOneWrite", Reports::None, [&](const Context& inSpan) {
    // Declared outside the transaction so that it lives until transact returns; with an empty
    // `queued` nothing is set up.
    std::optional<platform::kv::Env::WhenQueued> whenQueued;
    if (queued) whenQueued.emplace(queued);
    return transact(file(), Access::Write, [&](Txn& tx) -> Result<void> {
      // Set inside the transaction's function, so they hold on whichever thread runs it; an attempt run
      // again starts with nothing decoded.
      DecodedBills decoded;
      // Takes the outer values when it is constructed, so it must stand before the two assignments
      // below. Its destructor puts them back on every way out, an exception included, and runs
      // before `decoded` is destroyed, so decodedBills never points at a dead object.
      struct Joined {
        DecodedBills* outerBills = decodedBills;
        SharedWrite outerWrite = sharedWrite;
        ~Joined() {
          decodedBills = outerBills;
          sharedWrite = outerWrite;
        }
      } joined;
      sharedWrite = {&file(), &tx};
      decodedBills = &decoded;
      return work(inSpan);
    });
  });
}

// Keeps the bill's LastEditTimestamp as given, unlike CreateBills and UpdateBill, which set it to
// the present time.
Result<void> OpenBillsStore::CreateBill(const Context& ctx, const OrderBill& bill) {
  return update(ctx, "CreateBill", [&](Txn& tx) -> Result<void> {
    auto tabs = openTabs(tx);
    if (!tabs) return Fail(tabs.error());
    return storeIndexedBill(tx, *tabs, bill);
  });
}

Result<void> OpenBillsStore::CreateBills(const Context& ctx, const platform::List<OrderBill>& bills) {
  return update(ctx, "CreateBills", [&](Txn& tx) -> Result<void> {
    auto tabs = openTabs(tx);
    if (!tabs) return Fail(tabs.error());
    // Taken by value, because the stamp must not change the caller's list.
    for (OrderBill bill : bills) {
      bill.LastEditTimestamp = Time::Now();
      if (auto stored = storeIndexedBill(tx, *tabs, bill); !stored) return stored;
    }
    return {};
  });
}

Result<OrderBill> OpenBillsStore::GetBillById(const Context& ctx, const std::string& uuid) {
  return view(
      ctx, "GetBillById", [&](Txn& tx) { return storedBill(tx, uuid); }, Reports::AllButNotFound);
}

Result<platform::List<OrderBill>> OpenBillsStore::GetAllOpenBills(const Context& ctx) {
  return view(ctx, "GetAllOpenBills", [](Txn& tx) { return decodeAll<OrderBill>(tx, {kOpenTabs}); });
}

Result<OrderProducts> OpenBillsStore::GetItemOnBillByUuid(const Context& ctx, const std::string& uuid,
                                                          const std::string& itemUuid) {
  return view(
      ctx, "GetItemOnBillByUuid",
      [&](Txn& tx) -> Result<OrderProducts> {
        auto bill = storedBill(tx, uuid);
        if (!bill) return Fail(bill.error());
        auto* line = firstLine(bill->Products, itemUuid);
        if (line == nullptr) return Fail(InternalErrors::ErrNotFound);
        // The line is moved out of a bill that was read for this call alone, so nothing stored
        // changes.
        return std::move(*line);
      },
      Reports::AllButNotFound);
}

// Also creates the bill when none is stored under its UUID, since a failed read only skips the
// clean-up of the old table's index.
Result<void> OpenBillsStore::UpdateBill(const Context& ctx, const OrderBill& bill) {
  return update(ctx, "UpdateBill", [&](Txn& tx) -> Result<void> {
    auto tabs = openTabs(tx);
    if (!tabs) return Fail(tabs.error());
    // A stored copy that does not decode is simply overwritten; its index entry stays behind as a stale
    // one, which the membership rule skips.
    if (auto stored = readBill(*tabs, bill.UUId); stored && stored->TableId != bill.TableId) {
      if (auto removed = unindexFromTable(tx, stored->TableId, bill.UUId); !removed) return removed;
    }
    OrderBill stamped = bill;
    stamped.LastEditTimestamp = Time::Now();
    return storeIndexedBill(tx, *tabs, stamped);
  });
}

Result<OrderBill> OpenBillsStore::UpdateBillCreatedByEmployee(const Context& ctx, const std::string& uuid,
                                                              const ObjectId& employeeId) {
  return editBill(file(), ctx, "UpdateBillCreatedByEmployee", uuid,
                  [&](OrderBill& bill, const Time&) { bill.BillCreatedByEmployee = employeeId; });
}

// Writes the bill under a new UUID on another table and returns it together with the table it came
// from. Until the caller deletes the old copy, GetAllOpenBills gives both, while the index leads
// only to the new one.
Result<std::pair<OrderBill, ObjectId>> OpenBillsStore::UpdateTableIdOnBillByUuid(const Context& ctx,
                                                                                 const std::string& uuid,
                                                                                 const std::string& newUuid,
                                                                                 const ObjectId& tableId) {
  return update(ctx, "UpdateTableIdOnBillByUuid", [&](Txn& tx) -> Result<std::pair<OrderBill, ObjectId>> {
    auto tabs = openTabs(tx);
    if (!tabs) return Fail(tabs.error());
    auto bill = getRecord<OrderBill>(*tabs, uuid);
    if (!bill) return Fail(bill.error());
    // Taken before TableId is overwritten; the index entry to remove and the returned pair both
    // need it.
    const ObjectId oldTable = bill->TableId;
    bill->TableId = tableId;
    bill->UUId = newUuid;
    bill->LastEditTimestamp = Time::Now();
    // The copy under the old UUID stays: the caller deletes it (and archives it) afterwards.
    if (auto put = putRecord(*tabs, newUuid, *bill); !put) return Fail(put.error());
    // The removal comes before the adding: with the same table and the same UUID given again, the
    // other order would delete the new entry.
    if (auto removed = unindexFromTable(tx, oldTable, uuid); !removed) return Fail(removed.error());
    if (auto added = indexOnTable(tx, tableId, newUuid); !added) return Fail(added.error());
    return std::pair{std::move(*bill), oldTable};
  });
}

Result<Sum> OpenBillsStore::CalculateBillTotalPrice(const Context& ctx, const std::string& uuid) {
  return view(ctx, "CalculateBillTotalPrice", [&](Txn& tx) -> Result<Sum> {
    auto bill = storedBill(tx, uuid);
    if (!bill) return Fail(bill.error());
    Sum sum;
    // Adds up the product lines only; ReturnablePackagingItems do not count, and the stored bill's
    // own TotalPrice is neither read nor changed.
    for (const auto& line : bill->Products) sum.TotalPrice += line.TotalPrice;
    return sum;
  });
}

Result<OrderBill> OpenBillsStore::SetBillTotalPrice(const Context& ctx, const std::string& uuid, const Sum& sum) {
  return editBill(
      file(), ctx, "SetBillTotalPrice", uuid, [&](OrderBill& bill, const Time&) { bill.TotalPrice = sum.TotalPrice; },
      Stamp::None);
}

// Despite the name, this clears the mark: NotIssued becomes false.
Result<OrderBill> OpenBillsStore::SetNotIssuedFlag(const Context& ctx, const std::string& uuid) {
  return editBill(
      file(), ctx, "SetNotIssuedFlag", uuid, [](OrderBill& bill, const Time&) { bill.NotIssued = false; }, Stamp::None);
}

Result<OrderBill> OpenBillsStore::PrintBill(const Context& ctx, const std::string& uuid) {
  return editBill(file(), ctx, "PrintBill", uuid,
                  [](OrderBill& bill, const Time& now) { markPrinted(bill, now, false); });
}

Result<OrderBill> OpenBillsStore::PrintDeclinedBill(const Context& ctx, const std::string& uuid) {
  return editBill(file(), ctx, "PrintDeclinedBill", uuid,
                  [](OrderBill& bill, const Time& now) { markPrinted(bill, now, true); });
}

// Deletes a bill and, when it was the table's last, closes the table. A missing bucket or bill
// counts as done, so a repeated call succeeds.
Result<void> deleteOpenBill(Txn& tx, const std::string& uuid) {
  auto tabs = bucketAt(tx, {kOpenTabs});
  if (!tabs) return {};
  auto bill = readBill(*tabs, uuid);
  if (!bill && bill.error().Is(InternalErrors::ErrNotFound)) return {};
  // A bill that does not decode is not deleted, because without its TableId the table could not be
  // checked.
  if (!bill) return Fail(bill.error());
  if (auto deleted = tabs->Delete(uuid); !deleted) return deleted;
  // Looked for in this transaction, so that the bill just deleted no longer counts.
  auto left = anyBillOnTable(tx, bill->TableId);
  if (!left) return Fail(left.error());
  if (*left) return {};
  if (auto tables = bucketAt(tx, {kOpenTables})) {
    if (auto closed = tables->Delete(bill->TableId.Hex()); !closed) return closed;
  }
  return unindexFromTable(tx, bill->TableId, uuid);
}

Result<void> OpenBillsStore::DeleteOpenTabBill(const Context& ctx, const std::string& uuid) {
  return update(ctx, "DeleteOpenTabBill", [&](Txn& tx) { return deleteOpenBill(tx, uuid); });
}

// Archives and deletes within one update, and answers whether the archived bill's table still has
// open bills: with two bills on it, the first close gives true and the second false. A bill no
// longer among the open ones is still archived, as its deletion counts as done.
Result<bool> OpenBillsStore::CloseOpenBill(const Context& ctx, const DeletedOrderBill& archived) {
  return update(ctx, "CloseOpenBill", [&](Txn& tx) -> Result<bool> {
    if (auto stored = archiveOpenBill(tx, archived); !stored) return Fail(stored.error());
    if (auto deleted = deleteOpenBill(tx, archived.OrderBill.UUId); !deleted) return Fail(deleted.error());
    return anyBillOnTable(tx, archived.OrderBill.TableId);
  });
}

}  // namespace BoltDB
