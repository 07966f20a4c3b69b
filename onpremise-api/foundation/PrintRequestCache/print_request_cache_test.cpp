#include "onpremise-api/foundation/PrintRequestCache/print_request_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <thread>

namespace PrintRequestCache {
namespace {

using namespace std::chrono_literals;
using SteadyTime = std::chrono::steady_clock::time_point;

// A cache whose entries age only when the test moves its clock.
class CacheTest : public ::testing::Test {
 protected:
  Cache cache_{[this] { return now_.load(); }};
  std::atomic<SteadyTime> now_{SteadyTime() + 1000h};

  void advance(std::chrono::seconds by) { now_.store(now_.load() + by); }

  // A delivery that gets the lock, as the caller expects it.
  std::shared_ptr<RequestCache> mayPrint(const std::string& id) {
    auto locked = cache_.LockPrintRequest(id, 1s);
    EXPECT_TRUE(locked) << id;
    if (!locked) return nullptr;
    EXPECT_FALSE(locked->confirmed) << id;
    return locked->entry;
  }
  bool alreadyPrinted(const std::string& id, platform::Duration timeout = 1s) {
    auto locked = cache_.LockPrintRequest(id, timeout);
    return locked && locked->confirmed;
  }
};

TEST_F(CacheTest, AnOverlappingDeliveryWaitsAndLearnsThatTheJobPrinted) {
  auto first = mayPrint("job-1");
  auto second = std::async(std::launch::async, [&] { return cache_.LockPrintRequest("job-1", 10s); });
  EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout) << "it waits while the first prints";
  first->Confirm();
  first->Unlock();
  auto answered = second.get();
  ASSERT_TRUE(answered);
  EXPECT_TRUE(answered->confirmed);
  // It did not keep the lock: a third delivery is answered at once as well, and nothing is held.
  EXPECT_TRUE(alreadyPrinted("job-1", 0s));
  EXPECT_EQ(cache_.Sweep(), 0u);
  advance(121s);
  EXPECT_EQ(cache_.Sweep(), 1u) << "a held lock would keep it";
}

TEST_F(CacheTest, AfterAFailedPrintTheWaitingDeliveryPrints) {
  auto first = mayPrint("job-1");
  auto second = std::async(std::launch::async, [&] { return cache_.LockPrintRequest("job-1", 10s); });
  EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
  first->Unlock();  // the print failed: nothing confirmed
  auto answered = second.get();
  ASSERT_TRUE(answered);
  EXPECT_FALSE(answered->confirmed);
  EXPECT_EQ(answered->entry, first) << "the same job, now held by the second delivery";
  answered->entry->Confirm();
  answered->entry->Unlock();
  EXPECT_TRUE(alreadyPrinted("job-1"));
}

TEST_F(CacheTest, ALongPrintMakesTheOtherDeliveryTimeOut) {
  auto first = mayPrint("job-1");
  auto second = cache_.LockPrintRequest("job-1", 30ms);
  ASSERT_FALSE(second);
  EXPECT_TRUE(second.error().Is(ErrLockTimeout));
  EXPECT_EQ(second.error().Message(), "timeout acquiring request lock");
  first->Unlock();
}

TEST_F(CacheTest, JobsWithoutIdAreNeverDeduplicated) {
  auto first = mayPrint("");
  first->Confirm();  // held and confirmed: neither counts for the next one
  auto second = mayPrint("");
  EXPECT_NE(first, second);
  EXPECT_EQ(cache_.Size(), 0u);
  second->Unlock();
  first->Unlock();
}

TEST_F(CacheTest, ATimeOutOfZeroNeverTriesTheLock) {
  auto free = cache_.LockPrintRequest("job-1", 0s);
  ASSERT_FALSE(free);
  EXPECT_TRUE(free.error().Is(ErrLockTimeout));
  auto printed = mayPrint("job-1");
  printed->Confirm();
  printed->Unlock();
  EXPECT_TRUE(alreadyPrinted("job-1", 0s)) << "a confirmed job is still reported as such";
}

TEST_F(CacheTest, AnIdIsRememberedForTheMemoryWindow) {
  auto printed = mayPrint("job-1");
  printed->Confirm();
  printed->Unlock();

  advance(100s);
  EXPECT_EQ(cache_.Sweep(), 0u);
  EXPECT_TRUE(alreadyPrinted("job-1")) << "100 s later it is answered without printing";

  advance(20s);  // exactly 120 s old: not yet past the age
  EXPECT_EQ(cache_.Sweep(), 0u);
  advance(480s);  // ten minutes after the first delivery
  EXPECT_EQ(cache_.Sweep(), 1u);
  EXPECT_EQ(cache_.Size(), 0u);
  auto again = mayPrint("job-1");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, printed) << "treated as new";
  again->Unlock();
}

