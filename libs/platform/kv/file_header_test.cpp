/*
 * Exercises the check of a store file's header and size, through CheckFile and Env::Open, on files
 * that the tests cut, patch or leave short after a commit. Fill, WriteStore and Churn build the
 * stores, and Check reads a header through a descriptor of its own, so it also works while an Env
 * has the file open. Two tests rely on CommitUntilShort, whose callback runs while the file is
 * still shorter than its header counts: one copies the file at that moment, the other sets a size
 * limit. Notices collects the messages Env gives, which are compared with sizes read from the
 * file.
 */
#include "libs/platform/kv/file_header.h"

#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "libs/platform/kv/env.h"
#include "libs/platform/kv/errors.h"
#include "libs/platform/kv/file_size_limit.h"
#include "libs/platform/kv/short_commit.h"
#include "libs/platform/kv/temp_dir.h"

namespace platform::kv {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Writes `count` values of `size` bytes into bucket "b", one commit.
void Fill(Env& env, int count, std::size_t size) {
  const std::string value(size, 'v');
  auto r = env.Update([&](Txn& txn) -> Result<void> {
    auto b = txn.CreateBucketIfNotExists("b");
    if (!b) return Fail(b.error());
    // Keys are the decimal numbers from 0, so a later Fill overwrites the records of an earlier
    // one before it adds new ones.
    for (int i = 0; i < count; ++i) {
      std::string key = std::to_string(i);
      if (auto put = b->Put(key, value); !put) return put;
    }
    return {};
  });
  // A fatal assertion returns from this helper only; the calling test is marked as failed but goes
  // on.
  ASSERT_TRUE(r) << r.error().Message();
}

// A store of several megabytes, written by this layer in several commits and closed.
void WriteStore(const std::string& path) {
  auto env = Env::Open(path);
  ASSERT_TRUE(env) << env.error().Message();
  // The commits write 200, 400, 600 and 800 records over the same first keys, so 800 remain, with
  // 2.4 million bytes of values.
  for (int commit = 0; commit < 4; ++commit) Fill(**env, 200 * (commit + 1), 3000);
}

Result<FileCheck> Check(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // An ASSERT needs a function that returns void, so the helpers that return a value use EXPECT
  // and carry on after a failure.
  EXPECT_GE(fd, 0) << path;
  auto check = CheckFile(fd, path);
  ::close(fd);
  return check;
}

std::uint64_t SizeOf(const std::string& path) { return fs::file_size(path); }

using Records = std::map<std::string, std::string>;

// Every record of bucket "b".
Records RecordsOf(Env& env) {
  Records out;
  auto r = env.View([&](Txn& txn) -> Result<void> {
    auto b = txn.GetBucket("b");
    // A store without the bucket gives an empty map, not a failure. The records are copied into
    // strings so that the map does not depend on the transaction.
    if (!b) return {};
    return b->ForEach([&](std::string_view k, std::string_view v) { out[std::string(k)] = std::string(v); });
  });
  EXPECT_TRUE(r) << r.error().Message();
  return out;
}

// Commits until one leaves the file short (short_commit.h); gives the records the store then holds.
Records CommitUntilShort(Env& env, const std::function<void()>& inWindow) {
  // The qualified name reaches the function of short_commit.h: lookup finds names declared
  // directly in platform::kv before those of the unnamed namespace within it, so this is no call
  // to itself.
  auto left = platform::kv::CommitUntilShort(env, "b", inWindow);
  EXPECT_TRUE(left) << left.error().Message();
  return RecordsOf(env);
}

// A few ordinary commits, so that later ones take pages from the free list.
void Churn(Env& env) {
  for (int commit = 0; commit < 3; ++commit) Fill(env, 50, 300);
}

// Collects what Env tells through Options::Notice.
struct Notices {
  std::vector<std::string> told;
  Options Collect() {
    // The callback holds a pointer to this object, so a Notices must stay in place and outlive the
    // Env that was opened with its options.
    return Options{.Notice = [this](const Error& notice) { told.push_back(notice.Message()); }};
  }
};

TEST(FileHeader, HeaderOfAStoreAccountsForEveryByteItWrote) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  WriteStore(path);
  auto check = Check(path);
  ASSERT_TRUE(check) << check.error().Message();
  ASSERT_TRUE(check->Header);
  EXPECT_EQ(check->Header->PageSize, static_cast<std::uint32_t>(::sysconf(_SC_PAGESIZE)));
  // WriteStore alone makes four commits, hence an id above 3; the test does not fix the exact
  // number.
  EXPECT_GT(check->Header->TxnId, 3u);
  // The engine writes every page it counts, so a sound file is exactly as long as its header needs.
  EXPECT_EQ(check->Size, SizeOf(path));
  EXPECT_EQ(check->Header->RequiredSize(), check->Size);
}

