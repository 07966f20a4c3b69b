// The interval scheduler: its sync period, its tickers, its start conditions and wrapper handshake, its
// ticks fed by the test, and its end (stop signal, root destroyed), against a scripted cloud link
// and a real store file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "libs/platform/context/background.h"
#include "libs/platform/context/stop.h"
#include "onpremise-api/Logic/cloud_stand_in.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "testing/http_fake/http_fake.h"

namespace Logic {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 20s;

// ---- the sync period ----

TEST(SchedulerSyncPeriod, WholeMinutesOfTheDurationTextAndOneBelowTwoMinutesOrWithoutADuration) {
  struct Case {
    std::string text;
    std::int64_t every;
  } cases[] = {
      {"", 1},          {"junk", 1},     {"5", 1},           {"0", 1},         {"5 m", 1},
      {"5min", 1},      {"1d", 1},       {"90s", 1},         {"1m", 1},        {"1m59.999s", 1},
      {"-5m", 1},       {"1.5m", 1},     {"119999ms", 1},    {"2m", 2},        {"120000ms", 2},
      {"150s", 2},      {"2.5m", 2},     {"299s", 4},        {"5m", 5},        {"+3m", 3},
      {"5m59s", 5},     {"10m", 10},     {"1h", 60},         {"1h30m", 90},    {"0.5h", 30},
      {"3600000000000ns", 60},           {"9999999999999h", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Link::periodicCloudSyncEveryTicks(c.text), c.every) << '"' << c.text << '"';
  }
}

TEST(SchedulerSyncPeriod, ThePeriodInUseIsSaidAndASettingReadOtherwiseThanWrittenIsNamedWithIt) {
  const std::string notADuration = "\": not a duration such as \"5m\"; syncing every 1 minute";
  const std::string underTwoMinutes = "\": under 2 minutes; syncing every 1 minute";
  struct Case {
    std::optional<std::string_view> text;  // nothing: unset
    std::string notice;
  } cases[] = {
      // Unset: the default period, said as such.
      {std::nullopt, "syncing every 1 minute (PERIODIC_CLOUD_SYNC_INTERVAL unset: the default)"},
      // Read as written: the period in use, in whole minutes, with the setting it came from.
      {"1m", "syncing every 1 minute (PERIODIC_CLOUD_SYNC_INTERVAL \"1m\")"},
      {"60s", "syncing every 1 minute (PERIODIC_CLOUD_SYNC_INTERVAL \"60s\")"},
      {"2m", "syncing every 2 minutes (PERIODIC_CLOUD_SYNC_INTERVAL \"2m\")"},
      {"150s", "syncing every 2 minutes (PERIODIC_CLOUD_SYNC_INTERVAL \"150s\")"},
      {"5m", "syncing every 5 minutes (PERIODIC_CLOUD_SYNC_INTERVAL \"5m\")"},
      {"1h30m", "syncing every 90 minutes (PERIODIC_CLOUD_SYNC_INTERVAL \"1h30m\")"},
      // Not a duration: a bare number, a unit the reading does not know, nothing at all.
      {"5", "PERIODIC_CLOUD_SYNC_INTERVAL \"5" + notADuration},
      {"5min", "PERIODIC_CLOUD_SYNC_INTERVAL \"5min" + notADuration},
      {"", "PERIODIC_CLOUD_SYNC_INTERVAL \"" + notADuration},
      // A duration raised or cut to the one-minute period.
      {"90s", "PERIODIC_CLOUD_SYNC_INTERVAL \"90s" + underTwoMinutes},
      {"1m59s", "PERIODIC_CLOUD_SYNC_INTERVAL \"1m59s" + underTwoMinutes},
      {"30s", "PERIODIC_CLOUD_SYNC_INTERVAL \"30s" + underTwoMinutes},
      {"-5m", "PERIODIC_CLOUD_SYNC_INTERVAL \"-5m" + underTwoMinutes},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Link::periodicCloudSyncNotice(c.text), c.notice) << (c.text ? '"' + std::string(*c.text) + '"' : "unset");
  }
}

// ---- the tickers ----

