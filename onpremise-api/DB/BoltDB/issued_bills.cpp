// Issued bills: storing a locally issued bill, merging the cloud's copies, reading one bill or one
// printed number, and the counters kept beside them.
#include <cctype>

#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/issued_bills_index.h"
#include "onpremise-api/DB/BoltDB/issued_bills_store.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/records.h"
#include "onpremise-api/DB/BoltDB/time_keys.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"

namespace BoltDB {

using DataStructures::IssuedBill;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::kv::Bucket;
using platform::kv::Txn;

namespace {

// Reads a counter stored as big-endian bytes, highest first: the bytes 1 and 2 at the end give 1 *
// 256 + 2 = 258. An empty value reads as 0, and bytes past the eighth are ignored.
// changeBillsMetaCounter writes the same form, so the two must change together.
std::uint64_t readCounter(std::string_view stored) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < stored.size() && i < 8; ++i) value = (value << 8) | static_cast<unsigned char>(stored[i]);
  return value;
}

// The buckets a bill is spread over, opened together. The handles belong to the transaction they
// were opened in and must not be kept beyond it.
struct issuedBillBuckets {
  Bucket Bills, Timestamps, Identifiers, Parents, Unsynced;
};

// Opens the five buckets or fails as a whole, so a caller that gets a result can write without
// checking them one by one.
Result<issuedBillBuckets> openIssuedBillBuckets(Txn& tx) {
  auto bills = tx.GetBucket(kIssuedBills);
  auto indexes = tx.GetBucket(kIssuedBillsIndexes);
  if (!bills || !indexes) return Fail(InternalErrors::ErrNotFound);
  auto timestamps = indexes->GetBucket(kTimestampIndex);
  auto identifiers = indexes->GetBucket(kBillIdentifier);
  auto parents = indexes->GetBucket(kReversalBillParent);
  auto unsynced = indexes->GetBucket(kUnsyncedIndex);
  if (!timestamps || !identifiers || !parents || !unsynced) return Fail(InternalErrors::ErrNotFound);
  return issuedBillBuckets{*bills, *timestamps, *identifiers, *parents, *unsynced};
}

// Removes `uuid` from the identifier group `group`, dropping the group when it is left empty.
Result<void> leaveGroup(Bucket& identifiers, std::string_view group, std::string_view uuid) {
  auto members = identifiers.GetBucket(group);
  // No group means the bill is not listed there, which is already the wanted state.
  if (!members) return {};
  if (auto r = members->Delete(uuid); !r) return r;
  // The check comes after the delete: a cursor that finds no first entry shows that the bill was
  // the last member.
  if (!members->OpenCursor().First()) return identifiers.DeleteBucket(group);
  return {};
}

// The reversal entry of `bill` changes: drop the old one when it still names the bill. The caller adds
// the new one (indexBill).
Result<void> leaveParent(Bucket& parents, const billIndexKeys& bill) {
  // Matches the condition under which indexBill writes the entry: a bill that is no reversal, or
  // names no parent, never got one.
  if (!bill.ReversalBill || bill.ParentId.empty()) return {};
  auto held = parents.Get(bill.ParentId);
  // The index holds one reversal per parent, so a later reversal may have taken the entry over.
  // Deleting it without this check would make that other bill impossible to find by its parent.
  if (held && *held == bill.UUId) return parents.Delete(bill.ParentId);
  return {};
}

// A stored bill whose ReversalBill or ParentId changes: its old parent entry goes when it still names
// the bill, the new one comes, and the reversal counter follows.
Result<void> moveParentEntry(const Context& ctx, Txn& tx, Bucket& parents, const IssuedBill& old,
                             const IssuedBill& bill) {
  if (old.ReversalBill == bill.ReversalBill && old.ParentId == bill.ParentId) return {};
  // The old entry goes before the new one is written. When the parent stays the same, the opposite
  // order would delete the entry just made.
  if (auto r = leaveParent(parents, billIndexKeys::Of(old)); !r) return r;
  if (bill.ReversalBill && !bill.ParentId.empty()) {
    if (auto r = parents.Put(bill.ParentId, bill.UUId); !r) return r;
  }
  // A different parent alone leaves the number of reversals as it was. Only the flag moves the
  // counter: false to true adds 1, true to false takes 1 away.
  if (old.ReversalBill == bill.ReversalBill) return {};
  return changeBillsMetaCounter(ctx, tx, kReversalCountKey, bill.ReversalBill ? 1 : -1);
}

