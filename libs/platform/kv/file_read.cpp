/*
 * Fills a buffer from a given offset of a file, repeating pread until every byte asked for is in
 * or the file ends.
 */
#include "libs/platform/kv/file_read.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform::kv {

Result<std::size_t> ReadAt(int fd, const std::string& path, unsigned char* out, std::size_t count,
                           std::uint64_t offset) {
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd, out + got, count - got, static_cast<off_t>(offset + got));
    // A signal that interrupts the read is no failure; the same range is asked for again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail("read " + path + ": " + std::generic_category().message(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

}  // namespace platform::kv
