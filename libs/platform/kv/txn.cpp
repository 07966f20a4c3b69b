/*
 * Keeps buckets as ranges of keys in one engine database, where each key starts with its bucket's
 * id. Reads, writes and deletes build such a key and make one engine call; dropping a bucket walks
 * its child records and then clears the range of each bucket found. Engine errors pass through one
 * recorder that keeps the first, so a read that returned nothing can be told from a failed one by
 * asking for the status afterwards.
 */
#include "libs/platform/kv/txn.h"

#include <lmdb.h>

#include <algorithm>
#include <cstring>

#include "libs/platform/kv/engine_error.h"
#include "libs/platform/kv/errors.h"

namespace platform::kv {
namespace {

// The longest engine key is 511 bytes; keys are built on the stack.
constexpr std::size_t kKeyBuffer = 1024;

// `val` points into this object's own `bytes`, so a copy would still refer to the original. The
// key's length is not checked here; callers must pass one that fits.
struct EngineKey {
  char bytes[kKeyBuffer];
  MDB_val val;
  EngineKey(std::uint64_t id, keys::Kind kind, std::string_view key) {
    keys::PutPrefix(bytes, id, kind);
    std::memcpy(bytes + keys::kPrefixSize, key.data(), key.size());
    val = {keys::kPrefixSize + key.size(), bytes};
  }
};

std::string_view view(const MDB_val& v) { return {static_cast<const char*>(v.mv_data), v.mv_size}; }

}  // namespace

Txn::~Txn() {
  if (txn_ != nullptr) mdb_txn_abort(txn_);
}

int Txn::commit() {
  MDB_txn* txn = txn_;
  txn_ = nullptr;  // the engine releases the handle whatever the outcome
  return mdb_txn_commit(txn);
}

// A full map sets its flag even when an earlier failure is already kept. Once commit() has cleared
// `txn_`, the error carries an empty path.
Error Txn::fail(int rc, std::string_view what) {
  if (rc == MDB_MAP_FULL) mapFull_ = true;
  const char* path = nullptr;
  if (txn_ != nullptr) mdb_env_get_path(mdb_txn_env(txn_), &path);
  auto err = EngineError(what, rc, path != nullptr ? path : "");
  if (!failure_) failure_ = err;
  return err;
}

Result<void> Txn::status() const {
  if (failure_) return Fail(*failure_);
  return {};
}

bool Txn::dropped(std::uint64_t id) const { return std::ranges::find(dropped_, id) != dropped_.end(); }

// The view points into the engine's memory, not a copy: it holds only until the next write in this
// transaction or its end.
std::optional<std::string_view> Txn::get(std::uint64_t id, keys::Kind kind, std::string_view key) {
  EngineKey k(id, kind, key);
  MDB_val v;
  int rc = mdb_get(txn_, dbi_, &k.val, &v);
  if (rc == MDB_NOTFOUND) return std::nullopt;
  if (rc != 0) {
    fail(rc, "get");
    return std::nullopt;
  }
  return view(v);
}

Result<void> Txn::put(std::uint64_t id, keys::Kind kind, std::string_view key, std::string_view value) {
  EngineKey k(id, kind, key);
  MDB_val v{value.size(), const_cast<char*>(value.data())};
  if (int rc = mdb_put(txn_, dbi_, &k.val, &v, 0); rc != 0) return Fail(fail(rc, "put"));
  return {};
}

// Deleting an absent key succeeds.
Result<void> Txn::del(std::uint64_t id, keys::Kind kind, std::string_view key) {
  EngineKey k(id, kind, key);
  int rc = mdb_del(txn_, dbi_, &k.val, nullptr);
  if (rc != 0 && rc != MDB_NOTFOUND) return Fail(fail(rc, "delete"));
  return {};
}

// With no counter stored, the first call returns 1 and stores 2.
Result<std::uint64_t> Txn::nextBucketId() {
  std::uint64_t next = 1;
  if (auto stored = get(keys::kRootId, keys::kMeta, keys::kNextBucketId)) {
    if (stored->size() != keys::kIdSize) return Fail(fail(MDB_CORRUPTED, "bucket counter"));
    next = keys::GetId(stored->data());
  } else if (failure_) {
    return Fail(*failure_);
  }
  char bytes[keys::kIdSize];
  keys::PutId(bytes, next + 1);
  if (auto r = put(keys::kRootId, keys::kMeta, keys::kNextBucketId, {bytes, sizeof bytes}); !r) {
    return Fail(r.error());
  }
  return next;
}

Result<void> Txn::dropTree(std::uint64_t id) {
  std::vector<std::uint64_t> pending{id};
  while (!pending.empty()) {
    std::uint64_t current = pending.back();
    pending.pop_back();
    {
      // The children are collected before deletePrefix removes the records that name them.
      Cursor children(this, current, keys::kChild);
      for (auto child = children.First(); child; child = children.Next()) {
        if (child->Value.size() != keys::kIdSize) return Fail(fail(MDB_CORRUPTED, "bucket record"));
        pending.push_back(keys::GetId(child->Value.data()));
      }
    }
    // The walk also ends early on an engine failure; deleting then would orphan the children not
    // yet seen.
    if (auto r = status(); !r) return r;
    if (auto r = deletePrefix(current); !r) return r;
    dropped_.push_back(current);
  }
  return {};
}

Result<void> Txn::deletePrefix(std::uint64_t id) {
  char prefix[keys::kIdSize];
  keys::PutId(prefix, id);
  MDB_cursor* cursor = nullptr;
  if (int rc = mdb_cursor_open(txn_, dbi_, &cursor); rc != 0) return Fail(fail(rc, "open cursor"));
  MDB_val k{sizeof prefix, prefix};
  MDB_val v;
  int rc = mdb_cursor_get(cursor, &k, &v, MDB_SET_RANGE);
  // Running off the last key gives MDB_NOTFOUND, a normal end here.
  while (rc == 0 && k.mv_size >= sizeof prefix && std::memcmp(k.mv_data, prefix, sizeof prefix) == 0) {
    if (rc = mdb_cursor_del(cursor, 0); rc != 0) break;
    // After a delete the cursor already stands on the following key; NEXT reads it without moving.
    rc = mdb_cursor_get(cursor, &k, &v, MDB_NEXT);
  }
  mdb_cursor_close(cursor);
  if (rc != 0 && rc != MDB_NOTFOUND) return Fail(fail(rc, "drop bucket"));
  return {};
}

}  // namespace platform::kv
