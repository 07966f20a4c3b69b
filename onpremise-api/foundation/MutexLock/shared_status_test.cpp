/*
 * Exercises the status object from one thread and from several: initial values and setters, a
 * refresh refused and released across threads, a section guarding a flag, and an unlock without a
 * lock. Each test makes its own SharedStatus, so no state passes between them.
 */
#include "onpremise-api/foundation/MutexLock/shared_status.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace MutexLock {
namespace {

TEST(MutexLock, AFreshStatusHasEverythingCleared) {
  SharedStatus c;
  EXPECT_FALSE(c.GetConnectedStatus());
  EXPECT_FALSE(c.GetSyncInProgress());
  EXPECT_TRUE(c.GetLastSuccessfulTime().IsZero());
  EXPECT_TRUE(c.GetLastSuccessfulSyncTime().IsZero());

  const platform::Time t = platform::Time::Unix(1700000000, 123);
  c.SetConnectedStatus(true);
  c.SetSyncInProgress(true);
  c.SetLastSuccessfulTime(t);
  c.SetLastSuccessfulSyncTime(t.Add(std::chrono::seconds(1)));
  EXPECT_TRUE(c.GetConnectedStatus());
  EXPECT_TRUE(c.GetSyncInProgress());
  EXPECT_EQ(c.GetLastSuccessfulTime(), t);
  EXPECT_EQ(c.GetLastSuccessfulSyncTime(), t.Add(std::chrono::seconds(1)));
}

TEST(MutexLock, SecondRefreshIsRefusedUntilTheFirstReleasesEvenFromAnotherThread) {
  SharedStatus c;
  ASSERT_TRUE(c.LockRefreshDatabase());
  // Starts as true so that the check below fails unless the thread really was refused. The join
  // comes before the read, so the plain bool needs no lock.
  bool second = true;
  std::thread([&] { second = c.LockRefreshDatabase(); }).join();
  EXPECT_FALSE(second);
  std::thread([&] { c.UnlockRefreshDatabase(); }).join();
  EXPECT_TRUE(c.LockRefreshDatabase());
  c.UnlockRefreshDatabase();
}

TEST(MutexLock, IntervalSchedulerStartsOnceUnderManyStarters) {
  SharedStatus c;
  bool started = false;  // the business logic's own flag, guarded by the section
  std::atomic<int> starts{0};
  std::vector<std::thread> starters;
  for (int i = 0; i < 16; ++i) {
    starters.emplace_back([&] {
      c.LockIsIntervalCheckingEnabled();
      // The test and the set must happen in one section; otherwise two of the 16 threads could
      // both see false and starts would exceed 1.
      if (!started) {
        started = true;
        ++starts;
      }
      c.UnlockIsIntervalCheckingEnabled();
    });
  }
  for (auto& t : starters) t.join();
  EXPECT_EQ(starts, 1);
}

TEST(MutexLock, StrayUnlockDoesNotBreakTheLock) {
  SharedStatus c;
  // Leaves the flag false, as it was. The next lock therefore succeeds once and the one after it
  // is refused; the stray unlock is not saved up as a second admission.
  c.UnlockRefreshDatabase();
  ASSERT_TRUE(c.LockRefreshDatabase());
  EXPECT_FALSE(c.LockRefreshDatabase());
  c.UnlockRefreshDatabase();
}

}  // namespace
}  // namespace MutexLock
