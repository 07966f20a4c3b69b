// The worker pool: tasks never wait behind blocked ones, every task runs once, threads beyond the minimum
// end when idle, and the pool stops with threads asleep or spinning.
#include "onpremise-api/HTTP_API/worker_pool.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace HTTP_API {
namespace {

using namespace std::chrono_literals;

// Counts up and lets a test wait for a count, with a time-out instead of a hang.
class Counter {
 public:
  void Add() {
    std::lock_guard lock(mu_);
    ++count_;
    changed_.notify_all();
  }
  bool WaitFor(int n, std::chrono::milliseconds timeout = 10s) {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, timeout, [&] { return count_ >= n; });
  }
  int Count() {
    std::lock_guard lock(mu_);
    return count_;
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  int count_ = 0;
};

TEST(WorkerPoolTest, ATaskNeverWaitsBehindABlockedOne) {
  WorkerPool pool({.minThreads = 1, .maxThreads = 64, .idleTime = 50ms});
  constexpr int kBlocked = 24;
  Counter started;
  std::promise<void> release;
  auto go = release.get_future().share();
  for (int i = 0; i < kBlocked; ++i) {
    pool.Submit([&] {
      started.Add();
      go.wait();
    });
  }
  // Every task runs while the ones before it are still blocked.
  EXPECT_TRUE(started.WaitFor(kBlocked)) << started.Count();
  release.set_value();

  // The threads beyond the minimum end once idle.
  for (int i = 0; i < 500 && pool.Threads() > 1; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(pool.Threads(), 1u);
}

TEST(WorkerPoolTest, EveryTaskFromManyThreadsRunsOnce) {
  Counter done;
  constexpr int kSubmitters = 8, kEach = 2000;
  {
    WorkerPool pool({.minThreads = 4, .maxThreads = 32, .idleTime = 1s});
    std::vector<std::thread> submitters;
    for (int s = 0; s < kSubmitters; ++s) {
      submitters.emplace_back([&] {
        for (int i = 0; i < kEach; ++i) pool.Submit([&] { done.Add(); });
      });
    }
    for (auto& t : submitters) t.join();
    EXPECT_TRUE(done.WaitFor(kSubmitters * kEach));
  }  // stops with every thread idle, some of them spinning
  EXPECT_EQ(done.Count(), kSubmitters * kEach);
}

TEST(WorkerPoolTest, AThrowingTaskIsDroppedAndTheThreadGoesOn) {
  WorkerPool pool({.minThreads = 1, .maxThreads = 1, .idleTime = 1s});
  Counter done;
  pool.Submit([] { throw std::runtime_error("boom"); });
  pool.Submit([&] { done.Add(); });
  EXPECT_TRUE(done.WaitFor(1));
}

// The stop joins the threads whose tasks end by its deadline and leaves the one still at work; what is
// submitted after it never runs. The destructor waits for the one left.
TEST(WorkerPoolTest, TheStopJoinsWhatEndsInTimeAndLeavesAStuckTask) {
  Counter done;
  std::promise<void> release;
  auto go = release.get_future().share();
  {
    WorkerPool pool({.minThreads = 2, .maxThreads = 8, .idleTime = 1s});
    Counter started;
    pool.Submit([&, go] {
      started.Add();
      go.wait();
      done.Add();
    });
    pool.Submit([&] { done.Add(); });
    ASSERT_TRUE(started.WaitFor(1));
    ASSERT_TRUE(done.WaitFor(1));
    EXPECT_EQ(pool.Stop(std::chrono::steady_clock::now() + 100ms), 1u);
    EXPECT_EQ(pool.Threads(), 1u);
    pool.Submit([&] { done.Add(); });
    release.set_value();
  }
  EXPECT_EQ(done.Count(), 2);
}

}  // namespace
}  // namespace HTTP_API
