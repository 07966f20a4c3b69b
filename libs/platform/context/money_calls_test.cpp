#include "libs/platform/context/money_calls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "libs/platform/context/stop.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// The stop waits for a call admitted before it, for as long as its hold lives, and refuses every call after
// it; what is still out at the deadline is named with what to check.
TEST(MoneyCalls, TheStopWaitsForACallOutAndRefusesNewOnes) {
  auto calls = std::make_shared<MoneyCalls>();
  auto charge = calls->Begin("card payment for bill B", "the terminal's last transaction");
  ASSERT_TRUE(charge);
  calls->Close();
  auto late = calls->Begin("card payment for bill C", "");
  ASSERT_FALSE(late);
  EXPECT_TRUE(late.error().Is(ErrStopping));

  const auto left = calls->Await(std::chrono::steady_clock::now() + 20ms);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].what, "card payment for bill B");
  EXPECT_EQ(left[0].check, "the terminal's last transaction");
  EXPECT_GE(left[0].running, 20ms);

  auto waited = std::async(std::launch::async, [&] { return calls->Await(std::chrono::steady_clock::now() + 1h); });
  std::this_thread::sleep_for(10ms);
  { MoneyCallHold answered = std::move(*charge); }
  EXPECT_TRUE(waited.get().empty());
  EXPECT_EQ(calls->OutNow(), 0u);
}

// Work that made a money call keeps it out until the work ends, and may finish what it began (a reversal)
// after the stop's beginning; other work may not start one. Without MoneyCalls a context's own stop refuses.
TEST(MoneyCalls, WorkKeepsItsCallsUntilItEndsAndMayFinishThem) {
  auto calls = std::make_shared<MoneyCalls>();
  auto [signal, stop] = Context().WithCancel();
  const Context server = WithMoneyCalls(WithStop(Context(), signal), calls);
  auto work = std::make_shared<MoneyWork>();
  const Context request = WithMoneyWork(server, work);
  const Context other = WithMoneyWork(server, std::make_shared<MoneyWork>());

  {
    auto charge = BeginMoneyCall(request, "charge", "check");
    ASSERT_TRUE(charge);
  }
  EXPECT_TRUE(work->Holds());
  EXPECT_EQ(calls->OutNow(), 1u);  // the work keeps it past its hold

  calls->Close();
  stop();
  EXPECT_TRUE(BeginMoneyCall(request, "reversal of the charge", "check"));
  auto refused = BeginMoneyCall(other, "another charge", "check");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is(ErrStopping));

  work->End();
  EXPECT_EQ(calls->OutNow(), 0u);
  // A hold handed to work that has ended goes at once.
  auto open = std::make_shared<MoneyCalls>();
  auto lateHold = open->Begin("after the end", "");
  ASSERT_TRUE(lateHold);
  work->Keep(std::move(*lateHold));
  EXPECT_EQ(open->OutNow(), 0u);

  struct Case {
    const char* name;
    Context ctx;
    bool admitted;
  } cases[] = {
      {"no money calls, no stop", Context(), true},
      {"no money calls, the stop came", WithStop(Context(), signal), false},
      {"no money calls, the stop came, detached", WithStop(Context(), signal).Detached(), false},
  };
  for (const auto& c : cases) {
    auto begun = BeginMoneyCall(c.ctx, "charge", "check");
    EXPECT_EQ(begun.has_value(), c.admitted) << c.name;
  }
}

}  // namespace
}  // namespace platform
