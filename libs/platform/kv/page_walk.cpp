/*
 * Walks every page that the free list's tree and the main tree of a store file reach, using plain
 * reads, and gives the first reason why the file cannot be used as it is. Run takes the free list
 * first, noting free pages past the end of the file, then the main tree, and last checks that the
 * pages the file lacks are exactly those. Both walks share a stack of pending pages and a map of
 * pages already taken. Steps that read have three outcomes: a failed Result for a read error, a
 * text for a fault in the file, nullopt to go on.
 */
#include "libs/platform/kv/page_walk.h"

#include <algorithm>
#include <vector>

#include "libs/platform/kv/file_read.h"

namespace platform::kv {
namespace {

// The page layout (see the header).
constexpr std::size_t kPageHeader = 16;
constexpr std::size_t kPageNumberAt = 0;
constexpr std::size_t kPageFlagsAt = 10;
constexpr std::size_t kOffsetsEndAt = 12;
constexpr std::size_t kNodesStartAt = 14;
// The same place as kOffsetsEndAt: an overflow page keeps one 32-bit run length where tree pages
// keep two 16-bit offsets.
constexpr std::size_t kRunLengthAt = 12;
constexpr std::uint16_t kBranchPage = 0x01;
constexpr std::uint16_t kLeafPage = 0x02;
constexpr std::uint16_t kOverflowPage = 0x04;
constexpr std::uint16_t kFixedKeysPage = 0x20;

constexpr std::size_t kNodeHeader = 8;
constexpr std::uint16_t kNodeOverflow = 0x01;
constexpr std::uint16_t kNodeTree = 0x02;
constexpr std::size_t kTreeRecord = 48;
constexpr std::size_t kTreeRootAt = 40;

constexpr std::uint64_t kMetaPages = 2;
constexpr std::uint64_t kNoPage = ~std::uint64_t{0};

std::string pageName(std::uint64_t page) { return "page " + std::to_string(page); }

class Walk {
 public:
  // The division drops a partial page at the end, so a page cut in the middle counts as missing:
  // 10000 bytes hold two pages of 4096. The page size must not be 0.
  Walk(int fd, const std::string& path, const FileHeader& header, std::uint64_t size)
      : fd_(fd), path_(path), header_(header), pageSize_(header.PageSize), filePages_(size / header.PageSize),
        seen_(filePages_, false), page_(header.PageSize) {}

  Result<std::optional<std::string>> Run() {
    if (filePages_ < kMetaPages) return std::string("the second header page lies past the end");
    if (header_.FreeRoot != kNoPage) pending_.push_back(header_.FreeRoot);
    // The free list first, on its own: its leaves' data are lists of pages.
    if (auto fault = walkPending(true); !fault || *fault) return fault;
    if (header_.MainRoot != kNoPage) pending_.push_back(header_.MainRoot);
    if (auto fault = walkPending(false); !fault || *fault) return fault;
    return missingPagesAreFree();
  }

 private:
  // Takes pages [first, first + count) as used: each must lie within the file, below the header's last
  // page, past the meta pages and not yet taken.
  std::optional<std::string> take(std::uint64_t first, std::uint64_t count) {
    // Written with subtractions so that a huge `first` or `count` cannot overflow a sum. With last
    // page 100 and first 98, a count of 3 passes (2 < 2 is false) and 4 does not.
    if (first < kMetaPages || count == 0 || first > header_.LastPage || header_.LastPage - first < count - 1) {
      return pageName(first) + " is no page of a tree";
    }
    if (first >= filePages_ || filePages_ - first < count) return pageName(first) + " is in use but lies past the end";
    for (std::uint64_t page = first; page < first + count; ++page) {
      if (seen_[page]) return pageName(page) + " is reached twice";
      seen_[page] = true;
    }
    return std::nullopt;
  }

