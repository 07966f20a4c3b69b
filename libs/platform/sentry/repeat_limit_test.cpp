#include "libs/platform/sentry/repeat_limit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace platform::sentry {
namespace {

using namespace std::chrono_literals;

// A clock that moves only when the test says so.
class ManualClock {
 public:
  RepeatLimit::Clock Fn() {
    return [this] { return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(now_.load())); };
  }
  void Advance(std::chrono::steady_clock::duration d) { now_ += std::chrono::nanoseconds(d).count(); }

 private:
  std::atomic<std::int64_t> now_{std::chrono::nanoseconds(1h).count()};
};

// Admits `n` reports of one key and says how many were let through.
int Sent(RepeatLimit& limit, int n, std::string_view message, std::string_view endpoint = "") {
  int sent = 0;
  for (int i = 0; i < n; ++i) sent += limit.Admit(message, endpoint).Send ? 1 : 0;
  return sent;
}

TEST(RepeatLimit, RepeatsBeyondTheLimitAreDroppedAndCountedUntilTheMinuteEnds) {
  ManualClock clock;
  RepeatLimit limit({}, clock.Fn());
  EXPECT_EQ(Sent(limit, 5, "not found", "/api/onpremise/v1/products"), 5);
  EXPECT_EQ(Sent(limit, 3, "not found", "/api/onpremise/v1/products"), 0);
  EXPECT_EQ(limit.Dropped(), 3u);

  // Another endpoint, a process-wide report and another message are other keys.
  EXPECT_EQ(Sent(limit, 5, "not found", "/api/onpremise/v1/rooms"), 5);
  EXPECT_EQ(Sent(limit, 5, "not found"), 5);
  EXPECT_EQ(Sent(limit, 5, "not found: products", "/api/onpremise/v1/"), 5);
  // The message and the endpoint are not simply joined.
  EXPECT_EQ(Sent(limit, 5, "not found: products/api/onpremise/v1/"), 5);
  EXPECT_EQ(limit.Dropped(), 3u);

  clock.Advance(59s);
  EXPECT_EQ(Sent(limit, 1, "not found", "/api/onpremise/v1/products"), 0);
  clock.Advance(1s);
  EXPECT_EQ(Sent(limit, 6, "not found", "/api/onpremise/v1/products"), 5);
  EXPECT_EQ(limit.Dropped(), 5u);

  limit.ForgetKeys();
  EXPECT_EQ(Sent(limit, 5, "not found", "/api/onpremise/v1/products"), 5);
  EXPECT_EQ(limit.Dropped(), 5u);
}

TEST(RepeatLimit, DropsAreAnnouncedAtOnceThenAtMostOnceAMinute) {
  ManualClock clock;
  RepeatLimit limit({.PerKey = 1}, clock.Fn());
  auto announce = [&](std::string_view message) { return limit.Admit(message, "").Announce; };
  EXPECT_EQ(announce("a"), 0u);   // sent
  EXPECT_EQ(announce("a"), 1u);   // the first drop
  EXPECT_EQ(announce("a"), 0u);
  EXPECT_EQ(announce("a"), 0u);
  clock.Advance(30s);
  EXPECT_EQ(announce("b"), 0u);   // sent
  EXPECT_EQ(announce("b"), 0u);   // dropped; the drops wait for the minute
  clock.Advance(30s);
  EXPECT_EQ(announce("c"), 3u);   // sent, and the three dropped since the first are told
  EXPECT_EQ(announce("c"), 0u);   // dropped, told with the next report a minute on
  clock.Advance(5min);
  EXPECT_EQ(announce("c"), 1u);   // a new window: sent, and the earlier drop is told
  EXPECT_EQ(announce("c"), 0u);
  EXPECT_EQ(limit.Dropped(), 6u);
}

TEST(RepeatLimit, TheTableOfKeysIsBoundedAndFreesClosedWindows) {
  ManualClock clock;
  RepeatLimit limit({.PerKey = 2, .MaxKeys = 3}, clock.Fn());
  for (const char* path : {"/a", "/b", "/c"}) EXPECT_EQ(Sent(limit, 1, "not found", path), 1) << path;
  // A flood of ever new keys gets no further while the windows are open.
  EXPECT_EQ(Sent(limit, 1, "not found", "/d"), 0);
  EXPECT_EQ(Sent(limit, 1, "not found", "/a"), 1);  // known keys keep their allowance
  EXPECT_EQ(limit.Dropped(), 1u);
  clock.Advance(1min);
  EXPECT_EQ(Sent(limit, 2, "not found", "/d"), 2);
  EXPECT_EQ(Sent(limit, 2, "not found", "/e"), 2);
}

TEST(RepeatLimit, ConcurrentRepeatsPassExactlyTheLimit) {
  RepeatLimit limit;
  std::atomic<int> sent{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] { sent += Sent(limit, 100, "websocket message: not JSON"); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(sent.load(), 5);
  EXPECT_EQ(limit.Dropped(), 795u);
}

}  // namespace
}  // namespace platform::sentry
