// Issued bills: reads by time range, reversal parent and sync state, tax sums, the changes allowed after
// issue, and the two removals (bills dated in the future, synced bills past retention).
#include <algorithm>
#include <map>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/issued_bills_index.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/records.h"
#include "onpremise-api/DB/BoltDB/time_keys.h"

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

// Calls take(bill) for every bill whose timestamp key lies in [key(start), key(end)], in key order.
template <class Take>
Result<void> walkRange(Txn& tx, const Time& start, const Time& end, missingBills& missing, Take&& take) {
  missing.Clear();
  auto index = bucketAt(tx, {kIssuedBillsIndexes, kTimestampIndex});
  auto bills = tx.GetBucket(kIssuedBills);
  if (!index || !bills) return {};
  const std::string startKey = timeKey(start), endKey = timeKey(end);
  auto cursor = index->OpenCursor();
  for (auto entry = cursor.Seek(startKey); entry && entry->Key <= endKey; entry = cursor.Next()) {
    auto stored = bills->Get(entry->Value);
    if (!stored) {
      missing.Add(kTimestampIndex, entry->Value);
      continue;
    }
    auto bill = platform::json::Decode<IssuedBill>(*stored);
    if (!bill) return Fail(bill.error());
    take(std::move(*bill));
  }
  return {};
}

// The read-modify-write of one stored bill.
template <class Change>
Result<void> changeBill(Txn& tx, const std::string& uuid, Change&& change) {
  auto bills = tx.GetBucket(kIssuedBills);
  if (!bills) return Fail(InternalErrors::ErrNotFound);
  auto bill = getRecord<IssuedBill>(*bills, uuid);
  if (!bill) return Fail(bill.error());
  change(*bill);
  return putRecord(*bills, uuid, *bill);
}

// The bill's lines summed per key; `keyOf` names a line's group, `add` adds a line to its entry.
template <class Key, class KeyOf, class Add>
Result<void> sumTaxes(Txn& tx, const std::string& uuid, platform::List<Tax>& out, KeyOf&& keyOf, Add&& add) {
  auto bills = tx.GetBucket(kIssuedBills);
  if (!bills) return Fail(InternalErrors::ErrNotFound);
  auto bill = getRecord<IssuedBill>(*bills, uuid);
  if (!bill) return Fail(bill.error());
  std::map<Key, Tax> sums;
  out = {};
  for (const auto& line : bill->Products) {
    auto [it, fresh] = sums.try_emplace(keyOf(line));
    add(it->second, line, fresh);
  }
  for (auto& [key, tax] : sums) out.push_back(tax);
  return {};
}

// What a removal takes away with one bill.
struct removedBill {
  std::string TimeKey;
  billIndexKeys Keys;
  bool HasRecord = true;
};

// Deletes the bills in walk order with their entries and lowers the counters by what was deleted;
// returns the number of bills deleted.
Result<std::int64_t> removeBills(const Context& ctx, Txn& tx, const std::vector<removedBill>& removed) {
  auto bills = tx.GetBucket(kIssuedBills);
  auto index = bucketAt(tx, {kIssuedBillsIndexes, kTimestampIndex});
  auto unsynced = bucketAt(tx, {kIssuedBillsIndexes, kUnsyncedIndex});
  if (!bills || !index || !unsynced) return Fail(InternalErrors::ErrNotFound);
  std::int64_t deleted = 0, reversals = 0, wereUnsynced = 0;
  for (const auto& bill : removed) {
    if (auto r = index->Delete(bill.TimeKey); !r) return Fail(r.error());
    if (!bill.HasRecord) continue;
    if (unsynced->Get(bill.Keys.UUId)) ++wereUnsynced;
    if (auto r = bills->Delete(bill.Keys.UUId); !r) return Fail(r.error());
    if (auto r = unindexBill(tx, bill.Keys); !r) return Fail(r.error());
    ++deleted;
    if (bill.Keys.ReversalBill) ++reversals;
  }
  for (auto [name, n] : {std::pair{kCountKey, deleted}, std::pair{kReversalCountKey, reversals},
                         std::pair{kUnsyncedCountKey, wereUnsynced}}) {
    if (n <= 0) continue;
    if (auto r = changeBillsMetaCounter(ctx, tx, name, -n); !r) return Fail(r.error());
  }
  return deleted;
}

}  // namespace

