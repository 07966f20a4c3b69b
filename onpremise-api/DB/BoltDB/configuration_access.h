// Steps shared by the operations on installation data and on the records of a catalogue set, beside
// the record reads and listings of records.h: writing one record at a bucket path, storing a list under
// keys taken from each record, replacing a set's sub-bucket, and JSON scalars under a fixed key of
// config.
//
// Each step runs inside the caller's transaction and follows the store's missing-bucket rule: a bucket
// missing on the path is an absent value (InternalErrors::ErrNotFound).
//
// Thread safety: as the transaction they are given.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "libs/platform/errors/error.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/kv/txn.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/records.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace BoltDB {

// The next number of the counter (year, type, key), created at 1 when the year has none, and the counter
// advanced past it: NextCounterValue inside the caller's write transaction (counters.cpp).
platform::Result<std::int64_t> takeCounterValue(platform::kv::Txn& tx, const std::string& year, std::int64_t type,
                                                const std::string& key);

// Stores `record` under `key` of the bucket at `path`, replacing what is there.
template <class T>
platform::Result<void> writeAt(platform::kv::Txn& tx, std::initializer_list<std::string_view> path,
                               std::string_view key, const T& record) {
  auto bucket = bucketAt(tx, path);
  if (!bucket) return platform::Fail(InternalErrors::ErrNotFound);
  return putRecord(*bucket, key, record);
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

// A JSON scalar (time, object id, integer, true/false) under `key` of the root config bucket; nothing
// when it (or config) is absent.
template <class T>
platform::Result<std::optional<T>> configScalar(platform::kv::Txn& tx, std::string_view key) {
  auto config = bucketAt(tx, {kConfig});
  auto stored = config ? config->Get(key) : std::nullopt;
  if (!stored) return std::optional<T>();
  auto value = platform::json::Decode<T>(*stored);
  if (!value) return platform::Fail(value.error());
  return std::optional<T>(std::move(*value));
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
