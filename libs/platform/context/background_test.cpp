#include "libs/platform/context/background.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "testing/support/reports.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

const ContextKey kBill("bill");

TEST(Background, TaskKeepsValuesOutlivesTheRequestAndHasItsOwnDeadline) {
  auto [request, cancel] = Context().WithValue(kBill, std::string("b1")).WithTimeout(1h);
  std::atomic<bool> release{false}, sawValue{false}, aliveAfterRequest{false}, ownDeadline{false};
  RunInBackground(request, "push open bill", 30s, [&](const Context& ctx) {
    sawValue = ctx.ValueAs<std::string>(kBill) && *ctx.ValueAs<std::string>(kBill) == "b1";
    ownDeadline = ctx.Deadline().has_value() && ctx.Deadline() < request.Deadline();
    while (!release) std::this_thread::sleep_for(1ms);
    aliveAfterRequest = !ctx.Done();
  });
  cancel();
  release = true;
  ASSERT_TRUE(WaitForBackgroundTasks(60s));
  EXPECT_TRUE(sawValue);
  EXPECT_TRUE(ownDeadline);
  EXPECT_TRUE(aliveAfterRequest);
}

TEST(Background, EscapingExceptionIsCaughtAndReported) {
  test_support::ReportCollector reports;
  RunInBackground(Context(), "journal event", 30s, [](const Context&) { throw std::runtime_error("disk gone"); });
  RunInBackground(Context(), "journal event", 30s, [](const Context&) { throw 42; });
  ASSERT_TRUE(WaitForBackgroundTasks(60s));
  EXPECT_EQ(reports.CountContaining("journal event: disk gone"), 1u);
  EXPECT_EQ(RunningBackgroundTasks(), 0u);
}

TEST(Background, TaskSeesItsDeadlinePass) {
  std::atomic<bool> expired{false};
  RunInBackground(Context(), "short", 20ms, [&](const Context& ctx) {
    ctx.WaitDone(60s);
    expired = ctx.Err().Is(ErrDeadlineExceeded);
  });
  ASSERT_TRUE(WaitForBackgroundTasks(60s));
  EXPECT_TRUE(expired);
}

}  // namespace
}  // namespace platform
