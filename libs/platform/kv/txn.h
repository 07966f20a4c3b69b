// Txn: one transaction of the store, handed to the function given to Env::View or Env::Update.
//
// A read transaction sees the store as committed when it began, whatever writers do meanwhile. A write
// transaction is the only writer of its moment; its changes are visible to itself at once and to
// others only after it commits. The transaction's methods reach the root of the bucket tree, which
// holds buckets only.
//
// A failure of the engine inside a transaction (not a caller's misuse, see errors.h) is remembered:
// the operation that met it returns it (reads return nothing), later operations may fail too, and
// View/Update return it even when the function itself ended successfully. So an engine failure can
// never be mistaken for an absent key or a finished walk, and a write transaction that met one never
// commits.
//
// Thread safety: a transaction belongs to the thread that runs the function; it and everything taken
// from it (buckets, cursors, views) must not outlive that function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "libs/platform/errors/error.h"
#include "libs/platform/kv/bucket.h"
#include "libs/platform/kv/cursor.h"
#include "libs/platform/kv/keys.h"

struct MDB_txn;

namespace platform::kv {

class Env;

class Txn {
 public:
  Txn(const Txn&) = delete;
  Txn& operator=(const Txn&) = delete;
  ~Txn();

  bool Writable() const { return writable_; }
  // The longest key or bucket name that can be stored.
  std::size_t MaxKeySize() const { return maxKey_ - keys::kPrefixSize; }

  std::optional<Bucket> GetBucket(std::string_view name) { return root().GetBucket(name); }
  Result<Bucket> CreateBucket(std::string_view name) { return root().CreateBucket(name); }
  Result<Bucket> CreateBucketIfNotExists(std::string_view name) { return root().CreateBucketIfNotExists(name); }
  Result<void> DeleteBucket(std::string_view name) { return root().DeleteBucket(name); }
  template <class F>
  Result<void> ForEachBucket(F&& fn) {
    return root().ForEachBucket(std::forward<F>(fn));
  }

 private:
  friend class Env;
  friend class Bucket;
  friend class Cursor;

  Txn(MDB_txn* txn, unsigned dbi, bool writable, std::size_t maxKey)
      : txn_(txn), dbi_(dbi), writable_(writable), maxKey_(maxKey) {}

  Bucket root() { return Bucket(this, keys::kRootId); }

  // Engine access for buckets and cursors. `key` is the part after the bucket's prefix and must fit.
  std::optional<std::string_view> get(std::uint64_t id, keys::Kind kind, std::string_view key);
  Result<void> put(std::uint64_t id, keys::Kind kind, std::string_view key, std::string_view value);
  Result<void> del(std::uint64_t id, keys::Kind kind, std::string_view key);
  Result<std::uint64_t> nextBucketId();
  // Removes bucket `id`, its keys and every bucket below it.
  Result<void> dropTree(std::uint64_t id);
  Result<void> deletePrefix(std::uint64_t id);
  bool dropped(std::uint64_t id) const;

  // Records an engine failure (the first one wins) and returns it.
  Error fail(int rc, std::string_view what);
  Result<void> status() const;

  // Commits and releases the handle; the caller then reads mapFull_ / the returned code.
  int commit();

  MDB_txn* txn_;
  unsigned dbi_;
  bool writable_;
  std::size_t maxKey_;
  std::optional<Error> failure_;
  bool mapFull_ = false;
  std::vector<std::uint64_t> dropped_;
};

}  // namespace platform::kv
