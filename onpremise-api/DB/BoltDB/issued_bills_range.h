// The range walk of the issued bills: the timestamp index from the time key of `start` to the time key
// of `end`, or back from `end` to `start` (time_keys.h: both ends included, keys compared as bytes, so
// bounds in another zone offset are other texts), each entry's bill read and decoded in full and handed
// to the caller before the next entry is read. Every read of bills by time range walks here, whether it keeps the bills or folds them away.
//
// An entry whose bill record is missing is skipped and noted in `missing` (issued_bills_index.h); a bill
// that does not decode ends the walk with the decoder's error. A store without the buckets walks nothing.
//
// Thread safety: as the transaction it is given.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "libs/platform/errors/error.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/kv/txn.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DB/BoltDB/issued_bills_index.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/records.h"
#include "onpremise-api/DB/BoltDB/time_keys.h"
#include "onpremise-api/DataStructures/issued_bill.h"

namespace BoltDB {

// The order of a range walk: ascending keys, or descending from the last key of the range.
enum class walkOrder { Forward, Backward };

// The index entries of the range one by one, in `order`: entry(key, uuid) for each.
template <class Entry>
void walkIndexInRange(platform::kv::Bucket& index, const std::string& startKey, const std::string& endKey,
                      walkOrder order, Entry&& entry) {
  auto cursor = index.OpenCursor();
  if (order == walkOrder::Forward) {
    for (auto at = cursor.Seek(startKey); at && at->Key <= endKey; at = cursor.Next()) entry(*at);
    return;
  }
  auto at = cursor.Seek(endKey);
  if (!at) {
    at = cursor.Last();
  } else if (at->Key > endKey) {
    at = cursor.Prev();
  }
  for (; at && at->Key >= startKey; at = cursor.Prev()) entry(*at);
}

// Calls visit(IssuedBill&&) for each bill of the range, in key order or its reverse (see above).
// `missing` is cleared first, so a walk that runs again notes each entry once.
template <class Visit>
platform::Result<void> walkIssuedBillsInRange(platform::kv::Txn& tx, const platform::Time& start,
                                              const platform::Time& end, missingBills& missing, Visit&& visit,
                                              walkOrder order = walkOrder::Forward) {
  missing.Clear();
  auto index = bucketAt(tx, {kIssuedBillsIndexes, kTimestampIndex});
  auto bills = tx.GetBucket(kIssuedBills);
  if (!index || !bills) return {};
  platform::Result<void> walked;
  walkIndexInRange(*index, timeKey(start), timeKey(end), order, [&](const platform::kv::Cursor::Entry& entry) {
    if (!walked) return;
    auto stored = bills->Get(entry.Value);
    if (!stored) {
      missing.Add(kTimestampIndex, entry.Value);
      return;
    }
    auto bill = platform::json::Decode<DataStructures::IssuedBill>(*stored);
    if (!bill) {
      walked = platform::Fail(bill.error());
      return;
    }
    visit(std::move(*bill));
  });
  return walked;
}

// The bytes the stored bills of the range take, entries without their bill left out.
inline std::size_t storedSizeInRange(platform::kv::Txn& tx, const platform::Time& start, const platform::Time& end) {
  auto index = bucketAt(tx, {kIssuedBillsIndexes, kTimestampIndex});
  auto bills = tx.GetBucket(kIssuedBills);
  if (!index || !bills) return 0;
  std::size_t size = 0;
  walkIndexInRange(*index, timeKey(start), timeKey(end), walkOrder::Forward,
                   [&](const platform::kv::Cursor::Entry& entry) {
                     if (auto stored = bills->Get(entry.Value)) size += stored->size();
                   });
  return size;
}

}  // namespace BoltDB