TEST(SchedulerTickGrid, ATickTakenLateLeavesOneTickDueAndDropsTheRest) {
  const auto t0 = TickGrid::Clock::now();
  TickGrid grid(t0, 60s);
  EXPECT_EQ(grid.Due(), t0 + 60s);
  grid.Take(t0 + 60s);
  EXPECT_EQ(grid.Due(), t0 + 120s);
  // Its work ran until 5 min 10 s: one tick is due at once ...
  const auto late = t0 + 310s;
  EXPECT_LE(grid.Due(), late);
  grid.Take(late);
  // ... and the grid points passed meanwhile are gone: the next is the next one on the grid.
  EXPECT_EQ(grid.Due(), t0 + 360s);
  // Taken a little after it fell due, the grid stays where it was.
  grid.Take(t0 + 361s);
  EXPECT_EQ(grid.Due(), t0 + 420s);
}

TEST(SchedulerTickGrid, TheSteadyTickersEndOnTheStopSignal) {
  auto ticks = NewSteadyIntervalTicks(1h, 3h);
  auto [stop, close] = platform::Context::Background().WithCancel();
  std::thread closer([close = close] {
    std::this_thread::sleep_for(20ms);
    close();
  });
  EXPECT_EQ(ticks->Wait(stop), IntervalTick::Stopped);
  closer.join();
}

// ---- ticks fed by the test ----

// What the test and the scheduler's tickers share: ticks handed over and whether the loop waits.
struct TickFeed {
  std::mutex mu;
  std::condition_variable changed;
  std::deque<IntervalTick> queued;
  int tickers = 0;  // tickers made (scheduler runs that reached their loop)
  int waits = 0;    // waits begun
  int stops = 0;    // waits that ended on the stop signal
  bool waiting = false;

  bool Waiting() {
    std::lock_guard lock(mu);
    return waiting && queued.empty();
  }
  // Blocks until the loop waits for a tick; false when it does not within kPatience.
  bool AwaitWaiting() {
    std::unique_lock lock(mu);
    return changed.wait_for(lock, kPatience, [&] { return waiting; });
  }
  // Hands one tick over and blocks until its work is done, that is until the loop waits again.
  bool Fire(IntervalTick tick) {
    std::unique_lock lock(mu);
    if (!changed.wait_for(lock, kPatience, [&] { return waiting && queued.empty(); })) return false;
    const int before = waits;
    queued.push_back(tick);
    changed.notify_all();
    return changed.wait_for(lock, kPatience, [&] { return waits > before; });
  }
};

class FedTicks final : public IntervalTicks {
 public:
  explicit FedTicks(std::shared_ptr<TickFeed> feed) : feed_(std::move(feed)) {}
  IntervalTick Wait(const platform::Context& stop) override {
    std::unique_lock lock(feed_->mu);
    ++feed_->waits;
    feed_->waiting = true;
    feed_->changed.notify_all();
    for (;;) {
      if (stop.Done()) {
        feed_->waiting = false;
        ++feed_->stops;
        feed_->changed.notify_all();
        return IntervalTick::Stopped;
      }
      if (!feed_->queued.empty()) {
        const IntervalTick tick = feed_->queued.front();
        feed_->queued.pop_front();
        feed_->waiting = false;
        feed_->changed.notify_all();
        return tick;
      }
      feed_->changed.wait_for(lock, 1ms);
    }
  }

 private:
  std::shared_ptr<TickFeed> feed_;
};

class SchedulerTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    ::unsetenv("USE_WRAPPER");
    ::unsetenv("PERIODIC_CLOUD_SYNC_INTERVAL");
    // Fresh for each case of a table test, which sets the fixture up again.
    cloud_ = std::make_shared<ScriptedCloud>();
    status_ = std::make_shared<MutexLock::SharedStatus>();
    feed_ = std::make_shared<TickFeed>();
    root_ = NewScheduledRoot();
  }
  void TearDown() override {
    cloud_->DisableIntervalSyncing();
    if (run_.joinable()) run_.join();
    root_.reset();
    EXPECT_TRUE(platform::WaitForBackgroundTasks(kPatience));
    ::unsetenv("USE_WRAPPER");
    ::unsetenv("PERIODIC_CLOUD_SYNC_INTERVAL");
    RootTest::TearDown();
    // A table test sets the fixture up again for each case, on a store file of its own.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    std::filesystem::remove(path_ + "-lock", ignored);
  }

  std::shared_ptr<Root> NewScheduledRoot() {
    Collaborators with;
    with.db = db_;
    with.grpc = cloud_;
    with.mutexLock = status_;
    auto c = std::make_shared<Root>(std::move(with));
    c->Area<Clock>().SetClockForTesting([this] { return now_; });
    c->Area<Link>().SetIntervalTicksForTesting([feed = feed_] {
      {
        std::lock_guard lock(feed->mu);
        ++feed->tickers;
      }
      return std::make_unique<FedTicks>(feed);
    });
    return c;
  }

  // The installation as the start conditions read it.
  void Install(bool adopted = true, bool downloaded = true, bool disabled = false, bool cashRegister = true) {
    if (adopted) {
      ASSERT_TRUE(db_->UpdateOnpremiseJwtToken(ctx_, "token", false));
    }
    if (downloaded) {
      ASSERT_TRUE(db_->UpdateOnpremiseFirstDownload(ctx_, {}));
    }
    if (disabled) {
      ASSERT_TRUE(db_->UpdateCashRegisterStatus(ctx_, DataStructures::CashRegisterStatus{true, now_}));
    }
    if (cashRegister) {
      DataStructures::CashRegisterWithBusinessUnit r;
      r.ClientName = "GOST";
      r.CashRegisterId = "Blagajna 1";
      r.BusinessUnit.Name = "Gostilna";
      r.BusinessUnit.BusinessUnitCode = "PP1";
      ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, r));
    }
  }

  // Calls StartIntervalChecking on a thread of its own: true once its loop waits for ticks (it keeps
  // running in run_), false when the call returned without reaching the loop.
  bool StartsLoop() {
    auto returned = std::make_shared<std::promise<void>>();
    auto done = returned->get_future();
    // Not a shared owner: the tests destroy the root while its run goes on.
    run_ = std::thread([c = root_.get(), ctx = ctx_, returned] {
      c->Area<Link>().StartIntervalChecking(ctx);
      returned->set_value();
    });
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < giveUp) {
      if (done.wait_for(1ms) == std::future_status::ready) {
        run_.join();
        return false;
      }
      if (feed_->Waiting()) return true;
    }
    ADD_FAILURE() << "the scheduler neither returned nor reached its loop";
    return false;
  }
  // Closes the stop signal and waits for the run to end.
  void Stop() {
    cloud_->DisableIntervalSyncing();
    run_.join();
  }
  // The calls recorded from the `from`-th on.
  std::vector<std::string> CallsFrom(std::size_t from) const {
    auto calls = cloud_->Calls();
    return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(from, calls.size())), calls.end()};
  }
  void StoreUnsentBuyer() {
    DataStructures::Buyer b;
    b.Id = Id("0000000000000000000000b1");
    b.Name = "Nova";
    b.TaxNumber = "SI1";
    b.SendToCloud = false;
    ASSERT_TRUE(db_->CreateBuyer(ctx_, b));
  }

  // The sync rounds from now on hold, once entered, until the test releases them.
  struct HeldRounds {
    std::promise<void> entered;
    std::promise<void> release;
  };
  void HoldRounds(HeldRounds& held) {
    cloud_->duringSyncWithCloud = [&entered = held.entered, released = held.release.get_future().share()] {
      entered.set_value();
      released.wait();
    };
  }

  std::shared_ptr<ScriptedCloud> cloud_ = std::make_shared<ScriptedCloud>();
  std::shared_ptr<MutexLock::SharedStatus> status_ = std::make_shared<MutexLock::SharedStatus>();
  std::shared_ptr<TickFeed> feed_ = std::make_shared<TickFeed>();
  std::thread run_;
};

const std::vector<std::string> kJournals = {"SyncJournalEvents", "SyncGasStationJournalEvents"};

TEST_F(SchedulerTest, UnmetStartConditionsSendTheJournalsAndReturn) {
  struct Case {
    std::string name;
    bool adopted, downloaded, disabled, cashRegister;
  } cases[] = {
      {"not adopted", false, false, false, true},
      {"adopted, first download missing", true, false, false, true},
      {"register disabled", true, true, true, true},
      {"no cash register stored", true, true, false, false},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    Install(c.adopted, c.downloaded, c.disabled, c.cashRegister);
    EXPECT_FALSE(StartsLoop()) << c.name;
    EXPECT_EQ(cloud_->Calls(), kJournals) << c.name;
    EXPECT_EQ(cloud_->signals.load(), 0) << c.name;
    EXPECT_EQ(feed_->tickers, 0) << c.name;
  }
  // Once the conditions hold, a later start runs.
  Install(false, false, false, true);
  EXPECT_TRUE(StartsLoop());
}

