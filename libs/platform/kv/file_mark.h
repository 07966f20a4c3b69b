// FileMark: what a store file shows of the commits made to it, read from the file alone (its current
// header, file_header.h, and its size): the id of the last committed transaction and the file's bytes.
// Equal marks taken before and after some work mean that the work committed nothing and grew nothing; a
// write transaction that changes nothing commits nothing either. For tests and probes that show reads
// leave the file alone.
//
// Thread safety: a plain read of the file, which the store may have open; a commit that lands while the
// mark is read is seen or not, as it happens.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "libs/platform/errors/error.h"
#include "libs/platform/kv/file_header.h"

namespace platform::kv {

struct FileMark {
  std::uint64_t TxnId = 0;
  std::uint64_t Size = 0;
  bool operator==(const FileMark&) const = default;
};

inline Result<FileMark> ReadFileMark(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail("opening " + path + " to read its header failed");
  auto checked = CheckFile(fd, path);
  ::close(fd);
  if (!checked) return Fail(checked.error());
  return FileMark{checked->Header ? checked->Header->TxnId : 0, checked->Size};
}

}  // namespace platform::kv