TEST(FileHeader, OpenRefusesAFileShorterThanItsHeaderOrNoStoreAtAll) {
  TempDir dir;
  const std::string original = dir.File("original.db");
  WriteStore(original);
  const std::uint64_t full = SizeOf(original);
  const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  ASSERT_GT(full, 1000 * page);

  // Each cut reaches the check differently. One page still holds the whole first header, so the
  // file counts as a truncated store. 100 bytes end before the header's transaction id, which
  // takes bytes 144 to 151, so no valid header is left.
  struct Case {
    std::string name;
    std::uint64_t keep;  // bytes of the original kept
    const Error* want;
  } cases[] = {
      {"half", full / 2, &ErrFileTruncated},
      {"all but the last page", full - page, &ErrFileTruncated},
      {"one page", page, &ErrFileTruncated},
      {"part of the first header", 100, &ErrNotAStoreFile},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("cut.db");
    // Every case starts again from the whole original, so one cut does not add to another.
    fs::copy_file(original, path, fs::copy_options::overwrite_existing);
    fs::resize_file(path, c.keep);
    auto env = Env::Open(path);
    ASSERT_FALSE(env) << c.name;
    EXPECT_TRUE(env.error().Is(*c.want)) << c.name << ": " << env.error().Message();
    EXPECT_THAT(env.error().Message(), HasSubstr(path)) << c.name;
    // `want` points at one of the two error objects, so comparing addresses tells which cases must
    // also name both sizes.
    if (c.want == &ErrFileTruncated) {
      EXPECT_THAT(env.error().Message(), HasSubstr(" holds " + std::to_string(c.keep) + " bytes but its header needs at least " +
                                                   std::to_string(full)))
          << c.name;
    }
    EXPECT_EQ(SizeOf(path), c.keep) << c.name << ": a refused file stays as it was";
  }

  {
    // The inner block closes the stream, so the bytes are in the file before Open reads it. Four
    // pages of 'j' are long enough for both headers, but the magic number reads as 0x6A6A6A6A.
    std::ofstream junk(dir.File("junk.db"), std::ios::binary);
    junk << std::string(4 * page, 'j');
  }
  auto junk = Env::Open(dir.File("junk.db"));
  ASSERT_FALSE(junk);
  EXPECT_TRUE(junk.error().Is(ErrNotAStoreFile)) << junk.error().Message();
}

TEST(FileHeader, AHeaderCountingMorePagesThanAFileCanHoldIsRefused) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  WriteStore(path);
  const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  // Both numbers overflow the size calculation. With 4096-byte pages, plain 64-bit arithmetic
  // would make (2^64 - 1 + 1) * 4096 into 0 and (2^60 + 1) * 4096 into 4096, and the file would
  // seem long enough.
  for (std::uint64_t lastPage : {std::numeric_limits<std::uint64_t>::max(), std::uint64_t{1} << 60}) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // Both headers get the number, so it counts whichever of them is current.
    for (std::uint64_t meta : {std::uint64_t{0}, page}) {
      file.seekp(static_cast<std::streamoff>(meta + 136));
      file.write(reinterpret_cast<const char*>(&lastPage), sizeof lastPage);
    }
    file.close();
    auto env = Env::Open(path);
    ASSERT_FALSE(env) << lastPage;
    EXPECT_TRUE(env.error().Is(ErrFileTruncated)) << env.error().Message();
  }
}

TEST(FileHeader, TheNewerOfTheTwoHeadersDecides) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  std::uint64_t older = 0;
  {
    auto env = Env::Open(path);
    ASSERT_TRUE(env);
    Fill(**env, 10, 100);
    // Taken between the two commits, this is the size that satisfies the header which the next
    // commit makes the older one.
    older = Check(path)->Header->RequiredSize();
    Fill(**env, 500, 3000);  // written over the other meta page
  }
  const std::uint64_t newer = SizeOf(path);
  ASSERT_GT(newer, older);
  // The file now has exactly the length the older header asks for. Judging by that header would
  // accept it, so the refusal, and the newer size in its message, show which header was used.
  fs::resize_file(path, older);
  auto env = Env::Open(path);
  ASSERT_FALSE(env);
  EXPECT_THAT(env.error().Message(), HasSubstr("needs at least " + std::to_string(newer)));
}