TEST_F(SchedulerTest, ASecondStartWhileOneRunsSendsTheJournalsAndReturns) {
  Install();
  ASSERT_TRUE(StartsLoop());
  const auto before = cloud_->Calls().size();

  link().StartIntervalChecking(ctx_);

  EXPECT_EQ(CallsFrom(before), kJournals);
  EXPECT_EQ(cloud_->signals.load(), 1);
  EXPECT_EQ(feed_->tickers, 1);
  // The first run goes on.
  ASSERT_TRUE(feed_->Fire(IntervalTick::OneMinute));
  EXPECT_EQ(cloud_->Count("GetCashRegisterNoticesArrayGrpc"), 1);
}

TEST_F(SchedulerTest, TheWrapperHandshakeDecidesOnlyWhenUseWrapperIsExactlyTrue) {
  struct Case {
    std::string name;
    const char* useWrapper;
    int status;  // of the wrapper; 0: nothing listens
    bool starts;
    std::size_t posts;
  } cases[] = {
      {"answers 200", "true", 200, true, 1},
      {"answers 500", "true", 500, false, 1},
      {"answers 201", "true", 201, false, 1},
      {"not listening", "true", 0, false, 0},
      {"upper case", "TRUE", 500, true, 0},
      {"one", "1", 500, true, 0},
      {"yes", "yes", 500, true, 0},
      {"empty", "", 500, true, 0},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    Install();
    http_fake::Server wrapper;
    wrapper.SetHandler([&c](const http_fake::Request&) { return http_fake::Reply{c.status, "", {}, {}}; });
    if (c.status == 0) wrapper.Stop();
    link().SetWrapperAddressForTesting(wrapper.Url());
    ::setenv("USE_WRAPPER", c.useWrapper, 1);

    EXPECT_EQ(StartsLoop(), c.starts) << c.name;

    EXPECT_EQ(cloud_->signals.load(), c.starts ? 1 : 0) << c.name;
    auto posts = wrapper.Requests();
    ASSERT_EQ(posts.size(), c.posts) << c.name;
    if (!posts.empty()) {
      EXPECT_EQ(posts[0].Method, "POST");
      EXPECT_EQ(posts[0].Target, "/set_active_db_details");
      EXPECT_EQ(posts[0].Header("Content-Type"), "application/json");
      EXPECT_EQ(posts[0].Body,
                R"({"client":"GOST","cash_register_name":"Blagajna 1","business_unit_name":"Gostilna",)"
                R"("business_unit_code":"PP1","db_name":"","active":false,"id":0})");
    }
    if (c.starts) Stop();
  }
}

TEST_F(SchedulerTest, StartUpWorkRunsAtOnceAndTheStopSignalEndsTheLoopAfterTheTickInHand) {
  Install();
  DataStructures::WoltConfig wolt;
  wolt.WoltEnabled = true;
  ASSERT_TRUE(db_->CreateWoltConfiguration(ctx_, wolt, kSet));

  ASSERT_TRUE(StartsLoop());
  // Journals, delivery orders (a notice to the front ends), buyers; the forecourt steps are not built.
  EXPECT_EQ(cloud_->Calls(),
            (std::vector<std::string>{"SyncJournalEvents", "SyncGasStationJournalEvents", "GetBuyersDeltaPageGrpc"}));
  ASSERT_TRUE(platform::WaitForBackgroundTasks(kPatience));
  EXPECT_EQ(cloud_->FrontEndNotices(), (std::vector<std::pair<std::string, std::string>>{{"refresh_wolt_orders", ""}}));

  // The signal closes while the tick's notices are fetched: the tick still finishes its work.
  cloud_->duringNotices = [this] { cloud_->DisableIntervalSyncing(); };
  const auto before = cloud_->Calls().size();
  ASSERT_TRUE(feed_->Fire(IntervalTick::OneMinute));
  run_.join();
  EXPECT_EQ(CallsFrom(before), (std::vector<std::string>{"GetCashRegisterNoticesArrayGrpc", "SyncJournalEvents",
                                                         "SyncGasStationJournalEvents"}));
  EXPECT_EQ(feed_->stops, 1);

  // A new start gets a fresh signal and runs as the first did.
  cloud_->duringNotices = nullptr;
  ASSERT_TRUE(StartsLoop());
  EXPECT_EQ(cloud_->signals.load(), 2);
  ASSERT_TRUE(feed_->Fire(IntervalTick::OneMinute));
  EXPECT_EQ(cloud_->Count("GetCashRegisterNoticesArrayGrpc"), 2);
  Stop();
  EXPECT_EQ(feed_->stops, 2);
}

