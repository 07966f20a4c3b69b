// The cloud sync round, the catch-up built on it and the refresh of delivery orders, against a scripted
// cloud link and a real store file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "libs/platform/context/background.h"
#include "libs/platform/sentry/capture.h"
#include "onpremise-api/Logic/cloud_stand_in.h"
#include "onpremise-api/Logic/core/scheduler_runs.h"
#include "onpremise-api/Logic/core/sync_lock.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "testing/support/sanitizers.h"

namespace Logic {
namespace {

using namespace std::chrono_literals;

const platform::ObjectId kRegister = Id("0000000000000000000000c1");
const platform::ObjectId kCard = Id("0000000000000000000000d1");
const platform::ObjectId kCash = Id("0000000000000000000000d2");
using Notices = std::vector<std::pair<std::string, std::string>>;

class SyncRoundTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    Collaborators with;
    with.db = db_;
    with.grpc = cloud_;
    with.mutexLock = status_;
    round_ = std::make_shared<Root>(std::move(with));
    round_->Area<Clock>().SetClockForTesting([this] { return now_; });
    status_->SetConnectedStatus(true);
  }
  void TearDown() override {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(20s));
    round_.reset();
    RootTest::TearDown();
  }

  void StoreBill(const std::string& uuid, const platform::Time& edited) {
    DataStructures::OrderBill bill;
    bill.UUId = uuid;
    bill.Timestamp = edited;
    bill.LastEditTimestamp = edited;
    ASSERT_TRUE(db_->CreateBill(ctx_, bill));
  }
  std::vector<std::string> StoredBills() {
    auto bills = db_->GetAllOpenBills(ctx_);
    EXPECT_TRUE(bills);
    std::vector<std::string> uuids;
    if (bills) {
      for (const auto& b : *bills) uuids.push_back(b.UUId);
    }
    return uuids;
  }
  static DataStructures::ProcessPayments Payment(const std::string& bill, const platform::ObjectId& type,
                                                 const platform::Time& at) {
    DataStructures::ProcessPayments p;
    p.BillUuid = bill;
    p.PaymentTypeId = type;
    p.CashRegisterId = kRegister;
    p.Amount = 5'000'000;
    p.Timestamp = at;
    return p;
  }
  // (bill, payment type) of every stored split payment, in order.
  std::vector<std::pair<std::string, std::string>> StoredPayments() {
    auto payments = db_->GetProcessPaymentsByCashRegisterId(ctx_, kRegister);
    EXPECT_TRUE(payments);
    std::vector<std::pair<std::string, std::string>> found;
    if (payments) {
      for (const auto& p : *payments) found.emplace_back(p.BillUuid, p.PaymentTypeId.Hex());
    }
    std::sort(found.begin(), found.end());
    return found;
  }
  void StoreUnsentBuyer() {
    DataStructures::Buyer b;
    b.Id = Id("0000000000000000000000b1");
    b.Name = "Nova";
    b.SendToCloud = false;
    ASSERT_TRUE(db_->CreateBuyer(ctx_, b));
  }

  std::shared_ptr<ScriptedCloud> cloud_ = std::make_shared<ScriptedCloud>();
  std::shared_ptr<MutexLock::SharedStatus> status_ = std::make_shared<MutexLock::SharedStatus>();
  std::shared_ptr<Root> round_;
};

TEST_F(SyncRoundTest, WithoutTheCloudTheRoundSucceedsAtOnceAndTouchesNothing) {
  status_->SetConnectedStatus(false);
  StoreBill("bill-old", now_.Add(-1h));

  EXPECT_TRUE(round_->Area<Link>().SyncCloudFunction(ctx_, false));

  EXPECT_TRUE(cloud_->Calls().empty());
  EXPECT_EQ(StoredBills(), std::vector<std::string>{"bill-old"});
  EXPECT_TRUE(status_->GetLastSuccessfulSyncTime().IsZero());
  EXPECT_FALSE(status_->GetSyncInProgress());
}

