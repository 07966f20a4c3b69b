/*
 * Keeps grouped entries in nested buckets, walking from the "indexes" root to an index and then to
 * a group. The functions differ in how they treat a missing level: the root is required
 * throughout, while a missing index or group is an error for some and an empty result or a success
 * for others. They share no state beyond the transaction passed in.
 */
#include "onpremise-api/DB/BoltIndexes/bolt_indexes.h"

namespace BoltIndexes {

using platform::Fail;
using platform::Result;
using platform::kv::Bucket;
using platform::kv::Txn;

namespace {

// The index bucket, or ErrBucketNotFound when "indexes" or the index is missing.
Result<Bucket> indexBucket(Txn& tx, std::string_view index) {
  auto indexes = tx.GetBucket(kIndexesBucket);
  if (!indexes) return Fail(ErrBucketNotFound);
  auto bucket = indexes->GetBucket(index);
  if (!bucket) return Fail(ErrBucketNotFound);
  return *bucket;
}

}  // namespace

Result<void> CreateIndexWithSubBucket(Txn& tx, std::string_view index, std::string_view group, std::string_view key,
                                      std::string_view value) {
  auto bucket = indexBucket(tx, index);
  if (!bucket) return Fail(bucket.error());
  // Groups appear on demand with their first entry, whereas the index itself must already exist.
  auto groupBucket = bucket->CreateBucketIfNotExists(group);
  if (!groupBucket) return Fail(ErrBucketNotCreated);
  if (!groupBucket->Put(key, value)) return Fail(ErrCreateIndex);
  return {};
}

Result<void> DeleteIndexWithSubBucket(Txn& tx, std::string_view index, std::string_view group, std::string_view key) {
  auto bucket = indexBucket(tx, index);
  if (!bucket) return Fail(bucket.error());
  auto groupBucket = bucket->GetBucket(group);
  if (!groupBucket) return {};
  if (!groupBucket->Delete(key)) return Fail(ErrDeletingIndex);
  return {};
}

Result<void> DeleteIndexSubBucket(Txn& tx, std::string_view index, std::string_view group) {
  // Looks up the two levels itself, because indexBucket gives the same error for a missing root
  // and a missing index, and only the former is a failure here.
  auto indexes = tx.GetBucket(kIndexesBucket);
  if (!indexes) return Fail(ErrBucketNotFound);
  auto bucket = indexes->GetBucket(index);
  if (!bucket) return {};
  if (!bucket->DeleteBucket(group)) return Fail(ErrBucketNotCreated);
  return {};
}

Result<void> DeleteAllIndexes(Txn& tx, std::string_view index) {
  auto indexes = tx.GetBucket(kIndexesBucket);
  if (!indexes) return Fail(ErrBucketNotFound);
  if (!indexes->DeleteBucket(index)) return {};
  // Recreated at once, because CreateIndexWithSubBucket refuses to add to an index that does not
  // exist.
  if (!indexes->CreateBucket(index)) return Fail(ErrBucketNotCreated);
  return {};
}

Result<std::vector<std::string>> GetIndexesWithSubBucket(Txn& tx, std::string_view index, std::string_view group) {
  auto indexes = tx.GetBucket(kIndexesBucket);
  if (!indexes) return Fail(ErrBucketNotFound);
  std::vector<std::string> values;
  auto bucket = indexes->GetBucket(index);
  if (!bucket) return values;
  auto groupBucket = bucket->GetBucket(group);
  if (!groupBucket) return values;
  // Copies each value into a string of its own, so the result does not depend on the views handed
  // to the callback. The keys only determine the order.
  auto walked = groupBucket->ForEach([&](std::string_view, std::string_view value) { values.emplace_back(value); });
  if (!walked) return Fail(walked.error());
  return values;
}

}  // namespace BoltIndexes
