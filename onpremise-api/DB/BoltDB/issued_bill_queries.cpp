// Issued bills: reads by time range, reversal parent and sync state, tax sums, the changes allowed after
// issue, and the two removals (bills dated in the future, synced bills past retention).
#include <algorithm>
#include <map>

#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/issued_bills_index.h"
#include "onpremise-api/DB/BoltDB/issued_bills_range.h"
#include "onpremise-api/DB/BoltDB/issued_bills_store.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/records.h"
#include "onpremise-api/DB/BoltDB/time_keys.h"
#include "onpremise-api/DataStructures/tax_summary.h"

namespace BoltDB {

using DataStructures::IssuedBill;
using DataStructures::Tax;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::Time;
using platform::kv::Bucket;
using platform::kv::Txn;

namespace {

// The bills whose timestamp key lies in [key(start), key(end)] and that keep(bill) takes, in key order;
// a null list when there are none.
template <class Keep>
Result<platform::List<IssuedBill>> billsInRange(Txn& tx, const Time& start, const Time& end, missingBills& missing,
                                                Keep&& keep) {
  // The list starts out null and turns into a real list with the first push_back, so a range where
  // keep takes nothing answers null, not an empty list.
  platform::List<IssuedBill> out;
  auto walked = walkIssuedBillsInRange(tx, start, end, missing, [&](IssuedBill&& bill) {
    // keep must look at the bill before the move, because afterwards its fields may be emptied. A
    // bill that is not kept is dropped here and never held in memory beside the others.
    if (keep(bill)) out.push_back(std::move(bill));
  });
  // A walk that fails part way gives up the bills gathered so far: the caller gets the error,
  // never a shortened list that looks complete.
  if (!walked) return Fail(walked.error());
  return out;
}

// The read-modify-write of one stored bill, answering with the bill as written.
template <class Change>
Result<IssuedBill> changeBill(Txn& tx, const std::string& uuid, Change&& change) {
  // Reading and writing share the caller's transaction, so no other write can come between them
  // and be lost.
  auto bills = tx.GetBucket(kIssuedBills);
  if (!bills) return Fail(InternalErrors::ErrNotFound);
  auto bill = getRecord<IssuedBill>(*bills, uuid);
  if (!bill) return bill;
  // The change has no way to fail: whatever it returns is ignored and the bill is written. A
  // change that can fail, such as markSent, needs its own read and write, as in SetSendToCloud.
  // The indexes are not touched either, so a change to the timestamp, number, parent or reversal
  // flag must not go through here.
  change(*bill);
  if (auto put = putRecord(*bills, uuid, *bill); !put) return Fail(put.error());
  return bill;
}

// changeBill for the changes that answer with nothing.
template <class Change>
Result<void> changeBillOnly(Txn& tx, const std::string& uuid, Change&& change) {
  auto changed = changeBill(tx, uuid, std::forward<Change>(change));
  if (!changed) return Fail(changed.error());
  return {};
}

// The bill's lines summed per key; `keyOf` names a line's group, `add` adds a line to its entry. A bill
// without lines answers with a null list.
template <class Key, class KeyOf, class Add>
Result<platform::List<Tax>> sumTaxes(Txn& tx, const std::string& uuid, KeyOf&& keyOf, Add&& add) {
  // An unknown UUID is a failure here, while a bill that exists but has no lines is a success with
  // a null list.
  auto bill = recordAt<IssuedBill>(tx, {kIssuedBills}, uuid);
  if (!bill) return Fail(bill.error());
  std::map<Key, Tax> sums;
  for (const auto& line : bill->Products) {
    // try_emplace creates a zeroed entry the first time a key turns up and otherwise finds the one
    // already there. `fresh` tells the two apart, so `add` can set once what must not be summed.
    auto [it, fresh] = sums.try_emplace(keyOf(line));
    add(it->second, line, fresh);
  }
  platform::List<Tax> out;
  // The map is walked in key order, so the same bill gives its groups in the same order on each
  // call, whatever the order of its lines.
  for (auto& [key, tax] : sums) out.push_back(tax);
  return out;
}

// What a removal takes away with one bill.
struct removedBill {
  // The key as found in the index. It has to be carried along because it cannot be worked out from
  // the bill: bills with equal timestamps are stored under stepped keys.
  std::string TimeKey;
  // Filled from the stored record, so it stays empty when HasRecord is false.
  billIndexKeys Keys;
  // False for a timestamp entry whose bill is gone. Such an entry is deleted but lowers no
  // counter.
  bool HasRecord = true;
};

// Deletes the bills in walk order with their entries and lowers the counters by what was deleted;
// returns the number of bills deleted.
Result<std::int64_t> removeBills(const Context& ctx, Txn& tx, const std::vector<removedBill>& removed) {
  auto bills = tx.GetBucket(kIssuedBills);
  auto index = bucketAt(tx, {kIssuedBillsIndexes, kTimestampIndex});
  auto unsynced = bucketAt(tx, {kIssuedBillsIndexes, kUnsyncedIndex});
  // The buckets are checked before the first delete, so a missing one fails the removal while
  // nothing has been changed.
  if (!bills || !index || !unsynced) return Fail(InternalErrors::ErrNotFound);
  std::int64_t deleted = 0, reversals = 0, wereUnsynced = 0;
  for (const auto& bill : removed) {
    // The timestamp entry goes here because unindexBill leaves that index alone; it has no way to
    // know the stepped key.
    if (auto r = index->Delete(bill.TimeKey); !r) return Fail(r.error());
    if (!bill.HasRecord) continue;
    // This must be asked before unindexBill, which deletes the unsynced entry. Asked afterwards,
    // the answer would be no and the unsynced counter would stay too high.
    if (unsynced->Get(bill.Keys.UUId)) ++wereUnsynced;
    if (auto r = bills->Delete(bill.Keys.UUId); !r) return Fail(r.error());
    if (auto r = unindexBill(tx, bill.Keys); !r) return Fail(r.error());
    ++deleted;
    if (bill.Keys.ReversalBill) ++reversals;
  }
  // Each counter is changed once for the whole run, not once per bill. Three bills deleted, one of
  // them a reversal and none unsynced, lower the bill count by 3 and the reversal count by 1, and
  // leave the unsynced count unwritten.
  for (auto [name, n] : {std::pair{kCountKey, deleted}, std::pair{kReversalCountKey, reversals},
                         std::pair{kUnsyncedCountKey, wereUnsynced}}) {
    if (n <= 0) continue;
    if (auto r = changeBillsMetaCounter(ctx, tx, name, -n); !r) return Fail(r.error());
  }
  return deleted;
}

}  // namespace

// Takes both ends of the range as inclusive and answers in timestamp key order, oldest first.
// Index entries without a record do not fail the read; they are collected in `missing` and
// reported once the transaction is over.
Result<platform::List<IssuedBill>> IssuedBillsStore::GetIssuedBillsInRange(const Context& ctx, const Time& start,
                                                                           const Time& end) {
  missingBills missing;
  auto bills = view(ctx, "GetIssuedBillsInRange", [&](Txn& tx) {
    return billsInRange(tx, start, end, missing, [](const IssuedBill&) { return true; });
  });
  missing.Report(ctx, "GetIssuedBillsInRange");
  return bills;
}

// Filters by employee while walking the range, then sorts newest first outside the transaction, so
// the database is not held open for the sort.
Result<platform::List<IssuedBill>> IssuedBillsStore::GetIssuedBillsSortedInRange(const Context& ctx,
                                                                                 const platform::ObjectId& employeeId,
                                                                                 const Time& start, const Time& end) {
  missingBills missing;
  // Its callers report what they need; this one returns its failures unreported.
  auto bills = view(
      ctx, "GetIssuedBillsSortedInRange",
      [&](Txn& tx) {
        return billsInRange(tx, start, end, missing, [&](const IssuedBill& bill) {
          // A zero employee id means no filter: bills of all employees in the range are taken.
          return employeeId.IsZero() || bill.Employee.Id == employeeId;
        });
      },
      Reports::None);
  missing.Report(ctx, "GetIssuedBillsSortedInRange");
  if (!bills) return bills;
  // Bills with exactly the same timestamp come in no fixed order, since std::sort does not keep
  // equal elements in place.
  std::sort(bills->begin(), bills->end(),
            [](const IssuedBill& a, const IssuedBill& b) { return a.Timestamp > b.Timestamp; });
  return bills;
}

// Looks the reversal up through the parent index instead of scanning the bills. The index holds
// one UUID per parent, so the list has one bill at most: the reversal stored last under that
// parent.
Result<platform::List<IssuedBill>> IssuedBillsStore::GetReversalBillByParentId(const Context& ctx,
                                                                               const std::string& parentUuid) {
  return view(ctx, "GetReversalBillByParentId", [&](Txn& tx) -> Result<platform::List<IssuedBill>> {
    platform::List<IssuedBill> out;  // null when there is none
    auto parents = bucketAt(tx, {kIssuedBillsIndexes, kReversalBillParent});
    auto bills = tx.GetBucket(kIssuedBills);
    if (!parents || !bills) return out;
    auto reversal = parents->Get(parentUuid);
    if (!reversal) return out;
    auto stored = bills->Get(*reversal);
    // An index entry whose bill is gone is answered like no reversal at all.
    if (!stored) return out;
    auto bill = platform::json::Decode<IssuedBill>(*stored);
    if (!bill) return Fail(bill.error());
    out.push_back(std::move(*bill));
    return out;
  });
}

// No index exists for this field, so the whole bill bucket is walked and the cost grows with the
// number of stored bills. No match gives an empty list, not the null list that the other readers
// here answer with.
Result<platform::List<IssuedBill>> IssuedBillsStore::GetIssuedBillsByOriginalUuid(const Context& ctx,
                                                                                  const std::string& originalUuid) {
  // Only these two fields are decoded for the bills that do not match.
  struct origin {
    std::string UUId;
    std::string OriginalUUId;
    static constexpr auto JsonFields() {
      using namespace platform::json;
      return Fields(Field<&origin::UUId>("uuid"), Field<&origin::OriginalUUId>("original_uuid"));
    }
  };
  return view(ctx, "GetIssuedBillsByOriginalUuid", [&](Txn& tx) -> Result<platform::List<IssuedBill>> {
    platform::List<IssuedBill> out = platform::List<IssuedBill>::Empty();
    auto bills = tx.GetBucket(kIssuedBills);
    // An empty UUID must stop here. Compared below, it would match each bill whose own original
    // UUID is empty, which includes bills that have no original.
    if (!bills || originalUuid.empty()) return out;
    auto cursor = bills->OpenCursor();
    for (auto entry = cursor.First(); entry; entry = cursor.Next()) {
      auto keys = platform::json::Decode<origin>(entry->Value);
      if (!keys) return Fail(keys.error());
      // Most of the work is saved at this point: the full decode below, with products and
      // payments, runs for matching bills alone.
      if (keys->OriginalUUId != originalUuid) continue;
      auto bill = platform::json::Decode<IssuedBill>(entry->Value);
      if (!bill) return Fail(bill.error());
      out.push_back(std::move(*bill));
    }
    return out;
  });
}

// Starts from the unsynced index, so a bill counts as unsent because it is listed there, and then
// keeps those older than the given age. The bills come in the order of the index keys, which are
// UUIDs, not by time.
Result<platform::List<IssuedBill>> IssuedBillsStore::GetUnsentIssuedBillsForFURS(const Context& ctx,
                                                                                 platform::Duration olderThan) {
  missingBills missing;
  // Taken once, so that the whole list is measured against the same moment.
  const Time now = Time::Now();
  auto unsent = view(ctx, "GetUnsentIssuedBillsForFURS", [&](Txn& tx) -> Result<platform::List<IssuedBill>> {
    // Starting from an empty list means that a second run of this function would not report the
    // same entries twice.
    missing.Clear();
    platform::List<IssuedBill> out;  // null when there are none
    auto unsynced = bucketAt(tx, {kIssuedBillsIndexes, kUnsyncedIndex});
    auto bills = tx.GetBucket(kIssuedBills);
    if (!unsynced || !bills) return out;
    auto walked = unsynced->ForEach([&](std::string_view uuid, std::string_view) -> Result<void> {
      auto stored = bills->Get(uuid);
      if (!stored) {
        missing.Add(kUnsyncedIndex, uuid);
        // Returning success goes on to the next entry: one entry without a record must not hide
        // the other unsent bills.
        return {};
      }
      auto bill = platform::json::Decode<IssuedBill>(*stored);
      if (!bill) return Fail(bill.error());
      // The comparison is strict. With olderThan at 5 minutes, a bill issued exactly 5 minutes ago
      // waits and one issued 6 minutes ago is taken. A bill dated in the future gives a negative
      // age and is left out for any olderThan of zero or more.
      if (now.Sub(bill->Timestamp) > olderThan) out.push_back(std::move(*bill));
      return {};
    });
    if (!walked) return Fail(walked.error());
    return out;
  });
  missing.Report(ctx, "GetUnsentIssuedBillsForFURS");
  return unsent;
}

// Groups the lines by the id of their VAT group, not by percentage, so two groups with the same
// rate stay apart. The result is ordered by the hex form of the id.
Result<platform::List<Tax>> IssuedBillsStore::GetTax(const Context& ctx, const std::string& uuid) {
  return view(ctx, "GetTax", [&](Txn& tx) {
    return sumTaxes<std::string>(
        tx, uuid, [](const DataStructures::IssuedProduct& line) { return line.VATGroup.Id.Hex(); },
        [](Tax& tax, const DataStructures::IssuedProduct& line, bool fresh) {
          const auto& vat = line.VATGroup;
          // The percentage describes the group and is not a sum, so the first line sets it and
          // later lines leave it alone.
          if (fresh) tax.TaxPercentage = vat.Percentage;
          tax.Net += line.TotalPriceWithoutVat;
          // Gross is built from net and tax. Two lines of one group with net 10 and 5 and tax 2
          // and 1 give Net 15, TaxAmount 3 and Gross 18.
          tax.Gross += line.TotalPriceWithoutVat + vat.TaxAmount;
          tax.TaxAmount += vat.TaxAmount;
        });
  });
}

Result<platform::List<Tax>> IssuedBillsStore::GetConsumptionTax(const Context& ctx, const std::string& uuid) {
  return view(ctx, "GetConsumptionTax", [&](Txn& tx) -> Result<platform::List<Tax>> {
    auto bill = recordAt<IssuedBill>(tx, {kIssuedBills}, uuid);
    if (!bill) return Fail(bill.error());
    return DataStructures::ConsumptionTaxSummary(bill->Products);
  });
}

namespace {

void confirmFiscalization(IssuedBill& bill, const platform::Map<std::string>& data) {
  if (bill.Fiscalization) {
    bill.Fiscalization->Data.MarkFilled();
    // Merges into what is stored: a key in `data` replaces the old value, and keys that `data`
    // does not name keep theirs.
    for (const auto& [key, value] : data) bill.Fiscalization->Data[key] = value;
  }
  // Set whether or not the bill has fiscal data to fill. mergeReceivedBill relies on it never
  // going back to false.
  bill.FiscalizationConfirmed = true;
}

// Marks the bill sent and takes it off the unsynced list; a bill already sent stays as it is.
Result<void> markSent(const Context& ctx, Txn& tx, const std::string& uuid, IssuedBill& bill) {
  // This makes a repeated call harmless: the count is not lowered a second time.
  if (bill.SendToCloud) return {};
  auto unsynced = bucketAt(tx, {kIssuedBillsIndexes, kUnsyncedIndex});
  if (!unsynced) return Fail(InternalErrors::ErrNotFound);
  // Changes the bill in memory alone. The caller has to write the record in the same transaction,
  // or the unsynced entry would be gone while the stored bill still says it was not sent.
  bill.SendToCloud = true;
  // Only a bill that was counted as unsynced lowers the count (bills merged from the cloud never were).
  if (unsynced->Get(uuid)) {
    // The counter and the entry change together, which keeps the count equal to the number of
    // listed bills.
    if (auto c = changeBillsMetaCounter(ctx, tx, kUnsyncedCountKey, -1); !c) return Fail(c.error());
    if (auto d = unsynced->Delete(uuid); !d) return Fail(d.error());
  }
  return {};
}

}  // namespace

// Answers with the bill as it stands after the write, so the caller needs no second read.
Result<IssuedBill> IssuedBillsStore::SetFiscalizationConfirmation(const Context& ctx, const std::string& uuid,
                                                                  const platform::Map<std::string>& data) {
  return update(ctx, "SetFiscalizationConfirmation", [&](Txn& tx) {
    return changeBill(tx, uuid, [&](IssuedBill& bill) { confirmFiscalization(bill, data); });
  });
}

Result<IssuedBill> IssuedBillsStore::MarkIssuedBillConfirmation(const Context& ctx, const std::string& uuid,
                                                                bool subsequent, bool sent,
                                                                const std::optional<platform::Map<std::string>>& fiscal) {
  // With nothing to change this is a plain read, which spares a write transaction.
  if (!subsequent && !sent && !fiscal) return GetIssuedBillById(ctx, uuid);
  // Up to three changes go into one write of the record, so a reader never sees the bill marked
  // sent but not yet confirmed when both were asked for.
  return update(ctx, "MarkIssuedBillConfirmation", [&](Txn& tx) -> Result<IssuedBill> {
    auto bills = tx.GetBucket(kIssuedBills);
    if (!bills) return Fail(InternalErrors::ErrNotFound);
    auto bill = getRecord<IssuedBill>(*bills, uuid);
    if (!bill) return Fail(bill.error());
    if (subsequent) bill->SubsequentSubmit = true;
    if (sent) {
      if (auto marked = markSent(ctx, tx, uuid, *bill); !marked) return Fail(marked.error());
    }
    if (fiscal) confirmFiscalization(*bill, *fiscal);
    if (auto put = putRecord(*bills, uuid, *bill); !put) return Fail(put.error());
    return bill;
  });
}

Result<void> IssuedBillsStore::SetSubsequentSendOnIssuedBill(const Context& ctx, const std::string& uuid) {
  return update(ctx, "SetSubsequentSendOnIssuedBill", [&](Txn& tx) {
    return changeBillOnly(tx, uuid, [](IssuedBill& bill) { bill.SubsequentSubmit = true; });
  });
}

Result<IssuedBill> IssuedBillsStore::SetSendToCloud(const Context& ctx, const std::string& uuid) {
  return update(ctx, "SetSendToCloud", [&](Txn& tx) -> Result<IssuedBill> {
    auto bills = tx.GetBucket(kIssuedBills);
    if (!bills) return Fail(InternalErrors::ErrNotFound);
    auto bill = getRecord<IssuedBill>(*bills, uuid);
    // Covers two cases: a failed read returns its error, and a bill already sent is returned as
    // stored, without a write.
    if (!bill || bill->SendToCloud) return bill;
    if (auto marked = markSent(ctx, tx, uuid, *bill); !marked) return Fail(marked.error());
    if (auto p = putRecord(*bills, uuid, *bill); !p) return Fail(p.error());
    return bill;
  });
}

// Counts one more copy of the bill. The increment works on the value read in this same
// transaction, so two calls in a row add 2.
Result<void> IssuedBillsStore::UpdateCopyNumber(const Context& ctx, const std::string& uuid) {
  return update(ctx, "UpdateCopyNumber", [&](Txn& tx) {
    return changeBillOnly(tx, uuid, [](IssuedBill& bill) {
      bill.CopyNumber += 1;
      bill.LastEditTimestamp = Time::Now();
    });
  });
}

Result<void> IssuedBillsStore::UpdateIssuedBillPayments(
    const Context& ctx, const platform::List<DataStructures::PaymentTypeOnBill>& payments, const std::string& uuid) {
  return update(ctx, "UpdateIssuedBillPayments", [&](Txn& tx) {
    return changeBillOnly(tx, uuid, [&](IssuedBill& bill) {
      // Replaces the whole list; payments that are not in the new one are gone from the bill.
      bill.PaymentTypes = payments;
      bill.LastEditTimestamp = Time::Now();
    });
  });
}

Result<void> IssuedBillsStore::UpdateIssuedBillBuyer(const Context& ctx, const std::string& uuid,
                                                     const DataStructures::BuyerOnBill& buyer) {
  return update(ctx, "UpdateIssuedBillBuyer",
                [&](Txn& tx) { return changeBillOnly(tx, uuid, [&](IssuedBill& bill) { bill.Buyer = buyer; }); });
}

// The edit time comes from the caller, unlike in UpdateCopyNumber and UpdateIssuedBillPayments,
// which use the current time. A bill that is not found is still returned as an error but is not
// reported.
Result<void> IssuedBillsStore::UpdateIssuedBillInvoiceNote(const Context& ctx, const std::string& uuid,
                                                           const std::string& note, const Time& editedAt) {
  return update(
      ctx, "UpdateIssuedBillInvoiceNote",
      [&](Txn& tx) {
        return changeBillOnly(tx, uuid, [&](IssuedBill& bill) {
          bill.InvoiceNote = note;
          bill.LastEditTimestamp = editedAt;
        });
      },
      Reports::AllButNotFound);
}

// Works in two passes: walk the timestamp index from the cut-off to its end and collect, then
// delete through removeBills. Deleting during the walk would change the index under its own
// cursor.
Result<void> IssuedBillsStore::DeleteAllFutureBills(const Context& ctx, const Time& cutOff) {
  missingBills missing;
  auto r = update(ctx, "DeleteAllFutureBills", [&](Txn& tx) -> Result<void> {
    missing.Clear();
    auto bills = tx.GetBucket(kIssuedBills);
    auto index = bucketAt(tx, {kIssuedBillsIndexes, kTimestampIndex});
    auto unsynced = bucketAt(tx, {kIssuedBillsIndexes, kUnsyncedIndex});
    if (!bills || !index || !unsynced) return Fail(InternalErrors::ErrNotFound);
    std::vector<removedBill> removed;
    auto cursor = index->OpenCursor();
    // Seek lands on the first key at or after the cut-off, so a bill dated exactly at the cut-off
    // is removed too.
    for (auto entry = cursor.Seek(timeKey(cutOff)); entry; entry = cursor.Next()) {
      removedBill bill{std::string(entry->Key), {}, true};
      if (auto stored = bills->Get(entry->Value)) {
        auto keys = platform::json::Decode<billIndexKeys>(*stored);
        if (!keys) return Fail(keys.error());
        // A bill the cloud has not taken exists nowhere else: it stays, listed and counted, however wrong
        // its date.
        if (!keys->SendToCloud && unsynced->Get(entry->Value)) continue;
        bill.Keys = std::move(*keys);
        // The UUID is taken from the index entry under which the record was found, so the deletes
        // that follow use that same key.
        bill.Keys.UUId = std::string(entry->Value);
      } else {
        // An entry without its record goes with the range instead of blocking the removal for good.
        missing.Add(kTimestampIndex, entry->Value);
        bill.HasRecord = false;
      }
      removed.push_back(std::move(bill));
    }
    auto deleted = removeBills(ctx, tx, removed);
    if (!deleted) return Fail(deleted.error());
    return {};
  });
  missing.Report(ctx, "DeleteAllFutureBills");
  return r;
}

// Removes the oldest bills first, at most `limit` per call, and returns how many bills went.
// Entries without a record use up the limit but are not in the result, so a result below the limit
// does not prove that nothing is left.
Result<std::int64_t> IssuedBillsStore::DeleteSyncedBillsOlderThan(const Context& ctx, const Time& threshold,
                                                                  std::int64_t limit) {
  if (limit <= 0) return 0;
  missingBills missing;
  auto deleted = update(ctx, "DeleteSyncedBillsOlderThan", [&](Txn& tx) -> Result<std::int64_t> {
    missing.Clear();
    auto bills = tx.GetBucket(kIssuedBills);
    auto index = bucketAt(tx, {kIssuedBillsIndexes, kTimestampIndex});
    auto unsynced = bucketAt(tx, {kIssuedBillsIndexes, kUnsyncedIndex});
    if (!bills || !index || !unsynced) return Fail(InternalErrors::ErrNotFound);
    // Keys sort by time, so comparing them as text compares the times, and the walk can stop at
    // the first key that is not below the threshold. A bill dated exactly at the threshold stays.
    const std::string thresholdKey = timeKey(threshold);
    std::vector<removedBill> candidates;
    // The limit comes from the caller: the list grows as needed beyond a modest start.
    candidates.reserve(static_cast<std::size_t>(std::min<std::int64_t>(limit, 4096)));
    auto cursor = index->OpenCursor();
    for (auto entry = cursor.First();
         entry && entry->Key < thresholdKey && static_cast<std::int64_t>(candidates.size()) < limit;
         entry = cursor.Next()) {
      removedBill bill{std::string(entry->Key), {}, true};
      if (auto stored = bills->Get(entry->Value)) {
        auto keys = platform::json::Decode<billIndexKeys>(*stored);
        if (!keys) return Fail(keys.error());
        // Same rule as in DeleteAllFutureBills: a bill that is unsent and still listed is kept. A
        // skipped bill does not use up the limit, so old unsent bills cannot keep the walk from
        // reaching the synced ones behind them.
        if (!keys->SendToCloud && unsynced->Get(entry->Value)) continue;
        bill.Keys = std::move(*keys);
        bill.Keys.UUId = std::string(entry->Value);
      } else {
        missing.Add(kTimestampIndex, entry->Value);
        bill.HasRecord = false;
      }
      candidates.push_back(std::move(bill));
    }
    return removeBills(ctx, tx, candidates);
  });
  missing.Report(ctx, "DeleteSyncedBillsOlderThan");
  return deleted;
}

}  // namespace BoltDB