TEST_F(CacheTest, TheSweepLeavesEntriesThatADeliveryHolds) {
  auto held = mayPrint("job-1");
  auto done = mayPrint("job-2");
  done->Unlock();
  advance(121s);
  EXPECT_EQ(cache_.Sweep(), 1u);
  EXPECT_EQ(cache_.Size(), 1u);
  held->Unlock();
  EXPECT_EQ(cache_.Sweep(), 1u);
}

// A second delivery waits on the first; between two of its tries the test's step runs once (there the
// first delivery finishes and the sweep removes the entry the second one found).
class CacheSweepRace : public ::testing::Test {
 protected:
  Cache cache_{[this] { return now_.load(); }, [this] {
                 if (auto step = std::exchange(betweenTries_, nullptr)) step();
                 std::this_thread::sleep_for(1ms);
               }};
  std::atomic<SteadyTime> now_{SteadyTime() + 1000h};
  std::function<void()> betweenTries_;

  // The first delivery ends with `printed` and the sweep runs while the second waits; the second's result.
  platform::Result<Lock> raceWithTheSweep(const std::shared_ptr<RequestCache>& first, bool printed) {
    betweenTries_ = [&] {
      if (printed) first->Confirm();
      first->Unlock();
      now_.store(now_.load() + 121s);
      EXPECT_EQ(cache_.Sweep(), 1u);
    };
    return cache_.LockPrintRequest("job-1", 2s);
  }
};

// Instead of waiting on the removed entry until it times out, the delivery looks the id up again and
// prints.
TEST_F(CacheSweepRace, ADeliveryThatFoundARemovedEntryGetsAFreshOne) {
  auto first = cache_.LockPrintRequest("job-1", 1s);
  ASSERT_TRUE(first);
  auto second = raceWithTheSweep(first->entry, false);
  ASSERT_TRUE(second) << second.error().Message();
  EXPECT_FALSE(second->confirmed);
  EXPECT_NE(second->entry, first->entry);
  EXPECT_EQ(cache_.Size(), 1u);
  // The fresh entry is the one the cache remembers: a confirmation through it counts.
  second->entry->Confirm();
  second->entry->Unlock();
  auto third = cache_.LockPrintRequest("job-1", 0s);
  ASSERT_TRUE(third);
  EXPECT_TRUE(third->confirmed);
}

TEST_F(CacheSweepRace, AConfirmedRemovedEntryStillCountsAsPrinted) {
  auto first = cache_.LockPrintRequest("job-1", 1s);
  ASSERT_TRUE(first);
  auto second = raceWithTheSweep(first->entry, true);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->confirmed);
}

TEST(ProcessWideCache, IsOneCache) {
  EXPECT_EQ(&Default(), &Default());
  // The process keeps what it saw: an id of its own for every run of this test.
  static int run = 0;
  const std::string id = "process-wide-job-" + std::to_string(++run);
  auto locked = LockPrintRequest(id, 1s);
  ASSERT_TRUE(locked);
  EXPECT_FALSE(locked->confirmed);
  locked->entry->Confirm();
  locked->entry->Unlock();
  auto again = Default().LockPrintRequest(id, 1s);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->confirmed);
}

}  // namespace
}  // namespace PrintRequestCache