Result<platform::List<IssuedBill>> BoltDB::GetIssuedBillsInRange(const Context& ctx, const Time& start, const Time& end) {
  platform::List<IssuedBill> out;
  missingBills missing;
  auto r = view(ctx, "GetIssuedBillsInRange", [&](Txn& tx) {
    out = {};
    return walkRange(tx, start, end, missing, [&](IssuedBill&& bill) { out.push_back(std::move(bill)); });
  });
  missing.Report(ctx, "GetIssuedBillsInRange");
  return withValue(r, std::move(out));
}

Result<platform::List<IssuedBill>> BoltDB::GetIssuedBillsSortedInRange(const Context& ctx,
                                                                    const platform::ObjectId& employeeId,
                                                                    const Time& start, const Time& end) {
  platform::List<IssuedBill> out;
  missingBills missing;
  // Its callers report what they need; this one returns its errors unreported.
  auto span = platform::tracing::StartSpan(ctx, "GetIssuedBillsSortedInRange", kSpanType);
  auto r = db_->View([&](Txn& tx) {
    out = {};
    return walkRange(tx, start, end, missing, [&](IssuedBill&& bill) {
      if (employeeId.IsZero() || bill.Employee.Id == employeeId) out.push_back(std::move(bill));
    });
  });
  missing.Report(span.Ctx(), "GetIssuedBillsSortedInRange");
  span.End();
  if (!r) return Fail(r.error());
  std::sort(out.begin(), out.end(), [](const IssuedBill& a, const IssuedBill& b) { return a.Timestamp > b.Timestamp; });
  return out;
}

Result<platform::List<IssuedBill>> BoltDB::GetReversalBillByParentId(const Context& ctx, const std::string& parentUuid) {
  platform::List<IssuedBill> out;
  auto r = view(ctx, "GetReversalBillByParentId", [&](Txn& tx) -> Result<void> {
    out = {};
    auto parents = bucketAt(tx, {kIssuedBillsIndexes, kReversalBillParent});
    auto bills = tx.GetBucket(kIssuedBills);
    if (!parents || !bills) return {};
    auto reversal = parents->Get(parentUuid);
    if (!reversal) return {};
    auto stored = bills->Get(*reversal);
    if (!stored) return {};
    auto bill = platform::json::Decode<IssuedBill>(*stored);
    if (!bill) return Fail(bill.error());
    out.push_back(std::move(*bill));
    return {};
  });
  return withValue(r, std::move(out));
}

Result<platform::List<IssuedBill>> BoltDB::GetUnsentIssuedBillsForFURS(const Context& ctx, platform::Duration olderThan) {
  platform::List<IssuedBill> out;
  missingBills missing;
  const Time now = Time::Now();
  auto r = view(ctx, "GetUnsentIssuedBillsForFURS", [&](Txn& tx) -> Result<void> {
    out = {};
    missing.Clear();
    auto unsynced = bucketAt(tx, {kIssuedBillsIndexes, kUnsyncedIndex});
    auto bills = tx.GetBucket(kIssuedBills);
    if (!unsynced || !bills) return {};
    return unsynced->ForEach([&](std::string_view uuid, std::string_view) -> Result<void> {
      auto stored = bills->Get(uuid);
      if (!stored) {
        missing.Add(kUnsyncedIndex, uuid);
        return {};
      }
      auto bill = platform::json::Decode<IssuedBill>(*stored);
      if (!bill) return Fail(bill.error());
      if (now.Sub(bill->Timestamp) > olderThan) out.push_back(std::move(*bill));
      return {};
    });
  });
  missing.Report(ctx, "GetUnsentIssuedBillsForFURS");
  return withValue(r, std::move(out));
}

