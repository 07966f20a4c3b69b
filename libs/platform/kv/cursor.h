// Cursor: ordered movement over the keys of one bucket.
//
// Keys come in ascending byte order. Every move returns the entry it lands on, or nothing when it
// leaves the bucket: First/Last on an empty bucket, Seek past the last key, Next after the last key,
// Prev before the first. Once a move has returned nothing, Next and Prev keep returning nothing until
// First, Last or Seek places the cursor again. A cursor never shows keys of another bucket or the
// bucket's child buckets (see Bucket::ForEachBucket for those).
//
// The views of an entry point into the store's pages: they stay valid until the transaction writes
// again or ends. Copy what must live longer.
//
// REQUIRES: the cursor does not outlive its transaction, and the bucket is not written while the cursor
// is in use (collect keys first, then write).
//
// Thread safety: a cursor belongs to the thread that runs its transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "libs/platform/kv/keys.h"

struct MDB_cursor;

namespace platform::kv {

class Txn;

class Cursor {
 public:
  struct Entry {
    std::string_view Key;
    std::string_view Value;
  };

  Cursor(Cursor&& other) noexcept;
  Cursor& operator=(Cursor&& other) noexcept;
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  ~Cursor();

  std::optional<Entry> First();
  std::optional<Entry> Last();
  // The first key equal to or after `key`.
  std::optional<Entry> Seek(std::string_view key);
  std::optional<Entry> Next();
  std::optional<Entry> Prev();

 private:
  friend class Bucket;
  friend class Txn;
  Cursor(Txn* txn, std::uint64_t bucketId, keys::Kind kind);

  void close();
  // Moves with the engine's operation `op` (seeking to `target` for range seeks) and keeps the cursor
  // inside the bucket's range.
  std::optional<Entry> move(int op, std::string_view target);

  Txn* txn_ = nullptr;
  MDB_cursor* cursor_ = nullptr;
  char prefix_[keys::kPrefixSize] = {};
  bool placed_ = false;
};

}  // namespace platform::kv