  // Reads the first `count` bytes of page `page` (within the file) into `out`.
  Result<std::optional<std::string>> read(std::uint64_t page, unsigned char* out, std::size_t count) {
    auto got = ReadAt(fd_, path_, out, count, page * pageSize_);
    if (!got) return Fail(got.error());
    if (*got < count) return pageName(page) + " is in use but lies past the end";
    if (LoadAt<std::uint64_t>(out, kPageNumberAt) != page) return pageName(page) + " is damaged";
    return std::nullopt;
  }

  Result<std::optional<std::string>> walkPending(bool freeList) {
    while (!pending_.empty()) {
      const std::uint64_t page = pending_.back();
      pending_.pop_back();
      // Taking a page before reading it keeps the read within the file and lets each page be
      // entered once, so even links that form a loop end the walk.
      if (auto fault = take(page, 1)) return fault;
      if (auto fault = read(page, page_.data(), pageSize_); !fault || *fault) return fault;
      const auto flags = LoadAt<std::uint16_t>(page_.data(), kPageFlagsAt);
      if ((flags & (kBranchPage | kLeafPage)) == 0 || (flags & kOverflowPage) != 0) {
        return pageName(page) + " is damaged";
      }
      if ((flags & kFixedKeysPage) != 0) continue;  // keys only, nothing below it
      const auto offsetsEnd = LoadAt<std::uint16_t>(page_.data(), kOffsetsEndAt);
      const auto nodesStart = LoadAt<std::uint16_t>(page_.data(), kNodesStartAt);
      if (offsetsEnd < kPageHeader || offsetsEnd > nodesStart || nodesStart > pageSize_) {
        return pageName(page) + " is damaged";
      }
      // The end offset counts from the start of the page, and each entry takes two bytes: an end
      // of 26 gives (26 - 16) / 2 = 5 nodes.
      const std::size_t nodes = (offsetsEnd - kPageHeader) / 2;
      for (std::size_t i = 0; i < nodes; ++i) {
        auto fault = node(page, page_.data(), LoadAt<std::uint16_t>(page_.data(), kPageHeader + 2 * i),
                          (flags & kBranchPage) != 0, freeList);
        if (!fault || *fault) return fault;
      }
    }
    return std::nullopt;
  }

  // The node at `at` of `page` (its bytes `content`): queues the pages below it.
  Result<std::optional<std::string>> node(std::uint64_t page, const unsigned char* content, std::size_t at,
                                          bool branch, bool freeList) {
    if (at + kNodeHeader > pageSize_) return pageName(page) + " is damaged";
    const std::uint64_t low = LoadAt<std::uint16_t>(content, at);
    const std::uint64_t high = LoadAt<std::uint16_t>(content, at + 2);
    const std::uint64_t flags = LoadAt<std::uint16_t>(content, at + 4);
    const std::size_t data = at + kNodeHeader + LoadAt<std::uint16_t>(content, at + 6);
    if (branch) {
      // A branch node spreads the child's page number over three 16-bit fields, the flags field
      // among them, so this comes before any test of flags. Low 2, high 1 and flags 0 give page
      // 65538.
      pending_.push_back(low | high << 16 | flags << 32);
      return std::nullopt;
    }
    const std::size_t dataSize = low | high << 16;
    if ((flags & kNodeOverflow) != 0) {
      // The node holds only the 8-byte number of the run's first page here, while dataSize is the
      // length of the data in that run.
      if (data + sizeof(std::uint64_t) > pageSize_) return pageName(page) + " is damaged";
      return overflow(LoadAt<std::uint64_t>(content, data), dataSize, freeList);
    }
    if ((flags & kNodeTree) != 0) {
      if (data + kTreeRecord > pageSize_) return pageName(page) + " is damaged";
      const auto root = LoadAt<std::uint64_t>(content, data + kTreeRootAt);
      if (root != kNoPage) pending_.push_back(root);
      return std::nullopt;
    }
    if (freeList) {
      if (data + dataSize > pageSize_) return pageName(page) + " is damaged";
      return freePages(page, content + data, dataSize);
    }
    return std::nullopt;
  }

