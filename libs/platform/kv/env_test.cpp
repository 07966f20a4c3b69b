#include "libs/platform/kv/env.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "libs/platform/kv/errors.h"
#include "libs/platform/kv/temp_dir.h"

namespace platform::kv {
namespace {

std::string Numbered(std::string_view stem, int i) {
  std::string out(stem);
  out += std::to_string(i);
  return out;
}

std::unique_ptr<Env> MustOpen(const std::string& path, Options options = {}) {
  auto env = Env::Open(path, options);
  EXPECT_TRUE(env) << env.error().Message();
  return env ? std::move(*env) : nullptr;
}

std::optional<std::string> Read(Env& env, std::string_view bucket, std::string_view key) {
  std::optional<std::string> out;
  auto r = env.View([&](Txn& txn) -> Result<void> {
    if (auto b = txn.GetBucket(bucket)) {
      if (auto v = b->Get(key)) out = std::string(*v);
    }
    return {};
  });
  EXPECT_TRUE(r) << r.error().Message();
  return out;
}

Result<void> Put(Env& env, std::string_view bucket, std::string_view key, std::string_view value) {
  return env.Update([&](Txn& txn) -> Result<void> {
    auto b = txn.CreateBucketIfNotExists(bucket);
    if (!b) return Fail(b.error());
    return b->Put(key, value);
  });
}

TEST(Env, FailedWriteLeavesNothing) {
  TempDir dir;
  auto env = MustOpen(dir.File("store.db"));
  ASSERT_TRUE(Put(*env, "b", "k", "old"));
  const Error boom = Error::New("boom");
  auto r = env->Update([&](Txn& txn) -> Result<void> {
    auto b = *txn.GetBucket("b");
    (void)b.Put("k", "new");
    (void)b.Put("other", "x");
    (void)txn.CreateBucket("made");
    (void)txn.CreateBucket("b2");
    (void)txn.DeleteBucket("b2");
    return Fail(boom);
  });
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Is(boom));
  EXPECT_EQ(Read(*env, "b", "k"), "old");
  EXPECT_EQ(Read(*env, "b", "other"), std::nullopt);
  ASSERT_TRUE(env->View([](Txn& txn) -> Result<void> {
    EXPECT_FALSE(txn.GetBucket("made"));
    return {};
  }));
}

TEST(Env, ReadersKeepTheirSnapshotWhileAWriterRuns) {
  TempDir dir;
  auto env = MustOpen(dir.File("store.db"));
  ASSERT_TRUE(Put(*env, "b", "k", "1"));

  std::promise<void> writerStarted, readerChecked, writerCommitted, readerDone;
  std::thread writer([&] {
    auto r = env->Update([&](Txn& txn) -> Result<void> {
      (void)txn.GetBucket("b")->Put("k", "2");
      (void)txn.CreateBucket("new");
      writerStarted.set_value();
      readerChecked.get_future().wait();  // uncommitted while the reader looks
      return {};
    });
    EXPECT_TRUE(r);
    writerCommitted.set_value();
  });
  std::thread reader([&] {
    writerStarted.get_future().wait();
    auto r = env->View([&](Txn& txn) -> Result<void> {
      EXPECT_EQ(txn.GetBucket("b")->Get("k"), "1");
      EXPECT_FALSE(txn.GetBucket("new"));
      readerChecked.set_value();
      writerCommitted.get_future().wait();  // committed now, but not in this snapshot
      EXPECT_EQ(txn.GetBucket("b")->Get("k"), "1");
      EXPECT_FALSE(txn.GetBucket("new"));
      return {};
    });
    EXPECT_TRUE(r);
  });
  writer.join();
  reader.join();
  EXPECT_EQ(Read(*env, "b", "k"), "2");
}

TEST(Env, FullMapGrowsAndTheWriteIsRunAgain) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  auto env = MustOpen(path, Options{.InitialMapSize = 256 << 10});
  const std::size_t before = env->MapSize();
  int runs = 0;
  const std::string value(1 << 20, 'v');
  auto r = env->Update([&](Txn& txn) -> Result<void> {
    ++runs;
    auto b = txn.CreateBucketIfNotExists("big");
    if (!b) return Fail(b.error());
    for (int i = 0; i < 8; ++i) {
      // Ignoring the failure must not let a write that met a full map commit half done.
      (void)b->Put(Numbered("k", i), value);
    }
    return {};
  });
  ASSERT_TRUE(r) << r.error().Message();
  EXPECT_GT(runs, 1);
  EXPECT_GT(env->MapSize(), before);
  ASSERT_TRUE(env->Close());
  env = MustOpen(path, Options{.InitialMapSize = 256 << 10});
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Read(*env, "big", Numbered("k", i)), value);
}

