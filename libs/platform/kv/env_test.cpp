/*
 * Runs the store's transactions against real files in a temporary directory and checks the
 * promises made to callers: undo, snapshots, map growth, exclusive opening, durability and group
 * commit. The helpers wrap one operation each, so a test can set up or inspect state in a
 * transaction of its own. Tests with threads order their steps with promises, or let the threads
 * race and compare the stored result with what each caller was told. A store must be closed or
 * destroyed before its file is opened again, because Open waits without a time-out even within one
 * process.
 */
#include "libs/platform/kv/env.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "libs/platform/kv/engine_error.h"
#include "libs/platform/kv/errors.h"
#include "libs/platform/kv/file_size_limit.h"
#include "libs/platform/kv/temp_dir.h"

namespace platform::kv::env_test {
namespace {

std::string Numbered(std::string_view stem, int i) {
  std::string out(stem);
  out += std::to_string(i);
  return out;
}

// A failed open records a test failure with the error's text and gives null; EXPECT does not end
// the test by itself.
std::unique_ptr<Env> MustOpen(const std::string& path, Options options = {}) {
  auto env = Env::Open(path, options);
  EXPECT_TRUE(env) << env.error().Message();
  return env ? std::move(*env) : nullptr;
}

// A missing bucket and a missing key both give nullopt. The value is copied into a string inside
// the transaction, so the result does not depend on the snapshot after View returns.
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

// Each call is one Update with its own answer. The function only reads its captures, so it may be
// run again after a failed batch or a full map without a changed result.
Result<void> Put(Env& env, std::string_view bucket, std::string_view key, std::string_view value) {
  return env.Update([&](Txn& txn) -> Result<void> {
    auto b = txn.CreateBucketIfNotExists(bucket);
    if (!b) return Fail(b.error());
    return b->Put(key, value);
  });
}

// The function overwrites a key, adds one, creates a bucket, and creates and deletes another
// before it fails, so the undo has to cover each kind of change. The results of those calls are
// ignored, since only the returned error decides the outcome.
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

// The promises force one order: the writer changes "k" to "2" but stays open, the reader opens its
// snapshot and sees "1", the writer commits, and the reader looks again in the same snapshot and
// must still see "1".
TEST(Env, ReadersKeepTheirSnapshotWhileAWriterRuns) {
  TempDir dir;
  auto env = MustOpen(dir.File("store.db"));
  ASSERT_TRUE(Put(*env, "b", "k", "1"));

  std::promise<void> writerStarted, readerChecked, writerCommitted, readerDone;
  std::thread writer([&] {
    auto r = env->Update([&](Txn& txn) -> Result<void> {
      (void)txn.GetBucket("b")->Put("k", "2");
      (void)txn.CreateBucket("new");
      // A promise can be set only once, so this function must not run twice. With a single writer
      // and a tiny change in the default map, neither reason for a second run arises.
      writerStarted.set_value();
      readerChecked.get_future().wait();  // uncommitted while the reader looks
      return {};
    });
    EXPECT_TRUE(r);
    // Set after Update has returned, so the commit is complete when the reader takes its second
    // look.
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

// Eight values of 1 MiB cannot fit in a map of 256 KiB, so the first run meets a full map. More
// than one run and a larger map show that the write was thrown away and repeated, not committed in
// part.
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
  // The old Env must let go of the file first: the right side of the next assignment runs before
  // the old object is destroyed, so Open would wait for ever.
  ASSERT_TRUE(env->Close());
  env = MustOpen(path, Options{.InitialMapSize = 256 << 10});
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Read(*env, "big", Numbered("k", i)), value);
}

// What the free-space probe answers in a test, and the paths it was asked about.
std::optional<std::uint64_t> freeSpace;
std::vector<std::string> probed;

// The engine reports the same error for each cut-short commit, and the free space found afterwards
// decides the message. The cases sit on both sides of the limit: kNearlyFull - 1 still counts as
// full, kNearlyFull does not, and a probe without an answer leaves the input/output error.
TEST(Env, ACommitCutShortNamesAFullDiskAsSuch) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  auto env = MustOpen(path);
  ASSERT_TRUE(Put(*env, "b", "k", "kept"));
  const auto previous = SetFreeSpaceProbeForTesting([](const std::string& of) {
    probed.push_back(of);
    return freeSpace;
  });
  struct Case {
    std::optional<std::uint64_t> free;
    std::string want;
  } cases[] = {
      {0, "commit: No space left on device"},
      {kNearlyFull - 1, "commit: No space left on device"},
      {kNearlyFull, "commit: Input/output error"},
      {std::nullopt, "commit: Input/output error"},
  };
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  int round = 0;
  for (const Case& c : cases) {
    freeSpace = c.free;
    probed.clear();
    // A new name each round ("new0" to "new3") lets the check below tell that this round's bucket
    // is gone.
    const std::string bucket = Numbered("new", round++);
    Result<void> r;
    {
      // New pages from the end of the file: the engine's write of them is cut short, which it answers
      // with EIO, as a disk that fills up during the write makes it do.
      FileSizeLimit full(std::filesystem::file_size(path) + page / 2);
      // Twenty values of three pages each need at least 60 new pages, while the limit leaves room
      // for half a page. The puts pass on their own errors, so the expected "commit:" text also
      // shows that the failure came at the commit.
      r = env->Update([&](Txn& txn) -> Result<void> {
        auto b = txn.CreateBucket(bucket);
        if (!b) return Fail(b.error());
        for (int i = 0; i < 20; ++i) {
          if (auto put = b->Put(Numbered("k", i), std::string(3 * page, 'v')); !put) return put;
        }
        return {};
      });
    }
    ASSERT_FALSE(r) << c.want;
    EXPECT_EQ(r.error().Message(), c.want);
    // The probe is asked exactly once per failed commit, and about the store's own path.
    EXPECT_EQ(probed, std::vector<std::string>{path}) << c.want;
    ASSERT_TRUE(env->View([&](Txn& txn) -> Result<void> {
      EXPECT_FALSE(txn.GetBucket(bucket)) << c.want;
      return {};
    }));
    // Each round overwrites the same key, so at the end it holds the text of the last case.
    ASSERT_TRUE(Put(*env, "b", "after", c.want)) << "the store writes again once there is room";
  }
  SetFreeSpaceProbeForTesting(previous);
  EXPECT_EQ(Read(*env, "b", "k"), "kept");
  EXPECT_EQ(Read(*env, "b", "after"), cases[3].want);
}

// With the umask at 0 the system removes no permission bits, so 0600 must come from the store
// itself. A umask of 077 would hide a file created with 0666. The umask belongs to the whole
// process and is put back right after the open.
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

// Both openers are in this process, so this covers the wait between two Envs as well. `opened` is
// atomic because it is read while the thread runs; `second` is read only after the join.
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
  // A thread that starts late cannot make this fail wrongly; it only makes the check weaker.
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

// Three kinds of bad path: a missing parent directory, a file of 'j' bytes, and a directory in
// place of a file. The inner block closes the stream, so the junk is written out before Open reads
// it.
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

// The first Env is destroyed at the end of its block, which releases the file for the second Open.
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

// Concurrent writers share commits: every outcome still reaches its own caller, a failing or throwing
// function is undone alone, and the others' changes all land.
TEST(Env, ConcurrentWritersFailAloneAndCommitTheRest) {
  TempDir dir;
  auto env = MustOpen(dir.File("store.db"));
  ASSERT_TRUE(Put(*env, "b", "seed", "x"));
  enum class Kind { Commit, Fail, FailAfterWriting, Throw };
  // The write's number fixes its outcome: thread 3, write 5 has number 3 * 40 + 5 = 125, and 125 %
  // 7 = 6 gives Commit. The final check uses the same function to know which keys must exist.
  auto kindOf = [](int i) {
    switch (i % 7) {
      case 2: return Kind::Fail;
      case 4: return Kind::FailAfterWriting;
      case 5: return Kind::Throw;
      default: return Kind::Commit;
    }
  };
  constexpr int kThreads = 16;
  constexpr int kWrites = 40;
  const Error refused = Error::New("refused");
  std::atomic<int> ranElsewhere{0};
  std::vector<std::thread> threads;
  std::vector<std::string> wrong;
  std::mutex wrongMutex;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const auto caller = std::this_thread::get_id();
      for (int w = 0; w < kWrites; ++w) {
        const int i = t * kWrites + w;
        const Kind kind = kindOf(i);
        auto write = [&] {
          return env->Update([&](Txn& txn) -> Result<void> {
            if (std::this_thread::get_id() != caller) ++ranElsewhere;
            auto b = *txn.GetBucket("b");
            // Every kind writes its key first, so a failing or throwing function leaves something
            // to undo.
            if (auto r = b.Put(Numbered("k", i), "v"); !r) return r;
            if (kind == Kind::Throw) throw std::runtime_error("thrown " + std::to_string(i));
            // These changes touch what other writers share: if the undo missed them, "seed" would
            // be gone or a "made" bucket would remain.
            if (kind == Kind::FailAfterWriting) {
              (void)b.Delete("seed");
              (void)txn.CreateBucket(Numbered("made", i));
            }
            if (kind == Kind::Fail || kind == Kind::FailAfterWriting) return Fail(refused);
            return {};
          });
        };
        std::string outcome;
        try {
          auto r = write();
          outcome = r ? "ok" : (r.error().Is(refused) ? "refused" : r.error().Message());
        } catch (const std::runtime_error& e) {
          // The text holds the write's number, so an exception delivered to the wrong caller shows
          // up as a wrong outcome.
          outcome = e.what();
        }
        const std::string want = kind == Kind::Throw ? "thrown " + std::to_string(i)
                                 : kind == Kind::Commit ? "ok" : "refused";
        if (outcome != want) {
          std::lock_guard lock(wrongMutex);
          wrong.push_back(Numbered("write ", i) + ": " + outcome);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(wrong.empty()) << wrong.front();
  // Other callers' functions ran on a leader's thread: the writes were batched.
  EXPECT_GT(ranElsewhere.load(), 0);
  ASSERT_TRUE(env->View([&](Txn& txn) -> Result<void> {
    auto b = *txn.GetBucket("b");
    EXPECT_EQ(b.Get("seed"), "x");
    for (int i = 0; i < kThreads * kWrites; ++i) {
      EXPECT_EQ(b.Get(Numbered("k", i)).has_value(), kindOf(i) == Kind::Commit) << i;
      EXPECT_FALSE(txn.GetBucket(Numbered("made", i))) << i;
    }
    return {};
  }));
}

// A batch that fills the map grows it and runs its functions again; nothing is lost or doubled.
TEST(Env, ConcurrentWritersGrowTheMapTogether) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  auto env = MustOpen(path, Options{.InitialMapSize = 256 << 10});
  const std::size_t before = env->MapSize();
  // 8 threads times 12 writes of 64 KiB make 6 MiB, against a map that starts at 256 KiB.
  const std::string value(64 << 10, 'v');
  constexpr int kThreads = 8;
  constexpr int kWrites = 12;
  std::vector<std::thread> threads;
  std::atomic<int> failed{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int w = 0; w < kWrites; ++w) {
        auto r = env->Update([&](Txn& txn) -> Result<void> {
          auto b = txn.CreateBucketIfNotExists("big");
          if (!b) return Fail(b.error());
          // The count is read and raised in the same function: a run that was thrown away must not count.
          auto stored = b->Get("count");
          int count = stored ? std::stoi(std::string(*stored)) : 0;
          if (auto r = b->Put("count", std::to_string(count + 1)); !r) return r;
          return b->Put(Numbered("k", t * kWrites + w), value);
        });
        if (!r) ++failed;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_GT(env->MapSize(), before);
  ASSERT_TRUE(env->Close());
  env = MustOpen(path);
  // The count must be exactly 96: a lost write would leave it lower, and a discarded run that
  // still counted would raise it.
  EXPECT_EQ(Read(*env, "big", "count"), std::to_string(kThreads * kWrites));
  for (int i = 0; i < kThreads * kWrites; ++i) EXPECT_EQ(Read(*env, "big", Numbered("k", i)), value) << i;
}

// A write made while the same thread holds a snapshot (which the contract forbids, but callers have done)
// still completes while others write, and no writer waits on that snapshot.
TEST(Env, WriteInsideAReadCompletesBesideOtherWriters) {
  TempDir dir;
  auto env = MustOpen(dir.File("store.db"));
  ASSERT_TRUE(Put(*env, "b", "k", "old"));
  std::atomic<bool> stop{false};
  std::atomic<int> others{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; !stop; ++i) {
        if (Put(*env, "b", Numbered(Numbered("w", t) + "-", i), "v")) ++others;
      }
    });
  }
  for (int round = 0; round < 20; ++round) {
    // Taken before the snapshot opens. The loop below then waits for the count to rise by three,
    // and would never end if the other writers had to wait for this snapshot.
    const int seen = others.load();
    ASSERT_TRUE(env->View([&](Txn& txn) -> Result<void> {
      // Round 0 sees "old" and round n sees "inside" with n - 1. The same check after the Put
      // shows that the thread's own commit does not enter its open snapshot.
      EXPECT_EQ(txn.GetBucket("b")->Get("k"), round == 0 ? "old" : Numbered("inside", round - 1));
      EXPECT_TRUE(Put(*env, "b", "k", Numbered("inside", round)));
      // Other writers keep committing while this snapshot stays open.
      while (others.load() < seen + 3) std::this_thread::yield();
      EXPECT_EQ(txn.GetBucket("b")->Get("k"), round == 0 ? "old" : Numbered("inside", round - 1));
      return {};
    }));
  }
  stop = true;
  for (auto& thread : writers) thread.join();
  EXPECT_EQ(Read(*env, "b", "k"), "inside19");
}

// A writer that gives up its own lock once its Update is queued (WhenQueued) relies on the next writer
// being applied after it: here the next one starts only once the hook ran, while the first still waits
// inside its function.
TEST(Env, AWriteStartedAfterAnotherIsQueuedIsAppliedAfterIt) {
  TempDir dir;
  auto env = MustOpen(dir.File("store.db"));
  ASSERT_TRUE(Put(*env, "b", "k", "old"));
  std::promise<void> queued;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  int hooks = 0;
  std::thread first([&] {
    Env::WhenQueued hook([&] {
      ++hooks;
      // Runs on the first thread once its function has a place in the queue. A second call would
      // throw, as the promise is already set.
      queued.set_value();
    });
    EXPECT_TRUE(env->Update([&](Txn& txn) -> Result<void> {
      // Holds the first write open until the second thread has been created. Waiting on a future
      // that is already set returns at once, so a repeated run would not block.
      released.wait();
      return (*txn.GetBucket("b")).Put("k", "first");
    }));
    EXPECT_TRUE(Put(*env, "b", "later", "v")) << "the hook runs for one Update only";
  });
  queued.get_future().wait();
  std::optional<std::string> seen;
  std::thread second([&] {
    EXPECT_TRUE(env->Update([&](Txn& txn) -> Result<void> {
      if (auto v = (*txn.GetBucket("b")).Get("k")) seen = std::string(*v);
      return {};
    }));
  });
  release.set_value();
  first.join();
  second.join();
  // "old" here would mean that the second function was applied before the first, although it
  // started after the hook ran.
  EXPECT_EQ(seen, "first");
  EXPECT_EQ(hooks, 1);
}

}  // namespace
}  // namespace platform::kv::env_test
