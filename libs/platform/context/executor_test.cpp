// The executor against its contract: a bounded pool that takes a burst in order, refuses past its queue
// without stranding what it took, timers that fire at their time with nothing else coming, with every
// worker busy and at the stop's beginning, cancelled timers that never run, and a stop that drains, then
// names and drops.
#include "libs/platform/context/executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "libs/platform/context/stop.h"
#include "testing/support/reports.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A task that holds its worker until the gate opens.
class Gate {
 public:
  Executor::Task Holder() {
    return [this](const Context&) {
      ++held_;
      open_.wait();
    };
  }
  void Open() { opened_.set_value(); }
  int Held() const { return held_; }

 private:
  std::promise<void> opened_;
  std::shared_future<void> open_ = opened_.get_future().share();
  std::atomic<int> held_{0};
};

bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

TEST(Executor, ABurstRunsEveryTaskOnNoMoreThreadsThanItsBound) {
  Executor executor({.workers = 8, .queued = 2000});
  std::atomic<int> ran{0};
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(executor.Submit(Context(), "burst", 30s, [&](const Context&) { ++ran; }));
  }
  ASSERT_TRUE(executor.WaitIdle(60s));
  EXPECT_EQ(ran, 1000);
  EXPECT_LE(executor.Workers(), 8u);
  EXPECT_EQ(executor.Pending(), 0u);
}

// Past its queue's bound a task is refused and reported; what was taken still runs, and the executor
// takes work again once its queue has room.
TEST(Executor, PastItsQueueATaskIsRefusedAndReportedAndWhatWasTakenRuns) {
  test_support::ReportCollector reports;
  Executor executor({.workers = 1, .queued = 1});
  Gate gate;
  ASSERT_TRUE(executor.Submit(Context(), "busy", 30s, gate.Holder()));
  ASSERT_TRUE(WaitFor([&] { return gate.Held() == 1; }));
  std::atomic<bool> queuedRan{false};
  ASSERT_TRUE(executor.Submit(Context(), "queued", 30s, [&](const Context&) { queuedRan = true; }));
  EXPECT_FALSE(executor.Submit(Context(), "journal event", 30s, [](const Context&) {}));
  EXPECT_EQ(reports.CountContaining("background task journal event: refused, too many tasks waiting"), 1u);
  gate.Open();
  ASSERT_TRUE(executor.WaitIdle(60s));
  EXPECT_TRUE(queuedRan);
  EXPECT_TRUE(executor.Submit(Context(), "later", 30s, [](const Context&) {}));
  EXPECT_TRUE(executor.WaitIdle(60s));
}

// A timer fires at its time though nothing else comes, earlier timers first, and one cancelled never runs.
TEST(Executor, TimersFireInTheirOrderWithNothingElseComingAndACancelledOneNever) {
  Executor executor;
  std::mutex mu;
  std::vector<int> fired;
  auto note = [&](int which) {
    return [&, which] {
      std::lock_guard lock(mu);
      fired.push_back(which);
    };
  };
  const auto now = Clock::now();
  ASSERT_TRUE(executor.SubmitAt(now + 60ms, "late", note(2)));
  auto cancelled = executor.SubmitAt(now + 30ms, "cancelled", note(9));
  ASSERT_TRUE(cancelled);
  ASSERT_TRUE(executor.SubmitAt(now + 20ms, "early", note(1)));
  executor.Cancel(*cancelled);
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard lock(mu);
    return fired.size() == 2;
  }));
  std::this_thread::sleep_for(50ms);
  std::lock_guard lock(mu);
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
  EXPECT_GE(Clock::now(), now + 60ms);
}

