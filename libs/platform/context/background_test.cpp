/*
 * Exercises the background functions on the process's real executor, with real threads and clocks.
 * The tests share that executor, so each waits for it to go idle, and one that stops it must
 * resume it or later submissions would be refused. Tasks report through atomics captured by
 * reference, which relies on that wait coming before the test's locals go.
 */
#include "libs/platform/context/background.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "testing/support/reports.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

const ContextKey kBill("bill");

TEST(Background, TaskKeepsValuesOutlivesTheRequestAndHasItsOwnDeadline) {
  auto [request, cancel] = Context().WithValue(kBill, std::string("b1")).WithTimeout(1h);
  std::atomic<bool> release{false}, sawValue{false}, aliveAfterRequest{false}, ownDeadline{false};
  EXPECT_TRUE(RunInBackground(request, "push open bill", 30s, [&](const Context& ctx) {
    sawValue = ctx.ValueAs<std::string>(kBill) && *ctx.ValueAs<std::string>(kBill) == "b1";
    // The request has an hour and the task 30 s, so the earlier deadline seen here is the task's
    // own.
    ownDeadline = ctx.Deadline().has_value() && ctx.Deadline() < request.Deadline();
    while (!release) std::this_thread::sleep_for(1ms);
    aliveAfterRequest = !ctx.Done();
  }));
  // Cancelling before the release makes the task check its context after the request has ended; in
  // the other order it could finish first and prove nothing.
  cancel();
  release = true;
  ASSERT_TRUE(WaitForBackgroundTasks(60s));
  EXPECT_TRUE(sawValue);
  EXPECT_TRUE(ownDeadline);
  EXPECT_TRUE(aliveAfterRequest);
}

TEST(Background, EscapingExceptionIsCaughtAndReported) {
  test_support::ReportCollector reports;
  EXPECT_TRUE(RunInBackground(Context(), "journal event", 30s, [](const Context&) { throw std::runtime_error("disk gone"); }));
  // An int is no std::exception and carries no message, so this covers the other kind of throw.
  EXPECT_TRUE(RunInBackground(Context(), "journal event", 30s, [](const Context&) { throw 42; }));
  ASSERT_TRUE(WaitForBackgroundTasks(60s));
  EXPECT_EQ(reports.CountContaining("journal event: disk gone"), 1u);
  EXPECT_EQ(RunningBackgroundTasks(), 0u);
}

TEST(Background, TaskSeesItsDeadlinePass) {
  std::atomic<bool> expired{false};
  EXPECT_TRUE(RunInBackground(Context(), "short", 20ms, [&](const Context& ctx) {
    // Wakes at the earlier of the two limits, so after about 20 ms, not 60 s.
    ctx.WaitDone(60s);
    expired = ctx.Err().Is(ErrDeadlineExceeded);
  }));
  ASSERT_TRUE(WaitForBackgroundTasks(60s));
  EXPECT_TRUE(expired);
}

// The stop waits for the tasks running and for those they start meanwhile (a journal round that starts a
// push), then refuses new ones.
TEST(Background, TheStopWaitsForTheTasksAndWhatTheyStartThenRefusesNewOnes) {
  test_support::ReportCollector reports;
  std::atomic<bool> release{false};
  std::atomic<int> ended{0};
  std::atomic<bool> sawStopping{false};
  EXPECT_FALSE(BackgroundTasksStopping());
  EXPECT_TRUE(RunInBackground(Context(), "journal event", 30s, [&](const Context&) {
    while (!release) std::this_thread::sleep_for(1ms);
    sawStopping = BackgroundTasksStopping();  // the tasks the stop waits for can tell it has begun
    EXPECT_TRUE(RunInBackground(Context(), "push", 30s, [&](const Context&) {
      // Lets the push outlast the task that started it, so the stop has to wait for both.
      std::this_thread::sleep_for(20ms);
      ++ended;
    }));
    ++ended;
  }));
  // The stop blocks this thread, so another one must release the task; the 50 ms give the stop
  // time to begin first.
  std::thread releaser([&] {
    std::this_thread::sleep_for(50ms);
    release = true;
  });
  const auto left = StopBackgroundTasks(std::chrono::steady_clock::now() + 60s);
  releaser.join();
  EXPECT_TRUE(left.empty());
  EXPECT_EQ(ended, 2);
  EXPECT_TRUE(sawStopping);
  EXPECT_FALSE(RunInBackground(Context(), "journal event", 30s, [](const Context&) {}));
  EXPECT_EQ(reports.CountContaining("background task journal event: refused, the service is stopping"), 1u);
  ResumeBackgroundTasksForTesting();
  EXPECT_FALSE(BackgroundTasksStopping());
  EXPECT_TRUE(RunInBackground(Context(), "journal event", 30s, [](const Context&) {}));
  ASSERT_TRUE(WaitForBackgroundTasks(60s));
}

// A task that has not ended at the stop's deadline is named, with how long it has run.
TEST(Background, TheStopNamesTheTasksStillRunningAtItsDeadline) {
  std::atomic<bool> release{false};
  EXPECT_TRUE(RunInBackground(Context(), "catch-up with the cloud", 30s, [&](const Context&) {
    while (!release) std::this_thread::sleep_for(1ms);
  }));
  const auto left = StopBackgroundTasks(std::chrono::steady_clock::now() + 20ms);
  // Comes before the assertion that may return early, as a task left spinning would hold up later
  // waits.
  release = true;
  ResumeBackgroundTasksForTesting();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].name, "catch-up with the cloud");
  EXPECT_GT(left[0].running, Duration::zero());
  ASSERT_TRUE(WaitForBackgroundTasks(60s));
}

}  // namespace
}  // namespace platform