// Writing a bill over a stored one of the same UUID: the entries made from the old values go, so that
// indexBill then gives the bill exactly one entry of each kind. The old timestamp entry is looked for
// in the whole index: removals leave gaps in runs of equal timestamps, so stepping from the old time
// can stop short of it.
Result<void> unindexStoredBill(const Context& ctx, Txn& tx, issuedBillBuckets& b, const IssuedBill& old,
                               const IssuedBill& bill) {
  if (auto r = moveParentEntry(ctx, tx, b.Parents, old, bill); !r) return r;
  const auto oldGroup = getBillGroupId(old.BillBusinessUnitId, old.BillCashRegisterId, old.BillIdentifier);
  // Group ids are upper-cased, so ids that differ only in case give the same group and the bill
  // stays where it is. If the group did change, the bill would otherwise be found under both
  // numbers.
  if (oldGroup != getBillGroupId(bill.BillBusinessUnitId, bill.BillCashRegisterId, bill.BillIdentifier)) {
    if (auto r = leaveGroup(b.Identifiers, oldGroup, bill.UUId); !r) return r;
  }
  // The keys are copied into strings first and deleted after the walk, because a bucket must not
  // be changed while ForEach runs over it. The walk covers the whole index, so writing over a
  // stored bill costs more the more bills there are.
  std::vector<std::string> entries;
  auto walked = b.Timestamps.ForEach([&](std::string_view key, std::string_view uuid) {
    if (uuid == bill.UUId) entries.emplace_back(key);
  });
  if (!walked) return walked;
  for (const auto& key : entries) {
    if (auto r = b.Timestamps.Delete(key); !r) return r;
  }
  return {};
}

// The cloud's copy `received` merged into the stored `stored`. The copy with the higher ChangeIndex
// wins the changeable fields; fiscal codes missing here are always taken, and a confirmation is never
// taken back.
void mergeReceivedBill(IssuedBill& stored, const IssuedBill& received) {
  // Equal indexes count as newer, so the received copy wins a tie: 3 against 3 takes its fields, 2
  // against 3 does not.
  const bool newer = received.ChangeIndex >= stored.ChangeIndex;
  if (newer) {
    stored.Products = received.Products;
    stored.PaymentTypes = received.PaymentTypes;
    stored.ReversalBill = received.ReversalBill;
  }
  // Codes are merged only when both sides have a filled fiscal map; otherwise the stored one stays
  // untouched.
  if (stored.Fiscalization && received.Fiscalization && !stored.Fiscalization->Data.IsNull() &&
      !received.Fiscalization->Data.IsNull()) {
    auto& mine = stored.Fiscalization->Data;
    const auto& theirs = received.Fiscalization->Data;
    auto text = [](const platform::Map<std::string>& data, const std::string& key) {
      auto it = data.find(key);
      return it == data.end() ? std::string() : it->second;
    };
    const std::string& country = stored.Fiscalization->Country;
    // The name of the confirmation code depends on the country of the stored bill. For a country
    // other than these two the name is empty and no codes are merged.
    const std::string codeKey = country == "si" ? "eor" : country == "hr" ? "jir" : "";
    if (!codeKey.empty()) {
      const bool fillsGap = text(mine, codeKey).empty() && !text(theirs, codeKey).empty();
      // Strictly greater here, unlike `newer` above: on a tie, a code already stored is kept, and
      // the received one is used only to fill a gap.
      if (fillsGap || received.ChangeIndex > stored.ChangeIndex) {
        // The code is taken together with the two values that belong to it, so the bill does not
        // end up with a mix from both copies.
        for (const std::string& key : {codeKey, std::string(country == "si" ? "zoi" : "zki"), std::string("qr_code")}) {
          mine[key] = text(theirs, key);
        }
      }
    }
  }
  // This second half has to follow the fiscal part: it overwrites ChangeIndex, and the comparison
  // above needs the stored bill's own value.
  if (newer) {
    stored.ParentId = received.ParentId;
    stored.CopyNumber = received.CopyNumber;
    stored.InvoiceNote = received.InvoiceNote;
    stored.ReversalBillReason = received.ReversalBillReason;
    stored.ChangeIndex = received.ChangeIndex;
    stored.Buyer = received.Buyer;
    stored.LastEditTimestamp = received.LastEditTimestamp;
  }
  // True on either side gives true, even when the received copy is older.
  stored.FiscalizationConfirmed = stored.FiscalizationConfirmed || received.FiscalizationConfirmed;
}