TEST_F(SyncRoundTest, TheCloudsPictureReplacesWhatWasHereWhenTheRoundBegan) {
  const platform::Time t = now_;
  StoreBill("bill-before", t.Add(-1min));
  StoreBill("bill-at", t);
  StoreBill("bill-after", t.Add(1s));
  StoreBill("bill-unsent", t.Add(-1min));
  ASSERT_TRUE(db_->CreateProcessPayment(ctx_, Payment("bill-before", kCard, t.Add(-1min))));
  ASSERT_TRUE(db_->CreateProcessPayment(ctx_, Payment("bill-after", kCard, t.Add(1s))));
  Seams::ReceivedOpenTabs picture;
  DataStructures::OrderBill fromCloud;
  fromCloud.UUId = "bill-from-cloud";
  picture.Bills.push_back(fromCloud);
  picture.Tables.push_back(DataStructures::OpenTable{});
  picture.ProcessPayments.push_back(Payment("bill-from-cloud", kCash, t.Add(-5min)));
  picture.UnsentBillUuids.push_back("bill-unsent");
  cloud_->received = picture;
  bool flagDuringPush = false;
  cloud_->duringSyncWithCloud = [&] { flagDuringPush = status_->GetSyncInProgress(); };

  ASSERT_TRUE(round_->Area<Link>().SyncCloudFunction(ctx_, true));

  // Other registers' bills first, then the push (for every register), then the merge.
  EXPECT_EQ(cloud_->Calls(), (std::vector<std::string>{"GetBillsFromOtherCashRegistersSync", "SyncWithCloud(all)",
                                                        "JoinOpenTabsAndTablesLocalGrpc 1 1"}));
  // Bills edited at or before the round's start are gone (the merge brings the cloud's); later ones stay,
  // and so does a bill the push could not send, which the cloud's picture lacks for that reason only.
  EXPECT_EQ(StoredBills(), (std::vector<std::string>{"bill-after", "bill-unsent"}));
  EXPECT_EQ(StoredPayments(), (std::vector<std::pair<std::string, std::string>>{{"bill-after", kCard.Hex()},
                                                                                {"bill-from-cloud", kCash.Hex()}}));
  EXPECT_EQ(status_->GetLastSuccessfulSyncTime(), t);
  EXPECT_TRUE(flagDuringPush);
  EXPECT_FALSE(status_->GetSyncInProgress());
  ASSERT_TRUE(platform::WaitForBackgroundTasks(20s));
  EXPECT_EQ(cloud_->FrontEndNotices(), (Notices{{"refreshAll", ""}}));
}

TEST_F(SyncRoundTest, AFailedPushLeavesTheStoreAndTheSyncTimeAlone) {
  StoreBill("bill-old", now_.Add(-1h));
  ASSERT_TRUE(db_->CreateProcessPayment(ctx_, Payment("bill-old", kCard, now_.Add(-1h))));
  cloud_->received = platform::Fail(platform::Error::New("push refused"));

  auto round = round_->Area<Link>().SyncCloudFunction(ctx_, false);

  ASSERT_FALSE(round);
  EXPECT_EQ(round.error().Message(), "push refused");
  EXPECT_EQ(cloud_->Calls(), (std::vector<std::string>{"GetBillsFromOtherCashRegistersSync", "SyncWithCloud"}));
  EXPECT_EQ(StoredBills(), std::vector<std::string>{"bill-old"});
  EXPECT_EQ(StoredPayments().size(), 1u);
  EXPECT_TRUE(status_->GetLastSuccessfulSyncTime().IsZero());
  EXPECT_FALSE(status_->GetSyncInProgress());
  ASSERT_TRUE(platform::WaitForBackgroundTasks(20s));
  EXPECT_TRUE(cloud_->FrontEndNotices().empty());
}

TEST_F(SyncRoundTest, ThePushRunsBesideARouteHoldingTheSyncLockAndTheMergeWaitsForIt) {
  round_->Area<SyncLock>().Lock();
  std::promise<void> pushed;
  cloud_->duringSyncWithCloud = [&pushed] { pushed.set_value(); };

  auto round = std::async(std::launch::async, [this] { return round_->Area<Link>().SyncCloudFunction(ctx_, false); });
  pushed.get_future().wait();
  EXPECT_EQ(round.wait_for(50ms), std::future_status::timeout);
  EXPECT_EQ(cloud_->Count("JoinOpenTabsAndTablesLocalGrpc 0 0"), 0);

  round_->Area<SyncLock>().Unlock();
  EXPECT_TRUE(round.get());
  EXPECT_EQ(cloud_->Count("JoinOpenTabsAndTablesLocalGrpc 0 0"), 1);
}

