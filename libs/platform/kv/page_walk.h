// The pages a store file's header uses, walked with plain reads before the engine maps the file.
//
// A file may end short of its header's last page and still hold every page the store uses: a commit
// counts pages it took and gave back without writing them, and a stop between that commit and the
// extension that follows it (env.h) leaves the file that short. Only a page in use past the end makes
// the file unsafe to map (file_header.h). The walk tells the two apart.
//
// The layout relied on besides the meta page's (file_header.h) is the engine's own (64-bit build, data
// format version 1), observed in files it writes; numbers are in the host's byte order:
//   - Every page starts with a 16-byte header: uint64 its own page number, uint16 (unused), uint16 flags
//     (0x01 branch, 0x02 leaf, 0x04 overflow, 0x20 leaf of fixed-size keys without nodes), then either
//     two uint16 (the end of the node offsets, the start of the nodes) or, on an overflow page, a uint32
//     count of the pages of its run.
//   - A branch or leaf page holds (end of offsets - 16) / 2 nodes; node i starts at the uint16 offset
//     at 16 + 2 i from the page's start. A node is uint16 lo, uint16 hi, uint16 flags, uint16 key size,
//     then its key, then its data. On a branch page lo | hi << 16 | flags << 32 is the child's page.
//   - On a leaf page lo | hi << 16 is the size of the data. Node flags: 0x01 the data lives on an
//     overflow run whose first page number (uint64) is the node's data; 0x02 the data is the record of a
//     tree of its own (48 bytes, its root page number as the uint64 at byte 40; a named database, or with
//     0x04 too a set of duplicates); 0x04 alone, the duplicates live inside the node (no pages of their own).
//   - An empty tree has the root page number 2^64 - 1.
//   - The data of each of the free list's leaves is a list of free page numbers: uint64 count, then as
//     many uint64 page numbers.
// Every page up to the header's last one is a meta page, a page of a tree, or on the free list. The
// pages a commit gave back without writing them are on the free list, so free pages may lie past the
// end of the file; a page of a tree may not, and neither may a page that is neither (the header then
// counts pages nobody accounts for).
//
// Thread safety: a pure function over a file descriptor; concurrent writers of the file are the
// caller's concern.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "libs/platform/errors/error.h"
#include "libs/platform/kv/file_header.h"

namespace platform::kv {

// Walks every branch, leaf and overflow page of both trees of `header` (the free list and the main tree)
// and of every tree that their leaves hold, reading the file open as `fd` (named `path` in errors).
// Gives nothing when every one lies within the first `size` bytes and reads as the page its parent says
// it is, and every page from the end of the file to the header's last page is on the free list;
// otherwise the first fault found (a page past the end, damaged or reached twice, or pages past the end
// that are not free). A failure to read the file fails with the system's reason.
Result<std::optional<std::string>> WalkUsedPages(int fd, const std::string& path, const FileHeader& header,
                                                 std::uint64_t size);

}  // namespace platform::kv
