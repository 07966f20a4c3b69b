/*
 * Decides from a file's first bytes and its size whether it can be opened as a store. CheckFile
 * reads the two header pages, takes the newer valid one and compares the size it calls for with
 * the real one. Only a file that is too short has its used pages walked, since missing pages
 * matter only if they are in use.
 */
#include "libs/platform/kv/file_header.h"

#include <sys/stat.h>

#include <cerrno>
#include <limits>
#include <system_error>

#include "libs/platform/kv/errors.h"
#include "libs/platform/kv/file_read.h"
#include "libs/platform/kv/page_walk.h"

namespace platform::kv {
namespace {

// Offsets within a meta page (see the header's layout).
constexpr std::size_t kFlagsAt = 10;
constexpr std::size_t kMagicAt = 16;
constexpr std::size_t kVersionAt = 20;
constexpr std::size_t kPageSizeAt = 40;
constexpr std::size_t kFreeRootAt = 80;
constexpr std::size_t kMainRootAt = 128;
constexpr std::size_t kLastPageAt = 136;
constexpr std::size_t kTxnIdAt = 144;
constexpr std::size_t kMetaEnd = 152;

constexpr std::uint16_t kMetaPageFlag = 0x08;
constexpr std::uint32_t kMagic = 0xBEEFC0DE;
constexpr std::uint32_t kVersion = 1;
// The engine's page size follows the system's, within these bounds; anything else is not its header.
constexpr std::uint32_t kMinPageSize = 256;
constexpr std::uint32_t kMaxPageSize = 65536;

// The meta page at `offset`, or nothing when the file ends before its record or it is no valid one.
Result<std::optional<FileHeader>> readMeta(int fd, const std::string& path, std::uint64_t offset) {
  unsigned char page[kMetaEnd];
  auto got = ReadAt(fd, path, page, sizeof page, offset);
  if (!got) return Fail(got.error());
  // A file that ends inside the record is no read error; the caller sees it as having no header
  // there.
  if (*got < sizeof page) return std::optional<FileHeader>();
  const auto pageSize = LoadAt<std::uint32_t>(page, kPageSizeAt);
  // A page of 'j' bytes has the flag bit set (0x6A6A & 0x08) but fails on the magic number. The
  // last test accepts powers of two only.
  const bool valid = (LoadAt<std::uint16_t>(page, kFlagsAt) & kMetaPageFlag) != 0 &&
                     LoadAt<std::uint32_t>(page, kMagicAt) == kMagic &&
                     LoadAt<std::uint32_t>(page, kVersionAt) == kVersion && pageSize >= kMinPageSize &&
                     pageSize <= kMaxPageSize && (pageSize & (pageSize - 1)) == 0;
  if (!valid) return std::optional<FileHeader>();
  return FileHeader{pageSize, LoadAt<std::uint64_t>(page, kLastPageAt), LoadAt<std::uint64_t>(page, kTxnIdAt),
                    LoadAt<std::uint64_t>(page, kFreeRootAt), LoadAt<std::uint64_t>(page, kMainRootAt)};
}

}  // namespace

std::uint64_t FileHeader::RequiredSize() const {
  std::uint64_t size = 0;
  // Pages count from 0, so LastPage 9 with pages of 4096 bytes needs 40960. The first test stops
  // LastPage + 1 from wrapping to 0; an overflow gives the largest value, which no real file
  // reaches.
  if (LastPage == std::numeric_limits<std::uint64_t>::max() || __builtin_mul_overflow(LastPage + 1, PageSize, &size)) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return size;
}

Result<FileCheck> CheckFile(int fd, const std::string& path) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return Fail("stat " + path + ": " + std::generic_category().message(errno));
  FileCheck check;
  check.Size = static_cast<std::uint64_t>(st.st_size);
  // An empty file is no error: Header stays unset.
  if (check.Size == 0) return check;

  auto first = readMeta(fd, path, 0);
  if (!first) return Fail(first.error());
  if (!*first) return Fail(Error::Wrap(ErrNotAStoreFile, path + " has no valid header page"));
  auto second = readMeta(fd, path, (*first)->PageSize);
  if (!second) return Fail(second.error());
  // On equal ids, or without a valid second page, the first is used.
  check.Header = *second && (*second)->TxnId > (*first)->TxnId ? **second : **first;

  const std::uint64_t required = check.Header->RequiredSize();
  if (check.Size < required) {
    auto fault = WalkUsedPages(fd, path, *check.Header, check.Size);
    if (!fault) return Fail(fault.error());
    // No fault means that every used page lies within the file, so it passes although it is short;
    // Size and Header let the caller see that.
    if (!*fault) return check;
    return Fail(Error::Wrap(ErrFileTruncated, path + " holds " + std::to_string(check.Size) +
                                                  " bytes but its header needs at least " + std::to_string(required)));
  }
  return check;
}

}  // namespace platform::kv