Result<platform::List<Tax>> BoltDB::GetTax(const Context& ctx, const std::string& uuid) {
  platform::List<Tax> out;
  auto r = view(ctx, "GetTax", [&](Txn& tx) {
    return sumTaxes<std::string>(
        tx, uuid, out, [](const DataStructures::IssuedProduct& line) { return line.VATGroup.Id.Hex(); },
        [](Tax& tax, const DataStructures::IssuedProduct& line, bool fresh) {
          const auto& vat = line.VATGroup;
          if (fresh) tax.TaxPercentage = vat.Percentage;
          tax.Net += line.TotalPriceWithoutVat;
          tax.Gross += line.TotalPriceWithoutVat + vat.TaxAmount;
          tax.TaxAmount += vat.TaxAmount;
        });
  });
  return withValue(r, std::move(out));
}

Result<platform::List<Tax>> BoltDB::GetConsumptionTax(const Context& ctx, const std::string& uuid) {
  platform::List<Tax> out;
  auto r = view(ctx, "GetConsumptionTax", [&](Txn& tx) {
    return sumTaxes<std::string>(
        tx, uuid, out,
        [](const DataStructures::IssuedProduct& line) {
          std::string key = std::to_string(line.VATGroup.Percentage) + " - ";
          if (line.ConsumptionTaxGroup) key += std::to_string(line.ConsumptionTaxGroup->Percentage);
          return key;
        },
        [](Tax& tax, const DataStructures::IssuedProduct& line, bool fresh) {
          const auto& vat = line.VATGroup;
          const auto& consumption = line.ConsumptionTaxGroup;
          if (fresh) {
            tax.TaxPercentage = vat.Percentage;
            if (consumption) {
              tax.HasConsumptionTax = true;
              tax.ConsumptionTaxPercentage = consumption->Percentage;
            }
          }
          if (consumption) tax.ConsumptionTaxAmount += consumption->TaxAmount;
          tax.Net += line.TotalPriceWithoutVat;
          tax.Gross += line.TotalPriceWithoutVat + vat.TaxAmount + (consumption ? consumption->TaxAmount : 0);
          tax.TaxAmount += vat.TaxAmount;
        });
  });
  return withValue(r, std::move(out));
}

Result<IssuedBill> BoltDB::SetFiscalizationConfirmation(const Context& ctx, const std::string& uuid,
                                                        const platform::Map<std::string>& data) {
  IssuedBill updated;
  auto r = update(ctx, "SetFiscalizationConfirmation", [&](Txn& tx) {
    return changeBill(tx, uuid, [&](IssuedBill& bill) {
      if (bill.Fiscalization) {
        bill.Fiscalization->Data.MarkFilled();
        for (const auto& [key, value] : data) bill.Fiscalization->Data[key] = value;
      }
      bill.FiscalizationConfirmed = true;
      updated = bill;
    });
  });
  return withValue(r, std::move(updated));
}

Result<void> BoltDB::SetSubsequentSendOnIssuedBill(const Context& ctx, const std::string& uuid) {
  return update(ctx, "SetSubsequentSendOnIssuedBill",
                [&](Txn& tx) { return changeBill(tx, uuid, [](IssuedBill& bill) { bill.SubsequentSubmit = true; }); });
}

Result<IssuedBill> BoltDB::SetSendToCloud(const Context& ctx, const std::string& uuid) {
  IssuedBill result;
  auto r = update(ctx, "SetSendToCloud", [&](Txn& tx) -> Result<void> {
    auto bills = tx.GetBucket(kIssuedBills);
    auto unsynced = bucketAt(tx, {kIssuedBillsIndexes, kUnsyncedIndex});
    if (!bills || !unsynced) return Fail(InternalErrors::ErrNotFound);
    auto bill = getRecord<IssuedBill>(*bills, uuid);
    if (!bill) return Fail(bill.error());
    result = *bill;
    if (bill->SendToCloud) return {};
    bill->SendToCloud = true;
    // Only a bill that was counted as unsynced lowers the count (bills merged from the cloud never were).
    if (unsynced->Get(uuid)) {
      if (auto c = changeBillsMetaCounter(ctx, tx, kUnsyncedCountKey, -1); !c) return c;
      if (auto d = unsynced->Delete(uuid); !d) return d;
    }
    if (auto p = putRecord(*bills, uuid, *bill); !p) return p;
    result = std::move(*bill);
    return {};
  });
  return withValue(r, std::move(result));
}

