// The store killed in the middle of concurrent writes keeps every write it acknowledged.
//
// A child process writes through the store from many threads (open bills and a drawn counter) and
// tells the parent over a pipe about each write only after the operation returned. The parent kills it
// with SIGKILL after a random number of acknowledgements, or the child kills itself right after a commit
// that left the file short of its header, before the file is extended. The parent reopens the file as
// the service starts and checks that it opens, that every acknowledged write is there, that no number
// was drawn twice and that the whole file can be walked.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "libs/platform/kv/file_header.h"
#include "onpremise-api/DB/BoltDB/open_bills_test_fixture.h"
#include "testing/support/child_process.h"

namespace BoltDB {
namespace {

constexpr int kRounds = 6;
constexpr int kWriters = 24;
constexpr int kStopsAfterShortCommits = 100;
// A child that never stops in that window is killed after this many acknowledgements.
constexpr int kMostAcknowledgements = 200000;
constexpr std::string_view kYear = "2026";
constexpr std::int64_t kCounterType = 1;
constexpr std::string_view kCounterKey = "probe";

// One acknowledgement per line: "B <bill uuid>" or "C <number drawn>"; "E <message>" when a write failed.
void acknowledge(int fd, char kind, std::string_view what) {
  // Shorter than PIPE_BUF: one write, never interleaved with another writer's.
  std::string text(1, kind);
  text.push_back(' ');
  text.append(what);
  text.push_back('\n');
  while (::write(fd, text.data(), text.size()) < 0 && errno == EINTR) {
  }
}

// A bill of `lines` lines, each a line of its own.
DataStructures::OrderBill Bill(const std::string& uuid, int lines) {
  DataStructures::OrderBill bill;
  bill.UUId = uuid;
  bill.TableId = test_support::Id("65e1a00000000000000000a1");
  for (int i = 0; i < lines; ++i) {
    DataStructures::OrderProducts line;
    line.ProductUUId = uuid + "-l" + std::to_string(i);
    line.Quantity = 100;
    line.Price = 2000000;
    line.TotalPrice = 2000000;
    bill.Products.push_back(line);
    bill.TotalPrice += line.TotalPrice;
  }
  return bill;
}

// The child: writes until it is killed. Never returns. With `openAndRemove`, writers also open a large
// bill and remove it in one write now and then, as a batch that opens a bill and moves it elsewhere does.
[[noreturn]] void writeUntilKilled(int fd, int round, bool openAndRemove = false) {
  auto db = BoltDB::New();
  if (!db) {
    acknowledge(fd, 'E', db.error().Message());
    ::_exit(1);
  }
  platform::Context ctx;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0;; ++i) {
        char uuid[48];
        std::snprintf(uuid, sizeof uuid, "r%d-w%d-%d", round, w, i);
        if (openAndRemove && i % 4 == 3) {
          auto done = (*db)->InOneWrite(ctx, [&](const platform::Context& c) -> platform::Result<void> {
            if (auto r = (*db)->CreateBill(c, Bill(uuid, 40)); !r) return r;
            return (*db)->DeleteOpenTabBill(c, uuid);
          });
          if (!done) acknowledge(fd, 'E', done.error().Message());
          continue;
        }
        if (i % 3 == 2) {
          auto drawn = (*db)->NextCounterValue(ctx, std::string(kYear), kCounterType, std::string(kCounterKey));
          if (drawn) acknowledge(fd, 'C', std::to_string(*drawn));
          else acknowledge(fd, 'E', drawn.error().Message());
          continue;
        }
        auto stored = (*db)->CreateBill(ctx, Bill(uuid, 1));
        if (stored) acknowledge(fd, 'B', uuid);
        else acknowledge(fd, 'E', stored.error().Message());
      }
    });
  }
  for (auto& writer : writers) writer.join();
  ::_exit(0);
}

struct Acknowledged {
  std::vector<std::string> bills;
  std::vector<std::int64_t> drawn;
  std::vector<std::string> errors;
};

// Reads the child's acknowledgements, kills it after `killAfter` of them and keeps reading what it had
// written before it died.
Acknowledged killAfter(int fd, pid_t child, int count) {
  Acknowledged out;
  std::string pending;
  int seen = 0;
  bool killed = false;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line.starts_with("B ")) out.bills.push_back(line.substr(2));
      else if (line.starts_with("C ")) out.drawn.push_back(std::stoll(line.substr(2)));
      else out.errors.push_back(line);
      if (++seen >= count && !killed) {
        ::kill(child, SIGKILL);
        killed = true;
      }
    }
  }
  if (!killed) ::kill(child, SIGKILL);
  return out;
}

// Every bucket and key of the file, walked through; fails on any engine failure met on the way.
platform::Result<std::size_t> walkEverything(const std::string& path) {
  auto env = platform::kv::Env::Open(path);
  if (!env) return platform::Fail(env.error());
  std::size_t keys = 0;
  auto walked = (*env)->View([&](platform::kv::Txn& tx) -> platform::Result<void> {
    std::function<platform::Result<void>(platform::kv::Bucket)> walk = [&](platform::kv::Bucket b) {
      if (auto r = b.ForEach([&](std::string_view, std::string_view) { ++keys; }); !r) return r;
      return b.ForEachBucket([&](std::string_view name) -> platform::Result<void> {
        auto child = b.GetBucket(name);
        if (!child) return platform::Fail("bucket " + std::string(name) + " listed but not found");
        return walk(*child);
      });
    };
    return tx.ForEachBucket([&](std::string_view name) -> platform::Result<void> {
      auto b = tx.GetBucket(name);
      if (!b) return platform::Fail("bucket " + std::string(name) + " listed but not found");
      return walk(*b);
    });
  });
  if (!walked) return platform::Fail(walked.error());
  return keys;
}