// A counter getter: the operation's span around the counter's own read, which reports its failure.
Result<std::int64_t> countOf(const Context& ctx, std::string_view operation, platform::kv::Env& db,
                             std::string_view counter) {
  return traced(ctx, operation, Reports::None, [&](const Context& spanCtx) -> Result<std::int64_t> {
    auto value = getBillsMetaCounter(spanCtx, db, counter);
    if (!value) return Fail(value.error());
    return static_cast<std::int64_t>(*value);
  });
}

}  // namespace

// Builds the key under which bills with the same printed number are grouped: "bu1", "cr2" and 15
// give "BU1-CR2-15". Writing, removing and moving a bill use this one function, because a key
// built in another way would miss the group.
std::string getBillGroupId(std::string_view businessUnitId, std::string_view cashRegisterId,
                           std::int64_t billIdentifier) {
  std::string group;
  // The 22 covers the two dashes and the longest 64-bit number, 20 characters with its sign.
  group.reserve(businessUnitId.size() + cashRegisterId.size() + 22);
  group.append(businessUnitId).append("-").append(cashRegisterId).append("-").append(std::to_string(billIdentifier));
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  for (char& c : group) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return group;
}

// Adds the timestamp, number and parent entries of a bill. The unsynced index and the counters are
// left to the caller. For a bill stored before, its old timestamp entries must be gone first, or
// it would be listed twice in the time range.
Result<void> indexBill(Txn& tx, const IssuedBill& bill) {
  auto indexes = tx.GetBucket(kIssuedBillsIndexes);
  if (!indexes) return Fail(InternalErrors::ErrNotFound);
  auto timestamps = indexes->GetBucket(kTimestampIndex);
  auto identifiers = indexes->GetBucket(kBillIdentifier);
  auto parents = indexes->GetBucket(kReversalBillParent);
  if (!timestamps || !identifiers || !parents) return Fail(InternalErrors::ErrNotFound);
  // Another bill may already hold the key for this timestamp. The key is then stepped on, so bills
  // issued at the same moment each keep an entry.
  if (auto r = putSteppedTimeKey(*timestamps, bill.Timestamp, bill.UUId); !r) return Fail(r.error());
  auto group = identifiers->CreateBucketIfNotExists(
      getBillGroupId(bill.BillBusinessUnitId, bill.BillCashRegisterId, bill.BillIdentifier));
  if (!group) return Fail(group.error());
  // The group is a bucket of its own with the UUID as both key and value, so several bills can
  // share a printed number and a repeated put changes nothing.
  if (auto r = group->Put(bill.UUId, bill.UUId); !r) return r;
  // A reversal that names no parent has nothing to be found under; the bill itself must still be kept.
  if (bill.ReversalBill && !bill.ParentId.empty()) return parents->Put(bill.ParentId, bill.UUId);
  return {};
}

