// What every store operation does inside its transaction: walk from the root to a bucket by name, read
// or write one record as its JSON text, and list the records of a bucket.
//
// A missing bucket on the path is an absent value: bucketAt gives nothing, and the caller answers with
// InternalErrors::ErrNotFound (reads and writes) or an empty list (listings).
//
// Thread safety: as the transaction they are given.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "libs/platform/errors/error.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/kv/txn.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace BoltDB {

// The bucket at the end of `path` (root bucket first), or nothing when one of them is missing.
inline std::optional<platform::kv::Bucket> bucketAt(platform::kv::Txn& tx, std::initializer_list<std::string_view> path) {
  std::optional<platform::kv::Bucket> bucket;
  for (std::string_view name : path) {
    bucket = bucket ? bucket->GetBucket(name) : tx.GetBucket(name);
    if (!bucket) return std::nullopt;
  }
  return bucket;
}

// The record under `key`, decoded into a fresh value; ErrNotFound when absent.
template <class T>
platform::Result<T> getRecord(const platform::kv::Bucket& bucket, std::string_view key) {
  auto stored = bucket.Get(key);
  if (!stored) return platform::Fail(InternalErrors::ErrNotFound);
  return platform::json::Decode<T>(*stored);
}

template <class T>
platform::Result<void> putRecord(platform::kv::Bucket& bucket, std::string_view key, const T& record) {
  auto encoded = platform::json::Encode(record);
  if (!encoded) return platform::Fail(encoded.error());
  return bucket.Put(key, *encoded);
}

// The record under `key` in the bucket at `path`; ErrNotFound when it or a bucket on the path is missing.
template <class T>
platform::Result<T> recordAt(platform::kv::Txn& tx, std::initializer_list<std::string_view> path,
                             std::string_view key) {
  auto bucket = bucketAt(tx, path);
  if (!bucket) return platform::Fail(InternalErrors::ErrNotFound);
  return getRecord<T>(*bucket, key);
}

// Appends every value of `bucket` in key order, decoded into fresh records, for which keep(record) holds;
// the first value that does not decode ends the walk with its error.
template <class T, class Keep>
platform::Result<void> appendAll(const platform::kv::Bucket& bucket, platform::List<T>& out, Keep keep) {
  return bucket.ForEach([&](std::string_view, std::string_view value) -> platform::Result<void> {
    auto record = platform::json::Decode<T>(value);
    if (!record) return platform::Fail(record.error());
    if (keep(*record)) out.push_back(std::move(*record));
    return {};
  });
}
template <class T>
platform::Result<void> appendAll(const platform::kv::Bucket& bucket, platform::List<T>& out) {
  return appendAll(bucket, out, [](const T&) { return true; });
}

// The listing of the bucket at `path`: `records` with every record of the bucket that keep(record) takes
// appended, decoded, in key order. What the caller starts from is the answer for a missing or empty
// bucket: an empty list (written as []) unless it passes a null one (written as null). The first record
// that does not decode ends the read.
template <class T, class Keep>
platform::Result<platform::List<T>> decodeWhere(platform::kv::Txn& tx, std::initializer_list<std::string_view> path,
                                                Keep&& keep, platform::List<T> records = platform::List<T>::Empty()) {
  auto bucket = bucketAt(tx, path);
  if (!bucket) return records;
  auto walked = appendAll(*bucket, records, std::forward<Keep>(keep));
  if (!walked) return platform::Fail(walked.error());
  return records;
}
template <class T>
platform::Result<platform::List<T>> decodeAll(platform::kv::Txn& tx, std::initializer_list<std::string_view> path,
                                              platform::List<T> records = platform::List<T>::Empty()) {
  return decodeWhere<T>(
      tx, path, [](const T&) { return true; }, std::move(records));
}

}  // namespace BoltDB
