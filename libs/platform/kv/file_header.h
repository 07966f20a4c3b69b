// The header of a store file, read with plain reads before the engine maps the file.
//
// The engine maps the whole file and trusts its header: a page that the store uses but that lies past
// the end of a file cut short faults the process (SIGBUS) the first time it is touched, at start-up for
// a large store, at some later request for a small one. CheckFile refuses such a file before the engine
// sees it.
//
// The layout relied on is the engine's own (64-bit build, data format version 1), observed in files it
// writes; every number is in the host's byte order:
//   - The file is a sequence of pages of one size. Pages 0 and 1 are the two meta pages; a commit writes
//     its meta page over the older of the two, so the valid one with the higher transaction id is the
//     current header. Page 1 starts at the page size that page 0 records.
//   - A page starts with a 16-byte header; its uint16 flags at byte 10 have bit 0x08 set on a meta page.
//   - The meta record follows at byte 16 of the page:
//       +16  uint32  magic number 0xBEEFC0DE
//       +20  uint32  data format version, 1
//       +24  8 bytes fixed map address (unused here)
//       +32  uint64  map size
//       +40  48 bytes the free list's tree record: uint32 page size first, its root page at +80
//       +88  48 bytes the main tree's record, its root page at +128
//       +136 uint64  number of the last page in use
//       +144 uint64  id of the transaction that wrote this meta page
//   - A commit counts as in use every page it took from the end of the file, but writes only those it
//     still holds when it ends: pages it took and gave back within it (large commits and batches that
//     write and delete the same large value do) stay unwritten and go to the free list, and the file
//     may end a few pages short of (last page + 1) * page size. Env extends the file to that size after
//     every commit, but a stop in between, a power cut before the extension reached the disk or a full
//     disk leaves it short. So a short file is refused only when a page that the store uses lies past
//     its end (page_walk.h walks them); a file cut short by a copy always has some.
//
// Thread safety: pure functions over a file descriptor; concurrent writers of the file are the caller's
// concern (Env reads it under its file lock).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "libs/platform/errors/error.h"

namespace platform::kv {

// The current meta page of a store file.
struct FileHeader {
  std::uint32_t PageSize = 0;
  std::uint64_t LastPage = 0;
  std::uint64_t TxnId = 0;
  // The roots of the free list's tree and of the main tree (2^64 - 1 for an empty one).
  std::uint64_t FreeRoot = 0;
  std::uint64_t MainRoot = 0;

  // The bytes the file must hold: (LastPage + 1) * PageSize, or the largest value when that overflows.
  std::uint64_t RequiredSize() const;
};

struct FileCheck {
  std::uint64_t Size = 0;
  // None for a file of zero bytes, in which the engine starts a new store.
  std::optional<FileHeader> Header;
};

// Reads the header of the store file open as `fd` (named `path` in errors) and compares the file's size
// with it. Fails with ErrNotAStoreFile when the file is not empty and page 0 is no valid meta page, and
// with ErrFileTruncated (naming the path, the size found and the size needed) when the file is shorter
// than its current header needs and a page that the store uses lies past its end or cannot be read as
// what its tree says it is. A shorter file whose used pages all lie within it passes: Size then falls
// short of Header->RequiredSize(), and the caller extends the file before the engine writes to it.
// Page 1 missing or damaged leaves page 0 as the header. Reads only.
Result<FileCheck> CheckFile(int fd, const std::string& path);

}  // namespace platform::kv