// Takes a bill out of the unsynced, parent and number indexes. The timestamp entry and the
// counters are not handled here; removeBills takes care of both.
Result<void> unindexBill(Txn& tx, const billIndexKeys& bill) {
  auto indexes = tx.GetBucket(kIssuedBillsIndexes);
  if (!indexes) return Fail(InternalErrors::ErrNotFound);
  auto identifiers = indexes->GetBucket(kBillIdentifier);
  auto parents = indexes->GetBucket(kReversalBillParent);
  auto unsynced = indexes->GetBucket(kUnsyncedIndex);
  if (!identifiers || !parents || !unsynced) return Fail(InternalErrors::ErrNotFound);
  if (!bill.UUId.empty()) {
    if (auto r = unsynced->Delete(bill.UUId); !r) return r;
    // This entry is the one kept under the bill as a parent: once the bill is gone, its reversal
    // can no longer be looked up through it. The entry the bill holds as a reversal itself is
    // removed by leaveParent below.
    if (auto r = parents->Delete(bill.UUId); !r) return r;
  }
  if (auto r = leaveParent(*parents, bill); !r) return r;
  if (bill.UUId.empty()) return {};
  return leaveGroup(*identifiers, getBillGroupId(bill.BillBusinessUnitId, bill.BillCashRegisterId, bill.BillIdentifier),
                    bill.UUId);
}

// Adds `change` to a counter within the caller's transaction, so the counter and the bills it
// counts are written together. A counter never goes below zero: taking 3 from 2 stores 0 instead
// of wrapping round to a huge number.
Result<void> changeBillsMetaCounter(const Context& ctx, Txn& tx, std::string_view name, std::int64_t change) {
  // The work sits in a lambda that is called at once, so that its different failures leave through
  // one place and are reported there.
  auto changed = [&]() -> Result<void> {
    auto meta = tx.GetBucket(kIssuedBillsMeta);
    if (!meta) return Fail(InternalErrors::ErrNotFound);
    // A counter that was never written counts as 0, so the first change creates it.
    const std::uint64_t value = readCounter(meta->Get(name).value_or(""));
    std::uint64_t next;
    if (change > 0) {
      next = value + static_cast<std::uint64_t>(change);
    } else {
      // For -3 this gives -(-2) + 1 = 3. Negating the lowest 64-bit value directly would overflow;
      // adding 1 first keeps it in range. A change of 0 comes out as 0.
      const std::uint64_t d = static_cast<std::uint64_t>(-(change + 1)) + 1;  // -change without overflow
      next = value < d ? 0 : value - d;
    }
    char bytes[8];
    // Fills the bytes from the last to the first, so the highest byte comes first, as readCounter
    // expects: 258 ends in the bytes 1 and 2.
    for (int i = 7; i >= 0; --i, next >>= 8) bytes[i] = static_cast<char>(next & 0xff);
    return meta->Put(name, std::string_view(bytes, 8));
  }();
  if (!changed) CustomSentry::CaptureError(ctx, changed.error());
  return changed;
}

Result<std::uint64_t> getBillsMetaCounter(const Context& ctx, platform::kv::Env& db, std::string_view name) {
  return run(db, ctx, "getBillsMetaCounter", Access::Read, [&](Txn& tx) -> Result<std::uint64_t> {
    auto meta = tx.GetBucket(kIssuedBillsMeta);
    if (!meta) return Fail(InternalErrors::ErrNotFound);
    auto stored = meta->Get(name);
    // A missing counter reads as 0, while a missing bucket is an error, so a store that was not
    // set up is not mistaken for an empty one.
    return stored ? readCounter(*stored) : 0;
  });
}

void missingBills::Add(std::string_view index, std::string_view uuid) {
  // The text is built as a string of its own, because the views passed in may point into database
  // memory that is valid only during the transaction, and Report runs after it.
  uuids_.push_back(std::string(index) + " names issued bill " + std::string(uuid) + ", which has no record");
}

void missingBills::Report(const Context& ctx, std::string_view operation) const {
  // One report per entry, so each broken entry can be traced by its index and UUID. With nothing
  // collected it does nothing.
  for (const auto& what : uuids_) {
    CustomSentry::CaptureError(ctx, platform::Error::New(std::string(operation) + ": " + what + "; skipped"));
  }
}