TEST(FileHeader, AFileLeftShortRightAfterACommitOpensWholeUnlessAPageInUseIsMissing) {
  TempDir dir;
  const std::string original = dir.File("original.db");
  const std::string copy = dir.File("left.db");
  Records records;
  {
    auto env = Env::Open(original);
    ASSERT_TRUE(env) << env.error().Message();
    Churn(**env);
    // The copy has to be made inside the callback, because Env extends the original after the
    // commit. The records are read from the original afterwards and serve as the expected content
    // of the copy.
    records = CommitUntilShort(**env, [&] { fs::copy_file(original, copy); });
  }
  auto left = Check(copy);
  ASSERT_TRUE(left) << left.error().Message();
  const std::uint64_t size = left->Size;
  const std::uint64_t required = left->Header->RequiredSize();
  const std::uint64_t page = left->Header->PageSize;
  // Without this the cases below would prove nothing: the copy must pass Check and still be
  // shorter than its header counts.
  ASSERT_LT(size, required);

  // The current header page of a file: page 0 or page 1, whichever the newer commit wrote.
  auto currentMeta = [&](const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::uint64_t txn[2] = {0, 0};
    for (std::uint64_t meta : {0, 1}) {
      file.seekg(static_cast<std::streamoff>(meta * page + 144));
      file.read(reinterpret_cast<char*>(&txn[meta]), sizeof txn[meta]);
    }
    // The result is a byte offset, 0 or one page size, to which the caller adds the offset of the
    // field it patches.
    return txn[1] > txn[0] ? page : 0;
  };
  struct Case {
    std::string name;
    // Applied to a fresh copy of the short file. A cut to MainRoot * page bytes keeps pages 0 to
    // MainRoot - 1, so the root is the first page lost; the same goes for FreeRoot.
    std::function<void(const std::string& path)> change;
    bool opens;
  } cases[] = {
      {"as the commit left it", [](const std::string&) {}, true},
      {"cut before the main tree's root",
       [&](const std::string& path) { fs::resize_file(path, left->Header->MainRoot * page); }, false},
      {"cut before the free list's root",
       [&](const std::string& path) { fs::resize_file(path, left->Header->FreeRoot * page); }, false},
      {"with a header that counts pages nobody frees",
       [&](const std::string& path) {
         // The two added pages are on no free list, so the walk finds missing pages that are not
         // accounted for. If the last page was 900, the header now claims 902, and the size it
         // needs grows by two pages.
         const std::uint64_t lastPage = left->Header->LastPage + 2;
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(static_cast<std::streamoff>(currentMeta(path) + 136));
         file.write(reinterpret_cast<const char*>(&lastPage), sizeof lastPage);
       },
       false},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("case.db");
    fs::copy_file(copy, path, fs::copy_options::overwrite_existing);
    c.change(path);
    const std::uint64_t before = SizeOf(path);
    // A refused file gives no header to ask, so `required` stands in; the value is used only for
    // the case that opens.
    const std::uint64_t needs = Check(path) ? Check(path)->Header->RequiredSize() : required;
    Notices notices;
    auto env = Env::Open(path, notices.Collect());
    if (!c.opens) {
      ASSERT_FALSE(env) << c.name;
      EXPECT_TRUE(env.error().Is(ErrFileTruncated)) << c.name << ": " << env.error().Message();
      // The name's prefix selects the one refused case with a patched header, whose needed size is
      // two pages larger. A new case whose name starts with "with" would get the same expectation.
      EXPECT_EQ(env.error().Message(), path + " holds " + std::to_string(before) +
                                           " bytes but its header needs at least " +
                                           std::to_string(c.name.starts_with("with") ? required + 2 * page : required) +
                                           ": store file truncated")
          << c.name;
      EXPECT_EQ(SizeOf(path), before) << c.name << ": a refused file stays as it was";
      EXPECT_TRUE(notices.told.empty()) << c.name;
      continue;
    }
    ASSERT_TRUE(env) << c.name << ": " << env.error().Message();
    EXPECT_EQ(notices.told, std::vector<std::string>{"store file " + path + " held " + std::to_string(size) +
                                                     " bytes, short of the " + std::to_string(needs) +
                                                     " its header counts, with every page in use within them: "
                                                     "extended to " +
                                                     std::to_string(needs) + " bytes"})
        << c.name;
    EXPECT_EQ(SizeOf(path), required) << c.name;
    EXPECT_EQ(RecordsOf(**env), records) << c.name;
    // A commit after the extension shows that the store can be written. The Env is then destroyed
    // before the same file is opened a second time.
    Fill(**env, 10, 100);
    env->reset();
    Notices again;
    ASSERT_TRUE(Env::Open(path, again.Collect())) << c.name;
    EXPECT_TRUE(again.told.empty()) << c.name << ": said once";
  }
}

