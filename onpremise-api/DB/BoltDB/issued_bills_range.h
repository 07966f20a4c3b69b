// The range walk of the issued bills: the timestamp index from the time key of `start` to the time key
// of `end` (time_keys.h: both ends included, keys compared as bytes, so bounds in another zone offset are
// other texts), each entry's bill read and decoded in full and handed to the caller before the next entry
// is read. Every read of bills by time range walks here, whether it keeps the bills or folds them away.
//
// An entry whose bill record is missing is skipped and noted in `missing` (issued_bills_index.h); a bill
// that does not decode ends the walk with the decoder's error. A store without the buckets walks nothing.
//
// Thread safety: as the transaction it is given.
#pragma once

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

// Calls visit(IssuedBill&&) for each bill of the range, in key order (see above). `missing` is cleared
// first, so a walk that runs again notes each entry once.
template <class Visit>
platform::Result<void> walkIssuedBillsInRange(platform::kv::Txn& tx, const platform::Time& start,
                                              const platform::Time& end, missingBills& missing, Visit&& visit) {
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
    auto bill = platform::json::Decode<DataStructures::IssuedBill>(*stored);
    if (!bill) return platform::Fail(bill.error());
    visit(std::move(*bill));
  }
  return {};
}

}  // namespace BoltDB