// Writes a bill and brings the counters and indexes in line with it, whether it is new or replaces
// a stored one. It runs inside the caller's transaction, so CreateNumberedIssuedBill can take the
// number and store the bill in one step.
Result<void> storeIssuedBill(const Context& ctx, Txn& tx, const IssuedBill& bill) {
  auto b = openIssuedBillBuckets(tx);
  if (!b) return Fail(b.error());
  // The same UUID again is the same bill: it is written over, never counted twice.
  std::optional<IssuedBill> old;
  // The old values must be read before the new record is written over them; without them the
  // entries to remove could not be found.
  if (auto stored = b->Bills.Get(bill.UUId)) {
    auto decoded = platform::json::Decode<IssuedBill>(*stored);
    if (!decoded) return Fail(decoded.error());
    old = std::move(*decoded);
  }
  // Tells from the index, not from the old record, whether the bill was counted as unsynced,
  // because the index is what the counter follows.
  const bool wasUnsynced = b->Unsynced.Get(bill.UUId).has_value();
  if (auto r = putRecord(b->Bills, bill.UUId, bill); !r) return r;
  if (old) {
    // A stored bill is already in the count, so only a changed reversal flag can move a counter
    // here.
    if (auto r = unindexStoredBill(ctx, tx, *b, *old, bill); !r) return r;
  } else {
    if (auto r = changeBillsMetaCounter(ctx, tx, kCountKey, 1); !r) return r;
    if (bill.ReversalBill) {
      if (auto r = changeBillsMetaCounter(ctx, tx, kReversalCountKey, 1); !r) return r;
    }
  }
  // Unsent and not listed adds an entry and 1 to the count; sent but still listed removes both. In
  // the other two cases nothing changes, so an unsent bill that is stored again keeps the time at
  // which it was first listed.
  if (!bill.SendToCloud) {
    if (!wasUnsynced) {
      if (auto r = changeBillsMetaCounter(ctx, tx, kUnsyncedCountKey, 1); !r) return r;
      if (auto r = b->Unsynced.Put(bill.UUId, timeKey(platform::Time::Now())); !r) return r;
    }
  } else if (wasUnsynced) {
    if (auto r = changeBillsMetaCounter(ctx, tx, kUnsyncedCountKey, -1); !r) return r;
    if (auto r = b->Unsynced.Delete(bill.UUId); !r) return r;
  }
  // Comes last, after unindexStoredBill has cleared the old entries.
  return indexBill(tx, bill);
}

Result<void> IssuedBillsStore::CreateIssuedBill(const Context& ctx, const IssuedBill& bill) {
  return update(ctx, "CreateIssuedBill", [&](Txn& tx) { return storeIssuedBill(ctx, tx, bill); });
}

// Takes the next number, lets `complete` build the bill with it and stores the result, all in one
// transaction. `complete` therefore runs while the write transaction is open and should be short.
Result<IssuedBill> IssuedBillsStore::CreateNumberedIssuedBill(const Context& ctx, const std::string& year,
                                                              std::int64_t type, const std::string& key,
                                                              const NumberedBill& complete) {
  // Only the store's own failures are reported: a failure of `complete` has been reported by it.
  platform::Error incomplete;
  auto stored = update(
      ctx, "CreateNumberedIssuedBill",
      [&](Txn& tx) -> Result<IssuedBill> {
        // Cleared at the start, so that an error from an earlier run of this function could not be
        // mistaken for one of this run.
        incomplete = platform::Error();
        auto number = takeCounterValue(tx, year, type, key);
        if (!number) return Fail(number.error());
        auto bill = complete(*number);
        if (!bill) {
          // Remembered outside the transaction, so that the code after it can tell this failure
          // from one of the store.
          incomplete = bill.error();
          return Fail(bill.error());
        }
        if (auto r = storeIssuedBill(ctx, tx, *bill); !r) return Fail(r.error());
        return bill;
      },
      Reports::None);
  // Both parts are needed: `complete` must have failed, and the error that came back must be that
  // one. Any other failure goes on to be reported below.
  if (!stored && !incomplete.Empty() && stored.error().Is(incomplete)) return stored;
  if (!stored) CustomSentry::CaptureError(ctx, stored.error());
  return stored;
}