TEST(FileHeader, AFileThatCannotBeExtendedAfterACommitIsToldOfOnceAndOpensAgain) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  // Declared before `env`, so it is destroyed after it and the callback stays valid until the
  // store is closed.
  Notices notices;
  auto env = Env::Open(path, notices.Collect());
  ASSERT_TRUE(env) << env.error().Message();
  const std::string failed = "store file " + path + ": extending it to ";
  std::uint64_t shortSize = 0;
  std::uint64_t required = 0;
  Records records;
  {
    // A full disk: the commit's own pages fit where the file already has room, the extension does not.
    std::optional<FileSizeLimit> full;
    Churn(**env);
    // The limit is set to the file's size at the moment the commit has left it short, so the
    // extension that follows must fail. The optional lets the callback start the limit midway and
    // keeps it in force until the block ends.
    records = CommitUntilShort(**env, [&] { full.emplace(SizeOf(path)); });
    ASSERT_TRUE(full);
    shortSize = SizeOf(path);
    required = Check(path)->Header->RequiredSize();
    ASSERT_LT(shortSize, required);
    ASSERT_EQ(notices.told.size(), 1u);
    EXPECT_EQ(notices.told[0], failed + std::to_string(required) +
                                   " bytes after a commit failed: File too large (the commit stands; the next "
                                   "commits try again)");
    // Later commits while the disk stays full succeed, and the failure is not told again.
    records = CommitUntilShort(**env, [] {});
    EXPECT_EQ(notices.told.size(), 1u);
    shortSize = SizeOf(path);
    required = Check(path)->Header->RequiredSize();
    ASSERT_LT(shortSize, required);
  }
  // Space again: the next commit extends the file.
  Fill(**env, 5, 100);
  records = RecordsOf(**env);
  EXPECT_EQ(SizeOf(path), Check(path)->Header->RequiredSize());
  EXPECT_EQ(notices.told.size(), 1u);

  // A full disk again, and a stop before space came back: the next start mends the file.
  {
    std::optional<FileSizeLimit> full;
    Churn(**env);
    records = CommitUntilShort(**env, [&] { full.emplace(SizeOf(path)); });
    EXPECT_EQ(notices.told.size(), 2u) << "a new failure after a success is told";
    shortSize = SizeOf(path);
    required = Check(path)->Header->RequiredSize();
    ASSERT_LT(shortSize, required);
    // Closed while the limit still holds, so the file cannot grow on the way out and stays short
    // for the next start.
    env->reset();
    // A start while the disk is still full opens the file as it is.
    Notices whileFull;
    // Locals are destroyed in reverse order: `opened` closes the store before `full` lifts the
    // limit, so the file is still short when it is opened again below.
    auto opened = Env::Open(path, whileFull.Collect());
    ASSERT_TRUE(opened) << opened.error().Message();
    EXPECT_EQ(whileFull.told, std::vector<std::string>{"store file " + path + " held " + std::to_string(shortSize) +
                                                       " bytes, short of the " + std::to_string(required) +
                                                       " its header counts, with every page in use within them; "
                                                       "extending it failed: File too large (it opens as it is "
                                                       "and is extended after the next commit)"});
    EXPECT_EQ(RecordsOf(**opened), records);
    EXPECT_EQ(SizeOf(path), shortSize);
  }
  Notices reopened;
  auto again = Env::Open(path, reopened.Collect());
  ASSERT_TRUE(again) << again.error().Message();
  ASSERT_EQ(reopened.told.size(), 1u);
  EXPECT_THAT(reopened.told[0], HasSubstr(" held " + std::to_string(shortSize) + " bytes, short of the " +
                                          std::to_string(required)));
  EXPECT_EQ(SizeOf(path), required);
  EXPECT_EQ(RecordsOf(**again), records);
}

TEST(FileHeader, AnEmptyFileOpensAsANewStoreAndSaysSo) {
  TempDir dir;
  const std::string empty = dir.File("empty.db");
  std::ofstream(empty).close();
  auto env = Env::Open(empty);
  ASSERT_TRUE(env) << env.error().Message();
  EXPECT_TRUE((*env)->FoundEmptyFile());
  // The record and the Close turn empty.db into a real store, which the second round of the loop
  // needs.
  Fill(**env, 1, 10);
  ASSERT_TRUE((*env)->Close());

  // Neither a file this call created nor one that holds a store counts as found empty.
  for (int i = 0; i < 2; ++i) {
    auto again = Env::Open(dir.File(i == 0 ? "fresh.db" : "empty.db"));
    ASSERT_TRUE(again) << again.error().Message();
    EXPECT_FALSE((*again)->FoundEmptyFile()) << i;
  }
}

}  // namespace
}  // namespace platform::kv
