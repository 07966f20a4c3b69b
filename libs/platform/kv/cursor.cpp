#include "libs/platform/kv/cursor.h"

#include <lmdb.h>

#include <cstring>
#include <utility>

#include "libs/platform/kv/txn.h"

namespace platform::kv {

Cursor::Cursor(Txn* txn, std::uint64_t bucketId, keys::Kind kind) : txn_(txn) {
  keys::PutPrefix(prefix_, bucketId, kind);
  if (txn->dropped(bucketId)) return;
  if (int rc = mdb_cursor_open(txn->txn_, txn->dbi_, &cursor_); rc != 0) {
    cursor_ = nullptr;
    txn->fail(rc, "open cursor");
  }
}

Cursor::Cursor(Cursor&& other) noexcept
    : txn_(other.txn_), cursor_(std::exchange(other.cursor_, nullptr)), placed_(other.placed_) {
  std::memcpy(prefix_, other.prefix_, sizeof prefix_);
}

Cursor& Cursor::operator=(Cursor&& other) noexcept {
  if (this != &other) {
    close();
    txn_ = other.txn_;
    cursor_ = std::exchange(other.cursor_, nullptr);
    placed_ = other.placed_;
    std::memcpy(prefix_, other.prefix_, sizeof prefix_);
  }
  return *this;
}

Cursor::~Cursor() { close(); }

void Cursor::close() {
  if (cursor_ != nullptr) mdb_cursor_close(cursor_);
  cursor_ = nullptr;
}

std::optional<Cursor::Entry> Cursor::First() { return move(MDB_SET_RANGE, {}); }

std::optional<Cursor::Entry> Cursor::Last() {
  // The bucket's range ends where the next kind of the same bucket would begin.
  char end[keys::kPrefixSize];
  std::memcpy(end, prefix_, sizeof end);
  end[keys::kIdSize] = static_cast<char>(prefix_[keys::kIdSize] + 1);
  return move(MDB_LAST, {end, sizeof end});
}

std::optional<Cursor::Entry> Cursor::Seek(std::string_view key) {
  std::size_t max = txn_->MaxKeySize();
  if (key.size() <= max) return move(MDB_SET_RANGE, key);
  // No stored key is this long: the first key after it is the first one after its longest storable
  // beginning, that beginning itself excepted.
  auto entry = move(MDB_SET_RANGE, key.substr(0, max));
  if (entry && entry->Key == key.substr(0, max)) return Next();
  return entry;
}

std::optional<Cursor::Entry> Cursor::Next() { return placed_ ? move(MDB_NEXT, {}) : std::nullopt; }

std::optional<Cursor::Entry> Cursor::Prev() { return placed_ ? move(MDB_PREV, {}) : std::nullopt; }

std::optional<Cursor::Entry> Cursor::move(int op, std::string_view target) {
  placed_ = false;
  if (cursor_ == nullptr) return std::nullopt;
  char bytes[1024];
  MDB_val k{};
  MDB_val v{};
  int rc;
  if (op == MDB_SET_RANGE) {
    std::memcpy(bytes, prefix_, sizeof prefix_);
    // First() seeks with an empty target whose data may be null, which memcpy must not see.
    if (!target.empty()) std::memcpy(bytes + sizeof prefix_, target.data(), target.size());
    k = {sizeof prefix_ + target.size(), bytes};
    rc = mdb_cursor_get(cursor_, &k, &v, MDB_SET_RANGE);
  } else if (op == MDB_LAST) {
    // Stand on the first key past the range, then step back; past the end of the file, the last key.
    k = {target.size(), const_cast<char*>(target.data())};
    rc = mdb_cursor_get(cursor_, &k, &v, MDB_SET_RANGE);
    if (rc == 0) {
      rc = mdb_cursor_get(cursor_, &k, &v, MDB_PREV);
    } else if (rc == MDB_NOTFOUND) {
      rc = mdb_cursor_get(cursor_, &k, &v, MDB_LAST);
    }
  } else {
    rc = mdb_cursor_get(cursor_, &k, &v, static_cast<MDB_cursor_op>(op));
  }
  if (rc != 0) {
    if (rc != MDB_NOTFOUND) txn_->fail(rc, "cursor");
    return std::nullopt;
  }
  if (k.mv_size <= sizeof prefix_ || std::memcmp(k.mv_data, prefix_, sizeof prefix_) != 0) return std::nullopt;
  placed_ = true;
  const char* key = static_cast<const char*>(k.mv_data);
  return Entry{{key + sizeof prefix_, k.mv_size - sizeof prefix_}, {static_cast<const char*>(v.mv_data), v.mv_size}};
}

}  // namespace platform::kv