// Merges a batch from the cloud in one transaction. A UUID that occurs twice in the batch is
// stored the first time and merged the second, because the lookup sees what was written earlier in
// the same transaction.
Result<void> IssuedBillsStore::CreateIssuedBills(const Context& ctx, const platform::List<IssuedBill>& bills) {
  return update(ctx, "CreateIssuedBills", [&](Txn& tx) -> Result<void> {
    auto b = openIssuedBillBuckets(tx);
    if (!b) return Fail(b.error());
    for (const auto& received : bills) {
      auto stored = b->Bills.Get(received.UUId);
      // A bill not known here is stored, counted and indexed, but not put on the unsynced list,
      // since it came from the cloud.
      if (!stored) {
        if (auto r = putRecord(b->Bills, received.UUId, received); !r) return r;
        if (auto r = changeBillsMetaCounter(ctx, tx, kCountKey, 1); !r) return r;
        if (received.ReversalBill) {
          if (auto r = changeBillsMetaCounter(ctx, tx, kReversalCountKey, 1); !r) return r;
        }
        if (auto r = indexBill(tx, received); !r) return r;
        continue;
      }
      auto bill = platform::json::Decode<IssuedBill>(*stored);
      if (!bill) return Fail(bill.error());
      // A copy is needed because the merge changes the bill in place, and moveParentEntry compares
      // the values before and after.
      const IssuedBill old = *bill;
      mergeReceivedBill(*bill, received);
      if (auto r = putRecord(b->Bills, bill->UUId, *bill); !r) return r;
      // The bill keeps its timestamp and number, so only its parent entry can move.
      if (auto r = moveParentEntry(ctx, tx, b->Parents, old, *bill); !r) return r;
    }
    return {};
  });
}

// An unknown UUID is returned as an error but not reported, since asking for a bill that is not
// here is an ordinary case.
Result<IssuedBill> IssuedBillsStore::GetIssuedBillById(const Context& ctx, const std::string& uuid) {
  return view(
      ctx, "GetIssuedBillById", [&](Txn& tx) { return recordAt<IssuedBill>(tx, {kIssuedBills}, uuid); },
      Reports::AllButNotFound);
}

// `group` is used as the key as it is, so it has to be in the form getBillGroupId gives, upper
// case included. More than one bill can come back for a number.
Result<platform::List<IssuedBill>> IssuedBillsStore::GetIssuedBillsByIdentifier(const Context& ctx,
                                                                                const std::string& group) {
  missingBills missing;
  auto bills = view(ctx, "GetIssuedBillsByIdentifier", [&](Txn& tx) -> Result<platform::List<IssuedBill>> {
    missing.Clear();
    platform::List<IssuedBill> out;  // null when there are none
    auto members = bucketAt(tx, {kIssuedBillsIndexes, kBillIdentifier, group});
    auto bills = tx.GetBucket(kIssuedBills);
    // An unknown number is no failure: the caller gets a null list.
    if (!members || !bills) return out;
    auto walked = members->ForEach([&](std::string_view, std::string_view uuid) -> Result<void> {
      auto stored = bills->Get(uuid);
      if (!stored) {
        missing.Add(kBillIdentifier, uuid);
        // The entry is skipped, so the remaining bills with this number are still returned.
        return {};
      }
      auto bill = platform::json::Decode<IssuedBill>(*stored);
      if (!bill) return Fail(bill.error());
      out.push_back(std::move(*bill));
      return {};
    });
    if (!walked) return Fail(walked.error());
    return out;
  });
  missing.Report(ctx, "GetIssuedBillsByIdentifier");
  return bills;
}

// Reads the kept counter instead of walking the bills, so the cost does not grow with their
// number. The answer is right only as long as each write that adds or removes a bill also changes
// the counter.
Result<std::int64_t> IssuedBillsStore::GetIssuedBillsCount(const Context& ctx) {
  return countOf(ctx, "GetIssuedBillsCount", file(), kCountKey);
}
Result<std::int64_t> IssuedBillsStore::GetReversalBillsCount(const Context& ctx) {
  return countOf(ctx, "GetReversalBillsCount", file(), kReversalCountKey);
}
// Follows the unsynced index, not the SendToCloud flags: bills merged from the cloud are not in
// it, whatever their flag says.
Result<std::int64_t> IssuedBillsStore::GetUnsyncedBillsCount(const Context& ctx) {
  return countOf(ctx, "GetUnsyncedBillsCount", file(), kUnsyncedCountKey);
}

}  // namespace BoltDB
