#include "libs/platform/kv/file_header.h"

#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "libs/platform/kv/env.h"
#include "libs/platform/kv/errors.h"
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
    for (int i = 0; i < count; ++i) {
      std::string key = std::to_string(i);
      if (auto put = b->Put(key, value); !put) return put;
    }
    return {};
  });
  ASSERT_TRUE(r) << r.error().Message();
}

// A store of several megabytes, written by this layer in several commits and closed.
void WriteStore(const std::string& path) {
  auto env = Env::Open(path);
  ASSERT_TRUE(env) << env.error().Message();
  for (int commit = 0; commit < 4; ++commit) Fill(**env, 200 * (commit + 1), 3000);
}

Result<FileCheck> Check(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << path;
  auto check = CheckFile(fd, path);
  ::close(fd);
  return check;
}

std::uint64_t SizeOf(const std::string& path) { return fs::file_size(path); }

TEST(FileHeader, HeaderOfAStoreAccountsForEveryByteItWrote) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  WriteStore(path);
  auto check = Check(path);
  ASSERT_TRUE(check) << check.error().Message();
  ASSERT_TRUE(check->Header);
  EXPECT_EQ(check->Header->PageSize, static_cast<std::uint32_t>(::sysconf(_SC_PAGESIZE)));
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
    fs::copy_file(original, path, fs::copy_options::overwrite_existing);
    fs::resize_file(path, c.keep);
    auto env = Env::Open(path);
    ASSERT_FALSE(env) << c.name;
    EXPECT_TRUE(env.error().Is(*c.want)) << c.name << ": " << env.error().Message();
    EXPECT_THAT(env.error().Message(), HasSubstr(path)) << c.name;
    if (c.want == &ErrFileTruncated) {
      EXPECT_THAT(env.error().Message(), HasSubstr(" holds " + std::to_string(c.keep) + " bytes but its header needs at least " +
                                                   std::to_string(full)))
          << c.name;
    }
    EXPECT_EQ(SizeOf(path), c.keep) << c.name << ": a refused file stays as it was";
  }

  {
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
  for (std::uint64_t lastPage : {std::numeric_limits<std::uint64_t>::max(), std::uint64_t{1} << 60}) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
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
    older = Check(path)->Header->RequiredSize();
    Fill(**env, 500, 3000);  // written over the other meta page
  }
  const std::uint64_t newer = SizeOf(path);
  ASSERT_GT(newer, older);
  fs::resize_file(path, older);
  auto env = Env::Open(path);
  ASSERT_FALSE(env);
  EXPECT_THAT(env.error().Message(), HasSubstr("needs at least " + std::to_string(newer)));
}

TEST(FileHeader, AnEmptyFileOpensAsANewStoreAndSaysSo) {
  TempDir dir;
  const std::string empty = dir.File("empty.db");
  std::ofstream(empty).close();
  auto env = Env::Open(empty);
  ASSERT_TRUE(env) << env.error().Message();
  EXPECT_TRUE((*env)->FoundEmptyFile());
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