// A timer fires at its time while the tasks hold every worker there is: below its bound the pool keeps a
// worker for the timers, whether the last idle worker took a task after the timer was armed or before.
TEST(Executor, ATimerFiresAtItsTimeWhileTasksHoldEveryWorker) {
  const struct {
    const char* name;
    bool armedFirst;
  } cases[] = {{"armed, then the idle worker takes a task", true}, {"armed while every worker is busy", false}};
  for (const auto& c : cases) {
    Executor executor({.workers = 4});
    // One worker, left idle: the task below takes it.
    ASSERT_TRUE(executor.Submit(Context(), "warm-up", 30s, [](const Context&) {}));
    ASSERT_TRUE(executor.WaitIdle(60s));
    std::this_thread::sleep_for(20ms);  // until it waits again (the case is met either way)
    std::promise<void> fired;
    const auto arm = [&] {
      return executor.SubmitAt(Clock::now() + 20ms, "push deadline", [&] { fired.set_value(); }).has_value();
    };
    Gate gate;
    if (c.armedFirst) {
      ASSERT_TRUE(arm()) << c.name;
    }
    ASSERT_TRUE(executor.Submit(Context(), "push", 30s, gate.Holder())) << c.name;
    ASSERT_TRUE(WaitFor([&] { return gate.Held() == 1; })) << c.name;
    if (!c.armedFirst) {
      ASSERT_TRUE(arm()) << c.name;
    }
    EXPECT_TRUE(fired.get_future().wait_for(10s) == std::future_status::ready) << c.name << ": it waited for the task";
    gate.Open();
    EXPECT_TRUE(executor.WaitIdle(60s)) << c.name;
  }
}

// The stop fires every timer at once, so what a client held for later goes while tasks are still taken
// (the task a timer submits runs), then refuses timers; past its deadline it names what still runs or
// waits, drops what waits and refuses tasks.
TEST(Executor, TheStopFiresTimersDrainsThenNamesAndDropsWhatIsLeft) {
  test_support::ReportCollector reports;
  Executor executor({.workers = 1, .queued = 8});
  std::atomic<bool> retried{false};
  ASSERT_TRUE(executor.SubmitAt(Clock::now() + 1h, "journal event retry", [&] {
    EXPECT_TRUE(executor.Submit(Context(), "journal event", 30s, [&](const Context&) { retried = true; }));
  }));
  const auto left = executor.Stop(Clock::now() + 10s);
  EXPECT_TRUE(left.empty());
  EXPECT_TRUE(retried);
  EXPECT_TRUE(executor.Stopping());
  EXPECT_FALSE(executor.SubmitAt(Clock::now(), "late", [] {}));
  EXPECT_FALSE(executor.Submit(Context(), "journal event", 30s, [](const Context&) {}));
  EXPECT_EQ(reports.CountContaining("background task journal event: refused, the service is stopping"), 1u);

  executor.Resume();
  Gate gate;
  std::atomic<bool> droppedRan{false};
  ASSERT_TRUE(executor.Submit(Context(), "catch-up with the cloud", 30s, gate.Holder()));
  ASSERT_TRUE(WaitFor([&] { return gate.Held() == 1; }));
  ASSERT_TRUE(executor.Submit(Context(), "print ticket", 30s, [&](const Context&) { droppedRan = true; }));
  const auto named = executor.Stop(Clock::now() + 20ms);
  gate.Open();
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(named[0].name, "catch-up with the cloud");
  EXPECT_EQ(named[1].name, "print ticket");
  EXPECT_TRUE(executor.WaitIdle(60s));
  EXPECT_FALSE(droppedRan) << "a task queued past the stop's deadline ran against a closing store";
}

// What escapes a task or a timer is reported and the worker goes on; a task's context has its own
// deadline and none of the caller's cancellation.
TEST(Executor, EscapesAreReportedAndTasksGetContextsOfTheirOwn) {
  test_support::ReportCollector reports;
  Executor executor({.workers = 1, .queued = 8});
  auto [request, cancel] = Context().WithTimeout(1h);
  cancel();
  std::promise<bool> live;
  ASSERT_TRUE(executor.Submit(Context(), "journal event", 30s, [](const Context&) { throw 42; }));
  ASSERT_TRUE(executor.SubmitAt(Clock::now(), "push deadline", [] { throw std::runtime_error("gone"); }));
  ASSERT_TRUE(executor.Submit(request, "push", 30s, [&](const Context& ctx) {
    live.set_value(!ctx.Done() && ctx.Deadline().has_value());
  }));
  EXPECT_TRUE(live.get_future().get());
  ASSERT_TRUE(WaitFor([&] { return reports.Count() == 2; }));
  EXPECT_EQ(reports.CountContaining("background task journal event: unknown exception"), 1u);
  EXPECT_EQ(reports.CountContaining("background task push deadline: gone"), 1u);
}


