/*
 * Maps the bucket tree onto one flat LMDB key space: each entry's key starts with a prefix built
 * from a bucket id and a kind, so a bucket's values and its child records form two separate runs.
 * A child is a record under its parent that holds the child's id. Writes go through checkWrite and
 * checkName before the transaction is touched. A failed lookup or walk is recorded in the
 * transaction, and status() tells it from a plain miss.
 */
#include "libs/platform/kv/bucket.h"

#include <lmdb.h>

#include <cstring>

#include "libs/platform/kv/errors.h"
#include "libs/platform/kv/txn.h"

namespace platform::kv {

Result<void> Bucket::status() const { return txn_->status(); }

Result<void> Bucket::checkWrite() const {
  if (!txn_->Writable()) return Fail(ErrTxNotWritable);
  if (txn_->dropped(id_)) return Fail(ErrBucketNotFound);
  return {};
}

// The caller passes the error for an empty name, so keys and bucket names share one check.
Result<void> Bucket::checkName(std::string_view name, const Error& empty) const {
  if (name.empty()) return Fail(empty);
  if (name.size() > txn_->MaxKeySize()) return Fail(ErrKeyTooLarge);
  return {};
}

std::optional<std::string_view> Bucket::Get(std::string_view key) const {
  if (id_ == keys::kRootId || key.empty() || key.size() > txn_->MaxKeySize() || txn_->dropped(id_)) {
    return std::nullopt;
  }
  return txn_->get(id_, keys::kEntry, key);
}

Result<void> Bucket::Put(std::string_view key, std::string_view value) {
  if (auto r = checkWrite(); !r) return r;
  if (auto r = checkName(key, ErrKeyRequired); !r) return r;
  // A value of 4294967295 bytes still passes; one byte more is refused.
  if (value.size() > 0xffffffffu) return Fail(ErrValueTooLarge);
  return txn_->put(id_, keys::kEntry, key, value);
}

Result<void> Bucket::Delete(std::string_view key) {
  if (auto r = checkWrite(); !r) return r;
  if (auto r = checkName(key, ErrKeyRequired); !r) return r;
  return txn_->del(id_, keys::kEntry, key);
}

std::optional<Bucket> Bucket::GetBucket(std::string_view name) const {
  if (name.empty() || name.size() > txn_->MaxKeySize() || txn_->dropped(id_)) return std::nullopt;
  auto record = txn_->get(id_, keys::kChild, name);
  if (!record) return std::nullopt;
  // GetId reads raw bytes, so the size is checked first. A wrong size looks like a missing child
  // to the caller, who must ask status() for the cause.
  if (record->size() != keys::kIdSize) {
    txn_->fail(MDB_CORRUPTED, "bucket record");
    return std::nullopt;
  }
  return Bucket(txn_, keys::GetId(record->data()));
}

Result<Bucket> Bucket::CreateBucket(std::string_view name) {
  if (auto r = checkWrite(); !r) return Fail(r.error());
  if (auto r = checkName(name, ErrBucketNameRequired); !r) return Fail(r.error());
  if (txn_->get(id_, keys::kChild, name)) return Fail(ErrBucketExists);
  // A failed read also yields no record. Going on would give the name a fresh id and could
  // overwrite the record of an existing child.
  if (auto r = status(); !r) return Fail(r.error());
  auto id = txn_->nextBucketId();
  if (!id) return Fail(id.error());
  char bytes[keys::kIdSize];
  keys::PutId(bytes, *id);
  if (auto r = txn_->put(id_, keys::kChild, name, {bytes, sizeof bytes}); !r) return Fail(r.error());
  return Bucket(txn_, *id);
}

Result<Bucket> Bucket::CreateBucketIfNotExists(std::string_view name) {
  if (auto r = checkWrite(); !r) return Fail(r.error());
  if (auto r = checkName(name, ErrBucketNameRequired); !r) return Fail(r.error());
  if (auto existing = GetBucket(name)) return *existing;
  if (auto r = status(); !r) return Fail(r.error());
  return CreateBucket(name);
}

Result<void> Bucket::DeleteBucket(std::string_view name) {
  if (auto r = checkWrite(); !r) return r;
  if (auto r = checkName(name, ErrBucketNameRequired); !r) return r;
  auto child = GetBucket(name);
  if (!child) {
    if (auto r = status(); !r) return r;
    return Fail(ErrBucketNotFound);
  }
  // The handle in child already holds the id, so the subtree can still be dropped once its record
  // is gone.
  if (auto r = txn_->del(id_, keys::kChild, name); !r) return r;
  return txn_->dropTree(child->id_);
}

void Bucket::walk(keys::Kind kind, void* context, Visit visit) const {
  if (txn_->dropped(id_)) return;
  char prefix[keys::kPrefixSize];
  keys::PutPrefix(prefix, id_, kind);
  MDB_cursor* cursor = nullptr;
  if (int rc = mdb_cursor_open(txn_->txn_, txn_->dbi_, &cursor); rc != 0) {
    txn_->fail(rc, "open cursor");
    return;
  }
  MDB_val k{sizeof prefix, prefix};
  MDB_val v;
  // Lands on the first key at or after the bare prefix, which belongs to another run when this one
  // is empty.
  int rc = mdb_cursor_get(cursor, &k, &v, MDB_SET_RANGE);
  for (; rc == 0; rc = mdb_cursor_get(cursor, &k, &v, MDB_NEXT)) {
    // The size test comes first so that memcmp stays inside the key.
    if (k.mv_size <= sizeof prefix || std::memcmp(k.mv_data, prefix, sizeof prefix) != 0) break;
    const char* key = static_cast<const char*>(k.mv_data);
    if (!visit(context, {key + sizeof prefix, k.mv_size - sizeof prefix},
               {static_cast<const char*>(v.mv_data), v.mv_size})) {
      break;
    }
  }
  mdb_cursor_close(cursor);
  // Here rc is 0 when the loop broke off at the edge of the run or at the visitor's request, and
  // MDB_NOTFOUND at the end of the database.
  if (rc != 0 && rc != MDB_NOTFOUND) txn_->fail(rc, "walk");
}

Cursor Bucket::OpenCursor() const { return Cursor(txn_, id_, keys::kEntry); }

}  // namespace platform::kv