  // The run of overflow pages starting at `first` that holds `dataSize` bytes of a leaf's data.
  Result<std::optional<std::string>> overflow(std::uint64_t first, std::size_t dataSize, bool freeList) {
    // The run's length stands on its first page, so it can be read only when that page is in the
    // file. Otherwise take fails for the single page and supplies the reason.
    if (first < filePages_ && first >= kMetaPages) {
      unsigned char header[kPageHeader];
      if (auto fault = read(first, header, sizeof header); !fault || *fault) return fault;
      const auto flags = LoadAt<std::uint16_t>(header, kPageFlagsAt);
      // The pages needed include the header and round up: 5000 bytes in pages of 4096 take (16 +
      // 5000 + 4095) / 4096 = 2.
      const auto run = LoadAt<std::uint32_t>(header, kRunLengthAt);
      // A run may be longer than its data needs (a shorter value written over a longer one keeps it).
      if ((flags & kOverflowPage) == 0 || run < (kPageHeader + dataSize + pageSize_ - 1) / pageSize_) {
        return pageName(first) + " is damaged";
      }
      if (auto fault = take(first, run)) return fault;
    } else if (auto fault = take(first, 1)) {
      return fault;
    }
    if (!freeList) return std::nullopt;
    // The run has been taken by now, so dataSize is bounded by the file's size. Only the first
    // page has a header, so the data is one unbroken stretch.
    std::vector<unsigned char> data(dataSize);
    auto got = ReadAt(fd_, path_, data.data(), dataSize, first * pageSize_ + kPageHeader);
    if (!got) return Fail(got.error());
    if (*got < dataSize) return pageName(first) + " is in use but lies past the end";
    return freePages(first, data.data(), dataSize);
  }

  // One list of free pages (held on `page`): keeps those at or past the end of the file.
  std::optional<std::string> freePages(std::uint64_t page, const unsigned char* list, std::size_t size) {
    if (size < sizeof(std::uint64_t)) return pageName(page) + " is damaged";
    const auto count = LoadAt<std::uint64_t>(list, 0);
    // The first number is the count itself, so 32 bytes hold at most three page numbers. The size
    // test above keeps the subtraction from wrapping.
    if (count > size / sizeof(std::uint64_t) - 1) return pageName(page) + " is damaged";
    for (std::uint64_t i = 1; i <= count; ++i) {
      const auto free = LoadAt<std::uint64_t>(list, i * sizeof(std::uint64_t));
      if (free >= filePages_) freePastEnd_.push_back(free);
    }
    return std::nullopt;
  }

  // Every page from the end of the file to the header's last one must be free.
  std::optional<std::string> missingPagesAreFree() {
    if (header_.LastPage < filePages_) return std::nullopt;
    std::ranges::sort(freePastEnd_);
    const auto [end, last] = std::ranges::unique(freePastEnd_);
    freePastEnd_.erase(end, last);
    const std::uint64_t missing = header_.LastPage - filePages_ + 1;  // filePages_ >= 2: no overflow
    // The numbers are distinct and none is below filePages_, so the right count and the right
    // largest value prove there is no gap. A file of 10 pages with last page 12 needs exactly 10,
    // 11 and 12.
    if (freePastEnd_.size() == missing && freePastEnd_.back() == header_.LastPage) return std::nullopt;
    return std::to_string(missing) + " pages past the end are counted by the header, " +
           std::to_string(freePastEnd_.size()) + " of them free";
  }

  const int fd_;
  const std::string& path_;
  const FileHeader& header_;
  const std::uint64_t pageSize_;
  // Declared before seen_, because members are initialised in this order and seen_ takes its
  // length from it.
  const std::uint64_t filePages_;  // whole pages the file holds
  std::vector<bool> seen_;
  std::vector<unsigned char> page_;
  std::vector<std::uint64_t> pending_;
  std::vector<std::uint64_t> freePastEnd_;
};

}  // namespace

Result<std::optional<std::string>> WalkUsedPages(int fd, const std::string& path, const FileHeader& header,
                                                 std::uint64_t size) {
  return Walk(fd, path, header, size).Run();
}

}  // namespace platform::kv