TEST_F(SchedulerTest, TheSyncRoundRunsOnEveryNthMinuteTick) {
  struct Case {
    const char* interval;  // nullptr: unset
    std::vector<int> rounds;  // after each of four minute ticks
  } cases[] = {
      {nullptr, {1, 2, 3, 4}},
      {"90s", {1, 2, 3, 4}},
      {"2m", {0, 1, 1, 2}},
      {"150s", {0, 1, 1, 2}},
      {"3m", {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    Install();
    status_->SetConnectedStatus(true);
    if (c.interval) ::setenv("PERIODIC_CLOUD_SYNC_INTERVAL", c.interval, 1);
    ASSERT_TRUE(StartsLoop());
    for (std::size_t i = 0; i < c.rounds.size(); ++i) {
      const auto before = cloud_->Calls().size();
      ASSERT_TRUE(feed_->Fire(IntervalTick::OneMinute));
      EXPECT_EQ(cloud_->Count("SyncWithCloud"), c.rounds[i]) << (c.interval ? c.interval : "unset") << " tick " << i;
      std::vector<std::string> expected = {"GetCashRegisterNoticesArrayGrpc", "SyncJournalEvents",
                                           "SyncGasStationJournalEvents"};
      const bool round = c.rounds[i] != (i == 0 ? 0 : c.rounds[i - 1]);
      if (round) {
        expected.insert(expected.end(), {"GetBillsFromOtherCashRegistersSync", "SyncWithCloud",
                                         "JoinOpenTabsAndTablesLocalGrpc 0 0"});
      }
      EXPECT_EQ(CallsFrom(before), expected) << (c.interval ? c.interval : "unset") << " tick " << i;
    }
    Stop();
  }
}

TEST_F(SchedulerTest, WithoutTheCloudTheMinuteWorkRunsAndTheThreeMinuteWorkIsSkipped) {
  Install();
  StoreUnsentBuyer();
  ASSERT_TRUE(StartsLoop());

  auto before = cloud_->Calls().size();
  ASSERT_TRUE(feed_->Fire(IntervalTick::OneMinute));
  ASSERT_TRUE(feed_->Fire(IntervalTick::ThreeMinutes));
  // The minute's own steps, but no sync round and nothing of the three-minute work.
  EXPECT_EQ(CallsFrom(before), (std::vector<std::string>{"GetCashRegisterNoticesArrayGrpc", "SyncJournalEvents",
                                                         "SyncGasStationJournalEvents"}));

  // Connected: the unsent buyer is sent; its failure (the cloud has no such call here) ends the tick
  // before the issued bills and the buyer download.
  status_->SetConnectedStatus(true);
  before = cloud_->Calls().size();
  ASSERT_TRUE(feed_->Fire(IntervalTick::ThreeMinutes));
  EXPECT_EQ(CallsFrom(before), (std::vector<std::string>{"CreateBuyerGrpc"}));

  // Without unsent buyers the resend of issued bills comes next (none are unsent here), then the buyer
  // download.
  ASSERT_TRUE(db_->SetBuyerSynced(ctx_, Id("0000000000000000000000b1")));
  before = cloud_->Calls().size();
  ASSERT_TRUE(feed_->Fire(IntervalTick::ThreeMinutes));
  EXPECT_EQ(CallsFrom(before), std::vector<std::string>{"GetBuyersDeltaPageGrpc"});
}

TEST_F(SchedulerTest, AnUnreadableSyncPeriodIsSaidOnceAtTheFirstStartAndNotByTheRuns) {
  ::setenv("PERIODIC_CLOUD_SYNC_INTERVAL", "5", 1);
  Install();
  status_->SetConnectedStatus(true);
  testing::internal::CaptureStdout();
  link().EnableIntervalChecking(ctx_);  // its run takes the loop
  {
    std::unique_lock lock(feed_->mu);
    ASSERT_TRUE(feed_->changed.wait_for(lock, kPatience, [&] { return feed_->waiting; }));
  }
  link().EnableIntervalChecking(ctx_);  // finds the loop running
  // Two minute ticks: the period read is one minute, and the ticks say nothing either.
  ASSERT_TRUE(feed_->Fire(IntervalTick::OneMinute));
  ASSERT_TRUE(feed_->Fire(IntervalTick::OneMinute));
  cloud_->DisableIntervalSyncing();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(cloud_->Count("SyncWithCloud"), 2);
  const std::string line = "PERIODIC_CLOUD_SYNC_INTERVAL \"5\": not a duration such as \"5m\"; syncing every 1 minute\n";
  std::size_t said = 0;
  for (auto at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++said;
  EXPECT_EQ(said, 1u) << out;
}

// ---- lifetime ----

TEST_F(SchedulerTest, DestroyingTheRootStopsTheLoopAndWaitsForIt) {
  Install();
  link().EnableIntervalChecking(ctx_);
  {
    std::unique_lock lock(feed_->mu);
    ASSERT_TRUE(feed_->changed.wait_for(lock, kPatience, [&] { return feed_->waiting; }));
  }
  const auto calls = cloud_->Calls().size();

  root_.reset();

  // The loop has ended before the destructor returned; nothing of it runs afterwards.
  EXPECT_EQ(feed_->stops, 1);
  EXPECT_FALSE(feed_->Waiting());
  EXPECT_EQ(cloud_->Calls().size(), calls);
  // The cloud link never asked it to stop.
  EXPECT_EQ(cloud_->schedulerStops.load(), 0);
}

TEST_F(SchedulerTest, DestroyingTheRootWaitsForATickInHand) {
  Install();
  status_->SetConnectedStatus(true);
  HeldRounds held;
  HoldRounds(held);
  ASSERT_TRUE(StartsLoop());
  std::thread tick([this] { EXPECT_TRUE(feed_->Fire(IntervalTick::OneMinute)); });
  held.entered.get_future().wait();

  // The destructor waits for the round in hand; it can't finish while the round is held.
  auto destroyed = std::async(std::launch::async, [this] { root_.reset(); });
  EXPECT_EQ(destroyed.wait_for(50ms), std::future_status::timeout);
  held.release.set_value();
  destroyed.wait();
  tick.join();
  run_.join();
  EXPECT_EQ(cloud_->Count("SyncWithCloud"), 1);
  EXPECT_EQ(feed_->stops, 1);
}

// ---- the service's stop ----

// Hands one tick to the loop without waiting for its work.
void handOver(TickFeed& feed, IntervalTick tick) {
  std::lock_guard lock(feed.mu);
  feed.queued.push_back(tick);
  feed.changed.notify_all();
}

// The stop ends a round that waits on the cloud (its context is cancelled, and carries that as its stop),
// then the loop, and joins the scheduler's thread; no run starts after it.
TEST_F(SchedulerTest, TheStopEndsARoundWaitingOnTheCloudAndTheLoopAndNoRunStartsAfterIt) {
  Install();
  status_->SetConnectedStatus(true);
  std::promise<void> entered;
  std::atomic<bool> endedByTheStop{false};
  cloud_->waitingInSyncWithCloud = [&](const platform::Context& ctx) {
    entered.set_value();
    endedByTheStop = ctx.WaitDone(kPatience) && platform::StopCame(ctx);
  };
  link().EnableIntervalChecking(ctx_);
  ASSERT_TRUE(feed_->AwaitWaiting());
  handOver(*feed_, IntervalTick::OneMinute);
  ASSERT_EQ(entered.get_future().wait_for(kPatience), std::future_status::ready);

  EXPECT_TRUE(root_->Stop(std::chrono::steady_clock::now() + kPatience));
  EXPECT_TRUE(endedByTheStop.load());
  EXPECT_EQ(feed_->stops, 1);
  EXPECT_FALSE(feed_->Waiting());
  const auto calls = cloud_->Calls().size();
  link().EnableIntervalChecking(ctx_);
  link().StartIntervalChecking(ctx_);
  EXPECT_EQ(feed_->tickers, 1);
  EXPECT_EQ(cloud_->Calls().size(), calls);
}

// A round that does not end in time does not hold the stop past its deadline; the root's end still waits
// for it.
TEST_F(SchedulerTest, TheStopGivesUpOnARoundStillAtWorkAtItsDeadline) {
  Install();
  status_->SetConnectedStatus(true);
  HeldRounds held;
  HoldRounds(held);
  link().EnableIntervalChecking(ctx_);
  ASSERT_TRUE(feed_->AwaitWaiting());
  handOver(*feed_, IntervalTick::OneMinute);
  ASSERT_EQ(held.entered.get_future().wait_for(kPatience), std::future_status::ready);

  EXPECT_FALSE(root_->Stop(std::chrono::steady_clock::now() + 100ms));
  held.release.set_value();
  root_.reset();
  EXPECT_EQ(feed_->stops, 1);
}

}  // namespace
}  // namespace Logic
