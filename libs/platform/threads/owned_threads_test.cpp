#include "libs/platform/threads/owned_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace platform {
namespace {

using namespace std::chrono_literals;

// The stop joins what has returned and leaves what is still at work at its deadline; that one is joined
// once it returns, by a later Join or the destructor.
TEST(OwnedThreads, JoinTakesTheThreadsThatReturnByTheDeadlineAndLeavesTheRest) {
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<int> finished{0};
  {
    OwnedThreads threads;
    threads.Start([&] { ++finished; });
    threads.Start([&, released] {
      released.wait();
      ++finished;
    });
    EXPECT_EQ(threads.Join(std::chrono::steady_clock::now() + 50ms), 1u);
    EXPECT_EQ(finished.load(), 1);
    EXPECT_EQ(threads.Running(), 1u);
    release.set_value();
    EXPECT_EQ(threads.Join(std::chrono::steady_clock::now() + 60s), 0u);
    EXPECT_EQ(threads.Running(), 0u);
    // A thread started later is joined by the destructor.
    threads.Start([&] { ++finished; });
  }
  EXPECT_EQ(finished.load(), 3);
}

}  // namespace
}  // namespace platform
