// Steps of the catalogue writers and readers of products, prices, payment types and the other reference
// lists of a catalogue set, on top of configuration_access.h: records keyed by their object id.
//
// Thread safety: as the transaction they are given.
#pragma once

#include <string_view>

#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/values.h"
#include "libs/platform/kv/txn.h"
#include "onpremise-api/DB/BoltDB/configuration_access.h"

namespace BoltDB {

// The store key of an object id (24 lower-case hexadecimal digits), made without allocating: the price
// resolution builds two of them for every item it looks at.
class IdKey {
 public:
  explicit IdKey(const platform::ObjectId& id) { id.HexTo(digits_); }
  operator std::string_view() const { return {digits_, sizeof digits_}; }

 private:
  char digits_[2 * platform::ObjectId::kSize];
};

// Stores the records that keep(record) accepts into the sub-bucket `name` of set `database`, in list
// order, each under its id; ErrNotFound when the set or bucket is missing. Nothing already stored is
// deleted. REQUIRES: a write transaction, which keeps nothing of a failed call.
template <class T, class Keep>
platform::Result<void> storeById(platform::kv::Txn& tx, std::string_view database, std::string_view name,
                                 const platform::List<T>& records, Keep keep) {
  auto bucket = bucketAt(tx, {database, name});
  if (!bucket) return platform::Fail(InternalErrors::ErrNotFound);
  for (const T& record : records) {
    if (!keep(record)) continue;
    if (auto r = putRecord(*bucket, IdKey(record.Id), record); !r) return r;
  }
  return {};
}
template <class T>
platform::Result<void> storeById(platform::kv::Txn& tx, std::string_view database, std::string_view name,
                                 const platform::List<T>& records) {
  return storeById(tx, database, name, records, [](const T&) { return true; });
}

}  // namespace BoltDB
