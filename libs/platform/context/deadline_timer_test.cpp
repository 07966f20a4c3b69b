// The deadline timer against its contract: the earliest armed timer stands for later deadlines, a timer
// that fires stands for none (its wake arms the next), one that fired before its arming returned keeps no
// later one from arming, and Close leaves nothing armed and waits for a wake that runs.
#include "libs/platform/context/deadline_timer.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

// Long enough for a wake that was wrongly armed to run; the checks hold however the threads run.
void LetStrayWakesRun() { std::this_thread::sleep_for(60ms); }

TEST(DeadlineTimer, TheEarliestTimerStandsForLaterDeadlinesAndAFiringOneForNone) {
  Executor executor;
  std::atomic<int> wakes{0};
  DeadlineTimer* self = nullptr;
  DeadlineTimer timer(executor, "push deadline", [&] {
    // Its own deadline is past: standing here, it would keep the next one from arming.
    if (++wakes == 1) self->Arm(Clock::now() + 1ms);
  });
  self = &timer;
  const auto now = Clock::now();
  timer.Arm(now + 20ms);
  timer.Arm(now + 40ms);  // the one at 20 ms wakes first, and its wake arms what is left
  ASSERT_TRUE(Eventually([&] { return wakes == 2; }));
  LetStrayWakesRun();
  EXPECT_EQ(wakes, 2);
  timer.Close();
}

// The calling thread, and the threads it starts, on the one processor it runs on now, for the object's
// lifetime.
class OnOneProcessor {
 public:
  OnOneProcessor() {
    pinned_ = pthread_getaffinity_np(pthread_self(), sizeof before_, &before_) == 0;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    pinned_ = pinned_ && pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
  }
  ~OnOneProcessor() {
    if (pinned_) pthread_setaffinity_np(pthread_self(), sizeof before_, &before_);
  }
  OnOneProcessor(const OnOneProcessor&) = delete;
  OnOneProcessor& operator=(const OnOneProcessor&) = delete;

 private:
  cpu_set_t before_;
  bool pinned_ = false;
};

// A timer whose deadline has passed fires at once, at times before the executor's id is back with its
// arming (on one processor, the worker it wakes often runs first): forgotten once its wake returns, it
// never stands for the next deadline.
TEST(DeadlineTimer, ATimerThatFiredBeforeItsArmingReturnedKeepsNoLaterOneFromArming) {
  const OnOneProcessor pinned;  // before the workers start, which take the mask of the thread starting them
  Executor executor({.workers = 4, .queued = 8});
  std::mutex mu;
  std::condition_variable woke;
  int wakes = 0;
  DeadlineTimer timer(executor, "journal event retry", [&] {
    std::lock_guard lock(mu);
    ++wakes;
    woke.notify_all();
  });
  for (int i = 1; i <= 300; ++i) {
    timer.Arm(Clock::now());
    std::unique_lock lock(mu);
    ASSERT_TRUE(woke.wait_for(lock, 10s, [&] { return wakes == i; }))
        << "the timer armed after " << i - 1 << " wakes never woke";
  }
}

// Close cancels what is armed, so that nothing wakes afterwards (not even at the stop's beginning, when
// every timer fires), and returns only once a wake that runs has returned.
TEST(DeadlineTimer, CloseLeavesNothingArmedAndWaitsForAWakeThatRuns) {
  Executor executor({.workers = 2, .queued = 8});
  std::atomic<int> wakes{0};
  std::promise<void> inWake;
  std::promise<void> letGo;
  auto release = letGo.get_future().share();
  DeadlineTimer running(executor, "push deadline", [&, release] {
    if (++wakes == 1) inWake.set_value();
    release.wait();
  });
  running.Arm(Clock::now());
  inWake.get_future().wait();
  auto closing = std::async(std::launch::async, [&] { running.Close(); });
  EXPECT_EQ(closing.wait_for(60ms), std::future_status::timeout) << "Close returned with its wake running";
  letGo.set_value();
  closing.get();

  std::atomic<int> laterWakes{0};
  DeadlineTimer armed(executor, "journal event retry", [&] { ++laterWakes; });
  armed.Arm(Clock::now() + 1h);
  armed.Close();
  armed.Arm(Clock::now());
  running.Arm(Clock::now());
  EXPECT_TRUE(executor.Stop(Clock::now() + 10s).empty());
  LetStrayWakesRun();
  EXPECT_EQ(laterWakes, 0);
  EXPECT_EQ(wakes, 1);
}

}  // namespace
}  // namespace platform