TEST(Env, FileAndLockFileAreForTheOwnerOnly) {
  TempDir dir;
  const mode_t old = ::umask(0);
  auto env = MustOpen(dir.File("store.db"));
  ::umask(old);
  for (const char* name : {"store.db", "store.db-lock"}) {
    struct stat st;
    ASSERT_EQ(::stat(dir.File(name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
}

TEST(Env, SecondOpenerWaitsUntilTheFirstCloses) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  auto first = MustOpen(path);
  ASSERT_TRUE(Put(*first, "b", "k", "from the first"));
  std::atomic<bool> opened{false};
  std::unique_ptr<Env> second;
  std::thread waiter([&] {
    second = MustOpen(path);
    opened = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(opened.load());
  ASSERT_TRUE(first->Close());
  waiter.join();
  ASSERT_TRUE(second);
  EXPECT_EQ(Read(*second, "b", "k"), "from the first");
}

TEST(Env, ClosedStoreAnswersEveryCallWithAnError) {
  TempDir dir;
  auto env = MustOpen(dir.File("store.db"));
  ASSERT_TRUE(env->Close());
  EXPECT_TRUE(env->Close());
  bool ran = false;
  auto view = env->View([&](Txn&) -> Result<void> { ran = true; return {}; });
  auto update = env->Update([&](Txn&) -> Result<void> { ran = true; return {}; });
  EXPECT_FALSE(ran);
  EXPECT_TRUE(view.error().Is(ErrDatabaseNotOpen));
  EXPECT_TRUE(update.error().Is(ErrDatabaseNotOpen));
  EXPECT_EQ(env->MapSize(), 0u);
}

TEST(Env, OpenFailuresAreErrors) {
  TempDir dir;
  {
    std::ofstream junk(dir.File("junk.db"), std::ios::binary);
    junk << std::string(16384, 'j');
  }
  for (const std::string& path : {dir.File("missing/store.db"), dir.File("junk.db"), dir.Path().string()}) {
    auto env = Env::Open(path);
    EXPECT_FALSE(env) << path;
  }
}

TEST(Env, CommittedDataSurvivesReopening) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  {
    auto env = MustOpen(path);
    ASSERT_TRUE(env->Update([](Txn& txn) -> Result<void> {
      auto a = txn.CreateBucket("a");
      auto nested = a->CreateBucket("nested");
      return nested->Put("k", "v");
    }));
  }
  auto env = MustOpen(path);
  ASSERT_TRUE(env->Update([](Txn& txn) -> Result<void> {
    // Ids continue after reopening: a new bucket never lands on an old one's keys.
    auto fresh = txn.CreateBucket("fresh");
    EXPECT_FALSE(fresh->Get("k"));
    return fresh->Put("k", "fresh");
  }));
  ASSERT_TRUE(env->View([](Txn& txn) -> Result<void> {
    EXPECT_EQ(txn.GetBucket("a")->GetBucket("nested")->Get("k"), "v");
    EXPECT_EQ(txn.GetBucket("fresh")->Get("k"), "fresh");
    return {};
  }));
}

}  // namespace
}  // namespace platform::kv