class CrashProbeTest : public OpenBillsTest {
 protected:
  // Closes the store, runs `write` (which never returns) in a child process with the write end of the
  // acknowledgements' pipe, kills the child after `count` acknowledgements unless it died before, and
  // gives what it acknowledged. The child must die of SIGKILL with no write failed.
  void RunChild(int round, const std::function<void(int fd)>& write, int count, Acknowledged& acked) {
    CloseStore();  // the child waits for the file otherwise
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t parent = ::getpid();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Left to itself the child writes until it is killed: it must not outlive a test process that dies.
      test_support::TieToParent(parent);
      ::close(fds[0]);
      write(fds[1]);
    }
    ::close(fds[1]);
    acked = killAfter(fds[0], child, count);
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round << ": child ended early";
    ASSERT_TRUE(acked.errors.empty()) << "round " << round << ": " << acked.errors.front();
  }

  // The acknowledged writes are in the store, and no number was drawn twice over all rounds.
  void ExpectAcknowledged(const Acknowledged& acked, int round) {
    for (const auto& uuid : acked.bills) {
      auto bill = db_->GetBillById(ctx_, uuid);
      ASSERT_TRUE(bill) << "round " << round << ": acknowledged bill " << uuid << " lost";
      ASSERT_EQ(bill->Products.size(), 1u) << uuid;
    }
    if (!acked.drawn.empty()) {
      auto counter = db_->GetCounter(ctx_, std::string(kYear), kCounterType, std::string(kCounterKey));
      ASSERT_TRUE(counter) << counter.error().Message();
      EXPECT_GT(counter->Value, *std::ranges::max_element(acked.drawn)) << "round " << round;
    }
    for (auto number : acked.drawn) {
      EXPECT_TRUE(drawnBefore_.insert(number).second) << "round " << round << ": " << number << " drawn twice";
    }
  }

  std::set<std::int64_t> drawnBefore_;
};

TEST_F(CrashProbeTest, EveryAcknowledgedWriteSurvivesAKillDuringConcurrentWrites) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> acknowledgements(20, 1500);
  for (int round = 0; round < kRounds; ++round) {
    const int count = acknowledgements(random);
    Acknowledged acked;
    ASSERT_NO_FATAL_FAILURE(RunChild(round, [&](int fd) { writeUntilKilled(fd, round); }, count, acked));
    ASSERT_GE(acked.bills.size() + acked.drawn.size(), static_cast<std::size_t>(count)) << "round " << round;

    auto walked = walkEverything(path_);
    ASSERT_TRUE(walked) << "round " << round << ": " << walked.error().Message();
    auto db = BoltDB::New();
    ASSERT_TRUE(db) << db.error().Message();
    db_ = *db;
    ASSERT_TRUE(db_->Init()) << "round " << round;
    ASSERT_NO_FATAL_FAILURE(ExpectAcknowledged(acked, round));
    auto all = db_->GetAllOpenBills(ctx_);
    ASSERT_TRUE(all) << all.error().Message();
    EXPECT_GE(all->size(), acked.bills.size());
  }
}

TEST_F(CrashProbeTest, AStopRightAfterACommitThatLeftTheFileShortLosesNothingAndStartsAgain) {
  std::mt19937 random(std::random_device{}());
  // Which short commit of the round the child stops after, so that the stops fall on different commits.
  std::uniform_int_distribution<int> shortCommits(0, 2);
  for (int round = 0; round < kStopsAfterShortCommits; ++round) {
    const int skip = shortCommits(random);
    auto stopInTheWindow = [&](int fd) {
      auto left = std::make_shared<std::atomic<int>>(skip);
      platform::kv::SetShortFileHookForTesting([left] {
        if (left->fetch_sub(1) == 0) ::kill(::getpid(), SIGKILL);
      });
      writeUntilKilled(fd, round, true);
    };
    Acknowledged acked;
    ASSERT_NO_FATAL_FAILURE(RunChild(round, stopInTheWindow, kMostAcknowledgements, acked));
    {
      const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      auto check = platform::kv::CheckFile(fd, path_);
      ::close(fd);
      ASSERT_TRUE(check) << "round " << round << ": " << check.error().Message();
      ASSERT_LT(check->Size, check->Header->RequiredSize())
          << "round " << round << ": the child did not stop between a commit and the extension";
    }

    reports_.Clear();
    auto db = BoltDB::New();
    ASSERT_TRUE(db) << "round " << round << ": " << db.error().Message();
    db_ = *db;
    EXPECT_EQ(reports_.CountContaining("with every page in use within them: extended to"), 1u) << "round " << round;
    ASSERT_TRUE(db_->Init()) << "round " << round;
    ASSERT_NO_FATAL_FAILURE(ExpectAcknowledged(acked, round));
    CloseStore();
    auto walked = walkEverything(path_);
    ASSERT_TRUE(walked) << "round " << round << ": " << walked.error().Message();
    Reopen();
  }
}

}  // namespace
}  // namespace BoltDB