// A task that waits on a peer (as a cloud call does) until its wait is ended, by the cancellation of its
// context or its stop.
class PeerWait {
 public:
  Executor::Task Task() {
    return [this](const Context& ctx) {
      const PeerWaitEnd ends = OnPeerWaitEnd(ctx, [this] {
        std::lock_guard lock(mu_);
        ended_ = true;
        changed_.notify_all();
      });
      std::unique_lock lock(mu_);
      started_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return ended_; });
      endedByTheStop_ = StopCame(ctx);
    };
  }
  void WaitStarted() {
    std::unique_lock lock(mu_);
    changed_.wait(lock, [this] { return started_; });
  }
  bool EndedByTheStop() {
    std::lock_guard lock(mu_);
    return endedByTheStop_;
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  bool started_ = false;
  bool ended_ = false;
  bool endedByTheStop_ = false;
};

// A task whose parent carries no stop ends its waits on peers as the executor's stop begins, so that a
// hung peer does not hold that stop; one whose parent carries a stop of its own (a request's, which comes
// earlier) keeps it. Resumed, the executor gives its tasks a stop that has not come.
TEST(Executor, ATaskWithoutAStopOfItsOwnEndsItsPeerWaitsAtTheExecutorsStop) {
  Executor executor({.workers = 2, .queued = 8});
  const struct {
    const char* name;
    bool fromARequest;
  } cases[] = {{"no stop of its own", false}, {"a request's stop", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [requests, endRequests] = Context().WithCancel();
    PeerWait wait;
    ASSERT_TRUE(executor.Submit(c.fromARequest ? WithStop(Context(), requests) : Context(), "push", 1h, wait.Task()));
    wait.WaitStarted();
    const auto left = executor.Stop(Clock::now() + (c.fromARequest ? 50ms : 60s));
    EXPECT_EQ(left.empty(), !c.fromARequest);
    endRequests();
    ASSERT_TRUE(executor.WaitIdle(60s));
    EXPECT_TRUE(wait.EndedByTheStop());
    executor.Resume();
    EXPECT_FALSE(executor.StopSignal().Done());
  }
}

// Shutdown joins the workers once no task runs, and the executor takes nothing more; a task still running
// at its deadline is named instead, and keeps its worker.
TEST(Executor, ShutdownJoinsTheWorkersOrNamesTheTasksStillRunning) {
  test_support::ReportCollector reports;
  Executor hung({.workers = 2, .queued = 8});
  Gate gate;
  ASSERT_TRUE(hung.Submit(Context(), "print ticket", 1h, gate.Holder()));
  ASSERT_TRUE(WaitFor([&] { return gate.Held() == 1; }));
  const auto left = hung.Shutdown(Clock::now() + 20ms);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].name, "print ticket");
  EXPECT_EQ(hung.Workers(), 1u);
  gate.Open();

  Executor ending({.workers = 2, .queued = 8});
  PeerWait wait;
  ASSERT_TRUE(ending.Submit(Context(), "push", 1h, wait.Task()));
  wait.WaitStarted();
  EXPECT_TRUE(ending.Shutdown(Clock::now() + 60s).empty());
  EXPECT_EQ(ending.Workers(), 0u);
  ending.Resume();
  EXPECT_FALSE(ending.Submit(Context(), "journal event", 30s, [](const Context&) {}));
  EXPECT_FALSE(ending.SubmitAt(Clock::now(), "push deadline", [] {}));
  EXPECT_EQ(reports.CountContaining("background task journal event: refused"), 1u);
}

}  // namespace
}  // namespace platform
