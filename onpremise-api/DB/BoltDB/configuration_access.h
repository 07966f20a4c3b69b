// Steps shared by the operations on installation data and on the records of a catalogue set: reading or
// writing one record at a bucket path, listing a bucket, storing a list under keys taken from each
// record, and JSON scalars under a fixed key of config.
//
// Each step runs inside the caller's transaction and follows the store's missing-bucket rule: a bucket
// missing on the path is an absent value (InternalErrors::ErrNotFound for reads and writes), except for
// listings, which callers start from an empty list.
//
// Thread safety: as the transaction they are given.
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include "libs/platform/errors/error.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/kv/txn.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/records.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"

namespace BoltDB {

// `value` when `result` succeeded, else its error.
template <class T>
platform::Result<T> withValue(const platform::Result<void>& result, T value) {
  if (!result) return platform::Fail(result.error());
  return value;
}

// The record under `key` of the bucket at `path`, decoded into `out`.
template <class T>
platform::Result<void> readAt(platform::kv::Txn& tx, std::initializer_list<std::string_view> path, std::string_view key,
                              T& out) {
  auto stored = recordAt<T>(tx, path, key);
  if (!stored) return platform::Fail(stored.error());
  out = std::move(*stored);
  return {};
}

// Stores `record` under `key` of the bucket at `path`, replacing what is there.
template <class T>
platform::Result<void> writeAt(platform::kv::Txn& tx, std::initializer_list<std::string_view> path,
                               std::string_view key, const T& record) {
  auto bucket = bucketAt(tx, path);
  if (!bucket) return platform::Fail(InternalErrors::ErrNotFound);
  return putRecord(*bucket, key, record);
}

// The listing of the bucket at `path` into `out` (reset to an empty list first, so that a body run again
// starts afresh); a missing bucket leaves it empty.
template <class T>
platform::Result<void> listAt(platform::kv::Txn& tx, std::initializer_list<std::string_view> path,
                              platform::List<T>& out) {
  out = platform::List<T>::Empty();
  auto bucket = bucketAt(tx, path);
  if (!bucket) return {};
  return appendAll(*bucket, out);
}

// Stores each record in list order under keyOf(record); a later record with the same key replaces an
// earlier one. The first failure ends the walk (the caller's transaction then keeps nothing of it).
template <class T, class KeyOf>
platform::Result<void> putAll(platform::kv::Bucket& bucket, const platform::List<T>& records, KeyOf keyOf) {
  for (const T& record : records) {
    if (auto r = putRecord(bucket, keyOf(record), record); !r) return r;
  }
  return {};
}

// putAll into the bucket at `path`; ErrNotFound when it is missing.
template <class T, class KeyOf>
platform::Result<void> putAllAt(platform::kv::Txn& tx, std::initializer_list<std::string_view> path,
                                const platform::List<T>& records, KeyOf keyOf) {
  auto bucket = bucketAt(tx, path);
  if (!bucket) return platform::Fail(InternalErrors::ErrNotFound);
  return putAll(*bucket, records, keyOf);
}

// The sub-bucket `name` of the catalogue set `database`, emptied: dropped with its entries and made
// again. ErrNotFound when the set is missing. Inside a write transaction, so that readers see the whole
// old content or the whole new one.
inline platform::Result<platform::kv::Bucket> replaceSubBucket(platform::kv::Txn& tx, std::string_view database,
                                                               std::string_view name) {
  auto set = tx.GetBucket(database);
  if (!set) return platform::Fail(InternalErrors::ErrNotFound);
  if (set->GetBucket(name)) {
    if (auto r = set->DeleteBucket(name); !r) return platform::Fail(r.error());
  }
  return set->CreateBucketIfNotExists(name);
}

// The usual key of a record: its object id as 24 lower-case hexadecimal digits.
template <class T>
std::string idKey(const T& record) {
  return record.Id.Hex();
}

// A JSON scalar (time, object id, integer, true/false) under `key` of the root config bucket: when
// absent, `out` keeps its value and `found` is false.
template <class T>
platform::Result<void> readConfigScalar(platform::kv::Txn& tx, std::string_view key, T& out, bool& found) {
  auto config = bucketAt(tx, {kConfig});
  auto stored = config ? config->Get(key) : std::nullopt;
  found = stored.has_value();
  if (!found) return {};
  auto value = platform::json::Decode<T>(*stored);
  if (!value) return platform::Fail(value.error());
  out = std::move(*value);
  return {};
}

template <class T>
platform::Result<void> writeConfigScalar(platform::kv::Txn& tx, std::string_view key, const T& value) {
  auto config = bucketAt(tx, {kConfig});
  if (!config) return platform::Fail(InternalErrors::ErrNotFound);
  auto encoded = platform::json::Encode(value);
  if (!encoded) return platform::Fail(encoded.error());
  return config->Put(key, *encoded);
}

}  // namespace BoltDB
