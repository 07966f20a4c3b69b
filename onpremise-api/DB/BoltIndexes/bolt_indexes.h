// Grouped secondary indexes under the root bucket "indexes": an index is a sub-bucket of "indexes",
// each group a sub-bucket of the index named by the value it groups by, each entry a key with a raw
// value (usually the key of the indexed record). The table index "open_tabs_by_table_id_index" (table
// id -> bill UUID -> bill UUID) is the one user.
//
// The functions work inside the caller's transaction (a write transaction for the changing ones), open
// no span and report nothing: the calling store operation reports what they return, and a failure rolls
// its transaction back. Every failure is one of the four errors below.
//
// Thread safety: as the transaction they are given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "libs/platform/errors/error.h"
#include "libs/platform/kv/txn.h"

namespace BoltIndexes {

inline constexpr std::string_view kIndexesBucket = "indexes";

inline const platform::Error ErrBucketNotFound = platform::Error::New("bucket not found");
inline const platform::Error ErrBucketNotCreated = platform::Error::New("bucket not created");
inline const platform::Error ErrCreateIndex = platform::Error::New("error creating index");
inline const platform::Error ErrDeletingIndex = platform::Error::New("error deleting index");

// Adds or replaces one entry, creating the group when missing. "indexes" or the index missing:
// ErrBucketNotFound.
platform::Result<void> CreateIndexWithSubBucket(platform::kv::Txn& tx, std::string_view index, std::string_view group,
                                                std::string_view key, std::string_view value);
// Removes one entry; a missing group or key changes nothing.
platform::Result<void> DeleteIndexWithSubBucket(platform::kv::Txn& tx, std::string_view index, std::string_view group,
                                                std::string_view key);
// Removes one group with its entries; a missing index is success, a missing group ErrBucketNotCreated.
platform::Result<void> DeleteIndexSubBucket(platform::kv::Txn& tx, std::string_view index, std::string_view group);
// Empties an index (drops and recreates it); a missing index stays missing and is success.
platform::Result<void> DeleteAllIndexes(platform::kv::Txn& tx, std::string_view index);
// The values of one group in ascending key order; a missing index or group gives an empty list.
platform::Result<std::vector<std::string>> GetIndexesWithSubBucket(platform::kv::Txn& tx, std::string_view index,
                                                                   std::string_view group);

}  // namespace BoltIndexes