// The front ends hear of a round's picture once the round has let the sync lock and its own lock go: a
// notice whose hand-over is refused is reported and broadcast on the round's thread, as one is once the
// scheduler closes, and meanwhile a route can take the sync lock and another round can run.
TEST_F(SyncRoundTest, ANoticeThatCannotBeHandedOverIsReportedAndBroadcastWithTheLocksLetGo) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::size_t reports;
  } cases[] = {
      {"the hand-over refused",
       [] { (void)platform::StopBackgroundTasks(std::chrono::steady_clock::now()); }, 1},
      {"closing begun", [this] { round_->Area<SchedulerRuns>().closeScheduler(); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    // On the first report or broadcast, a route takes the sync lock and a second round runs, on a thread
    // of their own: the round's thread might hold both.
    std::atomic<bool> probed{false};
    bool freed = false;
    std::future<void> probe;
    auto tryTheLocks = [&] {
      if (probed.exchange(true)) return;
      probe = std::async(std::launch::async, [this] {
        round_->Area<SyncLock>().Lock();
        round_->Area<SyncLock>().Unlock();
        (void)round_->Area<Link>().SyncCloudFunction(ctx_, false);
      });
      freed = probe.wait_for(test_support::Slowed(10s)) == std::future_status::ready;
    };
    std::atomic<std::size_t> reports{0};
    auto previous = platform::sentry::SetCaptureHookForTesting([&](const platform::Error& err) {
      if (err.Message().find("refreshAll notice") == std::string::npos) return;
      if (++reports == 1) tryTheLocks();
    });
    cloud_->whenNotified = tryTheLocks;

    EXPECT_TRUE(round_->Area<Link>().SyncCloudFunction(ctx_, false));
    platform::sentry::SetCaptureHookForTesting(std::move(previous));
    cloud_->whenNotified = nullptr;
    platform::ResumeBackgroundTasksForTesting();
    ASSERT_TRUE(probe.valid()) << "nothing was reported or broadcast";
    probe.wait();
    EXPECT_TRUE(freed) << "reported or broadcast with a lock held";
    // The round's and the probe's.
    EXPECT_EQ(reports, 2 * c.reports);
  }
  EXPECT_EQ(cloud_->FrontEndNotices(), (Notices(4, {"refreshAll", ""})));
}

TEST_F(SyncRoundTest, RoundsRunOneAtATimeAndTheFlagHoldsUntilTheLastEnds) {
  std::promise<void> firstIn, secondIn, releaseFirst, releaseSecond;
  auto firstReleased = releaseFirst.get_future().share();
  auto secondReleased = releaseSecond.get_future().share();
  std::atomic<int> calls{0};
  cloud_->duringSyncWithCloud = [&] {
    if (++calls == 1) {
      firstIn.set_value();
      firstReleased.wait();
    } else {
      secondIn.set_value();
      secondReleased.wait();
    }
  };

  auto first = std::async(std::launch::async, [this] { return round_->Area<Link>().SyncCloudFunction(ctx_, false); });
  firstIn.get_future().wait();
  auto second = std::async(std::launch::async, [this] { return round_->Area<Link>().SyncCloudFunction(ctx_, false); });
  // The second waits for the first to end before it reaches the cloud.
  auto secondEntered = secondIn.get_future();
  EXPECT_EQ(secondEntered.wait_for(50ms), std::future_status::timeout);

  releaseFirst.set_value();
  EXPECT_TRUE(first.get());
  secondEntered.wait();
  // The first's end does not clear the flag while the second runs.
  EXPECT_TRUE(status_->GetSyncInProgress());
  releaseSecond.set_value();
  EXPECT_TRUE(second.get());

  EXPECT_FALSE(status_->GetSyncInProgress());
  EXPECT_EQ(cloud_->MostSyncsAtOnce(), 1);
  EXPECT_EQ(cloud_->Count("JoinOpenTabsAndTablesLocalGrpc 0 0"), 2);
}

TEST_F(SyncRoundTest, TheCatchUpEndsAtItsFirstFailingStep) {
  // Nothing unsent to resend; the buyers' download has no cloud here: the catch-up ends there, before
  // the round and the provider choice.
  auto caughtUp = round_->Area<Link>().SyncDataWithCloud(ctx_, true);
  ASSERT_FALSE(caughtUp);
  EXPECT_EQ(caughtUp.error().Message(), "cloud link: GetBuyersDeltaPageGrpc: not available");
  EXPECT_EQ(cloud_->Calls(), std::vector<std::string>{"GetBuyersDeltaPageGrpc"});

  // A buyer that can't be sent ends it at the first step.
  StoreUnsentBuyer();
  caughtUp = round_->Area<Link>().SyncDataWithCloud(ctx_, true);
  ASSERT_FALSE(caughtUp);
  EXPECT_EQ(caughtUp.error().Message(), "cloud link: CreateBuyerGrpc: not available");
  EXPECT_EQ(cloud_->Calls(), (std::vector<std::string>{"GetBuyersDeltaPageGrpc", "CreateBuyerGrpc"}));
}

TEST_F(SyncRoundTest, DeliveryOrdersAreRefreshedOnlyWithTheIntegrationOn) {
  // No configuration stored, then the integration off, then on.
  round_->Area<Link>().UpdateWoltOrders(ctx_);
  DataStructures::WoltConfig wolt;
  ASSERT_TRUE(db_->CreateWoltConfiguration(ctx_, wolt, kSet));
  round_->Area<Link>().UpdateWoltOrders(ctx_);
  ASSERT_TRUE(platform::WaitForBackgroundTasks(20s));
  EXPECT_TRUE(cloud_->FrontEndNotices().empty());

  wolt.WoltEnabled = true;
  ASSERT_TRUE(db_->CreateWoltConfiguration(ctx_, wolt, kSet));
  round_->Area<Link>().UpdateWoltOrders(ctx_);
  ASSERT_TRUE(platform::WaitForBackgroundTasks(20s));
  EXPECT_EQ(cloud_->FrontEndNotices(), (Notices{{"refresh_wolt_orders", ""}}));
}

}  // namespace
}  // namespace Logic