Result<void> BoltDB::UpdateCopyNumber(const Context& ctx, const std::string& uuid) {
  return update(ctx, "UpdateCopyNumber", [&](Txn& tx) {
    return changeBill(tx, uuid, [](IssuedBill& bill) {
      bill.CopyNumber += 1;
      bill.LastEditTimestamp = Time::Now();
    });
  });
}

Result<void> BoltDB::UpdateIssuedBillPayments(const Context& ctx,
                                              const platform::List<DataStructures::PaymentTypeOnBill>& payments,
                                              const std::string& uuid) {
  return update(ctx, "UpdateIssuedBillPayments", [&](Txn& tx) {
    return changeBill(tx, uuid, [&](IssuedBill& bill) {
      bill.PaymentTypes = payments;
      bill.LastEditTimestamp = Time::Now();
    });
  });
}

Result<void> BoltDB::UpdateIssuedBillBuyer(const Context& ctx, const std::string& uuid,
                                           const DataStructures::BuyerOnBill& buyer) {
  return update(ctx, "UpdateIssuedBillBuyer",
                [&](Txn& tx) { return changeBill(tx, uuid, [&](IssuedBill& bill) { bill.Buyer = buyer; }); });
}

Result<void> BoltDB::UpdateIssuedBillInvoiceNote(const Context& ctx, const std::string& uuid, const std::string& note,
                                                 const Time& editedAt) {
  return update(
      ctx, "UpdateIssuedBillInvoiceNote",
      [&](Txn& tx) {
        return changeBill(tx, uuid, [&](IssuedBill& bill) {
          bill.InvoiceNote = note;
          bill.LastEditTimestamp = editedAt;
        });
      },
      NotFound::Return);
}

Result<void> BoltDB::DeleteAllFutureBills(const Context& ctx, const Time& cutOff) {
  missingBills missing;
  auto r = update(ctx, "DeleteAllFutureBills", [&](Txn& tx) -> Result<void> {
    missing.Clear();
    auto bills = tx.GetBucket(kIssuedBills);
    auto index = bucketAt(tx, {kIssuedBillsIndexes, kTimestampIndex});
    if (!bills || !index) return Fail(InternalErrors::ErrNotFound);
    std::vector<removedBill> removed;
    auto cursor = index->OpenCursor();
    for (auto entry = cursor.Seek(timeKey(cutOff)); entry; entry = cursor.Next()) {
      removedBill bill{std::string(entry->Key), {}, true};
      if (auto stored = bills->Get(entry->Value)) {
        auto keys = platform::json::Decode<billIndexKeys>(*stored);
        if (!keys) return Fail(keys.error());
        bill.Keys = std::move(*keys);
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

Result<std::int64_t> BoltDB::DeleteSyncedBillsOlderThan(const Context& ctx, const Time& threshold, std::int64_t limit) {
  if (limit <= 0) return 0;
  std::int64_t deleted = 0;
  missingBills missing;
  auto r = update(ctx, "DeleteSyncedBillsOlderThan", [&](Txn& tx) -> Result<void> {
    deleted = 0;
    missing.Clear();
    auto bills = tx.GetBucket(kIssuedBills);
    auto index = bucketAt(tx, {kIssuedBillsIndexes, kTimestampIndex});
    auto unsynced = bucketAt(tx, {kIssuedBillsIndexes, kUnsyncedIndex});
    if (!bills || !index || !unsynced) return Fail(InternalErrors::ErrNotFound);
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
        if (!keys->SendToCloud && unsynced->Get(entry->Value)) continue;
        bill.Keys = std::move(*keys);
        bill.Keys.UUId = std::string(entry->Value);
      } else {
        missing.Add(kTimestampIndex, entry->Value);
        bill.HasRecord = false;
      }
      candidates.push_back(std::move(bill));
    }
    auto removed = removeBills(ctx, tx, candidates);
    if (!removed) return Fail(removed.error());
    deleted = *removed;
    return {};
  });
  missing.Report(ctx, "DeleteSyncedBillsOlderThan");
  return withValue(r, std::move(deleted));
}

}  // namespace BoltDB
