// What every store operation does inside its transaction: walk from the root to a bucket by name, and
// read or write one record as its JSON text.
//
// A missing bucket on the path is an absent value: bucketAt gives nothing, and the caller answers with
// InternalErrors::ErrNotFound (reads and writes) or an empty list (listings).
//
// Thread safety: as the transaction they are given.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include "libs/platform/errors/error.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/kv/txn.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"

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

}  // namespace BoltDB
