#include "libs/platform/context/context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace platform {
namespace {

using namespace std::chrono_literals;

const ContextKey kUser("user");
const ContextKey kOtherUser("user");  // same name, different identity

TEST(Context, DerivedValuesHideOlderOnesAndNeverChangeTheParent) {
  const Context root;
  const Context a = root.WithValue(kUser, std::string("ana")).WithValue("endpoint", std::string("/bills"));
  const Context b = a.WithValue(kUser, std::string("bor"));
  EXPECT_EQ(*b.ValueAs<std::string>(kUser), "bor");
  EXPECT_EQ(*a.ValueAs<std::string>(kUser), "ana");
  EXPECT_EQ(*b.ValueAs<std::string>("endpoint"), "/bills");
  EXPECT_EQ(root.Value(kUser), nullptr);
  EXPECT_EQ(b.Value(kOtherUser), nullptr);
  EXPECT_EQ(b.Value("user"), nullptr);           // a text key is not an identity key
  EXPECT_EQ(b.ValueAs<int>("endpoint"), nullptr);  // present but of another type
}

TEST(Context, CancellationReachesChildrenNotParents) {
  auto [parent, cancelParent] = Context().WithCancel();
  auto [child, cancelChild] = parent.WithCancel();
  auto [sibling, cancelSibling] = parent.WithCancel();
  cancelChild();
  EXPECT_TRUE(child.Err().Is(ErrCanceled));
  EXPECT_FALSE(parent.Done());
  EXPECT_FALSE(sibling.Done());
  std::thread canceller([cancel = cancelParent] { cancel(); });
  EXPECT_TRUE(sibling.WaitDone(60s));
  canceller.join();
  EXPECT_TRUE(sibling.Err().Is(ErrCanceled));
  // Born of a done parent: done at once.
  EXPECT_TRUE(parent.WithCancel().first.Done());
  cancelSibling();  // harmless after the fact
}

TEST(Context, DeadlineEndsTheContextAndTheEarliestCounts) {
  auto [outer, c1] = Context().WithTimeout(100ms);
  auto [inner, c2] = outer.WithTimeout(1h);
  EXPECT_EQ(inner.Deadline(), outer.Deadline());
  EXPECT_TRUE(inner.WaitDone(60s));
  EXPECT_TRUE(inner.Err().Is(ErrDeadlineExceeded));
  EXPECT_FALSE(Context().Deadline().has_value());
  EXPECT_FALSE(Context().WaitDone(1ms));
}

TEST(Context, DetachedKeepsValuesAndSpanButNotCancellation) {
  auto [request, cancel] = Context().WithValue(kUser, 1).WithTimeout(1h);
  const Context detached = request.Detached();
  cancel();
  EXPECT_TRUE(request.Done());
  EXPECT_FALSE(detached.Done());
  EXPECT_FALSE(detached.Deadline().has_value());
  EXPECT_EQ(*detached.ValueAs<int>(kUser), 1);
}

// A wait that can't poll ends at the cancellation: its callback runs once, whichever way the cancellation
// comes and whenever the callback was registered; an unregistered one never runs.
TEST(Context, OnCancelRunsOnceForACancellationBeforeOrAfterItsRegistration) {
  struct Case {
    const char* name;
    bool cancelFirst;     // cancelled before the callback is registered
    bool throughParent;   // the parent's cancellation, not the context's own
    bool unregisterFirst; // the registration is dropped before the cancellation
    int wantRuns;
  } cases[] = {
      {"own cancel after registering", false, false, false, 1},
      {"parent's cancel after registering", false, true, false, 1},
      {"own cancel before registering", true, false, false, 1},
      {"parent's cancel before registering", true, true, false, 1},
      {"dropped before the cancel", false, false, true, 0},
  };
  for (const auto& c : cases) {
    auto [parent, cancelParent] = Context().WithCancel();
    auto [child, cancelChild] = parent.WithCancel();
    const auto cancel = [&, cancelParent = cancelParent, cancelChild = cancelChild] {
      c.throughParent ? cancelParent() : cancelChild();
    };
    std::atomic<int> runs{0};
    if (c.cancelFirst) cancel();
    {
      CancelCallback kept = child.OnCancel([&] { ++runs; });
      if (!c.cancelFirst && !c.unregisterFirst) cancel();
    }
    cancel();
    cancel();
    EXPECT_EQ(runs.load(), c.wantRuns) << c.name;
  }
}

TEST(Context, OnCancelIgnoresADeadlineAndAContextThatCannotBeCancelled) {
  std::atomic<int> runs{0};
  auto [timed, release] = Context().WithTimeout(1ms);
  CancelCallback onTimed = timed.OnCancel([&] { ++runs; });
  CancelCallback onRoot = Context().OnCancel([&] { ++runs; });
  EXPECT_TRUE(timed.WaitDone(60s));
  EXPECT_EQ(runs.load(), 0);
  release();  // the release is a cancellation
  EXPECT_EQ(runs.load(), 1);
}

// Dropping the registration while the callback runs on the cancelling thread waits for the callback: what
// it touches may go once the registration is gone.
TEST(Context, DroppingTheRegistrationWaitsForACallbackUnderWay) {
  auto [ctx, cancel] = Context().WithCancel();
  std::atomic<bool> entered{false};
  std::atomic<bool> finished{false};
  auto kept = std::make_unique<CancelCallback>(ctx.OnCancel([&] {
    entered = true;
    std::this_thread::sleep_for(50ms);
    finished = true;
  }));
  std::thread canceller([cancel = cancel] { cancel(); });
  while (!entered) std::this_thread::yield();
  kept.reset();
  EXPECT_TRUE(finished.load());
  canceller.join();
}

}  // namespace
}  // namespace platform
