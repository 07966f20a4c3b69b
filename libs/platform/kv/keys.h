// The layout of the bucket tree in the engine's single flat key space.
//
// Every bucket has a numeric id (the root is 0; others come from a counter kept under the root and are
// never reused). Everything a bucket holds lives under keys that begin with its id as 8 big-endian
// bytes followed by one kind byte:
//
//   <id><kChild><name>   -> the child bucket's id (8 big-endian bytes)
//   <id><kEntry><key>    -> the value of a key of the bucket
//   <0><kMeta><name>     -> bookkeeping of the layer (only under the root)
//
// So a bucket's keys are one contiguous range in the byte order of the keys themselves, its children
// another, a walk is one cursor range and a drop deletes the prefix <id>. A key or name of any bytes
// only ever extends its own prefix, so no text from outside can land in another bucket.
//
// Thread safety: pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::kv::keys {

enum Kind : std::uint8_t { kMeta = 0, kChild = 1, kEntry = 2 };

inline constexpr std::uint64_t kRootId = 0;
inline constexpr std::size_t kIdSize = 8;
inline constexpr std::size_t kPrefixSize = kIdSize + 1;
// The name of the id counter under the root's bookkeeping prefix.
inline constexpr std::string_view kNextBucketId = "next_bucket_id";

inline void PutId(char* dst, std::uint64_t id) {
  for (int i = 7; i >= 0; --i) {
    dst[i] = static_cast<char>(id & 0xff);
    id >>= 8;
  }
}

inline std::uint64_t GetId(const char* src) {
  std::uint64_t id = 0;
  for (int i = 0; i < 8; ++i) id = (id << 8) | static_cast<unsigned char>(src[i]);
  return id;
}

inline void PutPrefix(char* dst, std::uint64_t id, Kind kind) {
  PutId(dst, id);
  dst[kIdSize] = static_cast<char>(kind);
}

}  // namespace platform::kv::keys
