// Bucket: one node of the nested bucket tree, seen through one transaction.
//
// A bucket holds keys with values and child buckets with names; the two are kept apart (a key and a
// child may share a name). Keys and names are non-empty byte strings of at most Txn::MaxKeySize() bytes (502); an
// empty one gives ErrKeyRequired / ErrBucketNameRequired, a longer one ErrKeyTooLarge. Reads of such a
// key simply find nothing, since it can never have been stored.
//
// An empty bucket exists (GetBucket finds it); a deleted or never-created one does not. Deleting a
// bucket removes its keys and all its descendants; a handle to a deleted bucket then finds nothing and
// fails every write with ErrBucketNotFound.
//
// Views returned by Get and by walks point into the store's pages and stay valid until the transaction
// writes again or ends.
//
// A Bucket is a small handle (transaction pointer and bucket id), cheap to copy, valid only while its
// transaction runs. Writes in a read transaction give ErrTxNotWritable.
//
// Thread safety: a bucket belongs to the thread that runs its transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "libs/platform/errors/error.h"
#include "libs/platform/kv/cursor.h"

namespace platform::kv {

class Txn;

class Bucket {
 public:
  // The value under `key`, or nothing when the key is absent.
  std::optional<std::string_view> Get(std::string_view key) const;
  // Adds or replaces the value under `key`.
  Result<void> Put(std::string_view key, std::string_view value);
  // Removes `key`; an absent key is no error.
  Result<void> Delete(std::string_view key);

  std::optional<Bucket> GetBucket(std::string_view name) const;
  // Fails with ErrBucketExists when the child exists.
  Result<Bucket> CreateBucket(std::string_view name);
  Result<Bucket> CreateBucketIfNotExists(std::string_view name);
  // Removes the child with everything under it; ErrBucketNotFound when there is no such child.
  Result<void> DeleteBucket(std::string_view name);

  Cursor OpenCursor() const;

  // Calls fn(key, value) for every key in ascending byte order; fn returns Result<void> (an error
  // stops the walk and is returned) or void.
  template <class F>
  Result<void> ForEach(F&& fn) const {
    return visitAll<std::remove_reference_t<F>, std::string_view, std::string_view>(keys::kEntry, fn);
  }

  // Calls fn(name) for every child bucket in ascending byte order of the names; fn as for ForEach.
  template <class F>
  Result<void> ForEachBucket(F&& fn) const {
    return visitAll<std::remove_reference_t<F>, std::string_view>(keys::kChild, fn);
  }

  Txn& Tx() const { return *txn_; }

 private:
  friend class Txn;
  Bucket(Txn* txn, std::uint64_t id) : txn_(txn), id_(id) {}

  // One walk over a range: visit(context, key, value) for each entry until it returns false. The loop
  // lives beside the engine calls so that the walk runs as fast as a bare cursor loop.
  using Visit = bool (*)(void* context, std::string_view key, std::string_view value);
  void walk(keys::Kind kind, void* context, Visit visit) const;

  template <class F, class... Args>
  Result<void> visitAll(keys::Kind kind, F& fn) const {
    struct Context {
      F* fn;
      Result<void> result;
    } context{&fn, {}};
    walk(kind, &context, [](void* c, std::string_view key, std::string_view value) {
      auto* ctx = static_cast<Context*>(c);
      auto call = [&] {
        if constexpr (sizeof...(Args) == 2) return (*ctx->fn)(key, value);
        else return (*ctx->fn)(key);
      };
      if constexpr (std::is_void_v<decltype(call())>) {
        call();
        return true;
      } else {
        ctx->result = call();
        return ctx->result.has_value();
      }
    });
    if (!context.result) return context.result;
    return status();
  }

  // The transaction's engine failure, if one happened (a walk that met one stops early).
  Result<void> status() const;
  Result<void> checkWrite() const;
  Result<void> checkName(std::string_view name, const Error& empty) const;

  Txn* txn_;
  std::uint64_t id_;
};

}  // namespace platform::kv
