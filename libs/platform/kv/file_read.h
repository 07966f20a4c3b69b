// Plain reads of a store file, for the checks made before the engine maps it (file_header.h,
// page_walk.h).
//
// Thread safety: pure functions over a file descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "libs/platform/errors/error.h"

namespace platform::kv {

// Reads up to `count` bytes at `offset` into `out`; gives how many it read (fewer only at the end of the
// file). Fails naming `path` and the system's reason.
Result<std::size_t> ReadAt(int fd, const std::string& path, unsigned char* out, std::size_t count,
                           std::uint64_t offset);

// The value of type T stored at `offset` of `bytes`, in the host's byte order.
template <class T>
T LoadAt(const unsigned char* bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

}  // namespace platform::kv
