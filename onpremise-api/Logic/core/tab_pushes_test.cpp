// The background tab pushes as a cloud sees them whose calls the test holds and lets go: the order of
// one record's pushes, records going past each other's hung calls, the bound on calls at once, the newer
// state standing in for a still-waiting one, pushes dropped at their deadline, and pushes that a hung
// cloud holds when the executor's stop comes.
#include "onpremise-api/Logic/core/tab_pushes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/background.h"
#include "libs/platform/context/executor.h"
#include "libs/platform/context/stop.h"
#include "libs/platform/sentry/capture.h"
#include "libs/platform/json/codec.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/tab_pushes_cloud.h"
#include "testing/fake_store/configuration.h"
#include "testing/fake_store/schema.h"
#include "testing/support/reports.h"
#include "testing/support/values.h"

namespace Logic {
namespace {

using DataStructures::OrderBill;
using Clock = std::chrono::steady_clock;

// Long enough for a call that wrongly went out to arrive; the checks hold however the threads run.
void LetStrayCallsArrive() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

class SyncingRegister : public fake_store::UnfakedConfiguration {
 public:
  platform::Result<DataStructures::CashRegisterWithBusinessUnit> GetCashRegister(const platform::Context&,
                                                                                 const std::string&) override {
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.EnableSync = true;
    return cashRegister;
  }
};

// A cloud that keeps what reached it, in arrival order ("<edit type> <payload>", "archived <bill uuid>"),
// and holds the calls it was told to hold until they are let go.
class HoldingCloud final : public Seams::TabPushesCloud {
 public:
  platform::Result<void> SendDataForExchange(const platform::Context&, const std::string& payload,
                                             std::string_view editType) override {
    arrive(std::string(editType) + " " + payload);
    return {};
  }
  platform::Result<void> SyncDeletedBillData(const platform::Context&,
                                             const platform::List<DataStructures::DeletedOrderBill>& bills) override {
    arrive("archived " + bills.front().OrderBill.UUId);
    return {};
  }

  // The next call to arrive is held, and so is every call that arrives with `containing` in it, until
  // let go.
  void HoldNext() {
    std::lock_guard lock(mu_);
    holdNext_ = true;
  }
  void Hold(std::string containing) {
    std::lock_guard lock(mu_);
    holding_.push_back(std::move(containing));
  }
  // Lets the held calls with `containing` in them go, and holds no more of them; without it, every one.
  void Release(std::string_view containing = "") {
    std::lock_guard lock(mu_);
    std::erase_if(holding_, [&](const std::string& text) { return text.find(containing) != std::string::npos; });
    if (nextHeld_.find(containing) != std::string::npos) nextHeld_.clear();
    changed_.notify_all();
  }
  // Waits until `count` calls have arrived (held ones included); false when they did not within 10 s.
  bool WaitForArrivals(std::size_t count) {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return arrived_.size() >= count; });
  }
  std::vector<std::string> Arrived() {
    std::lock_guard lock(mu_);
    return arrived_;
  }

 private:
  void arrive(std::string call) {
    std::unique_lock lock(mu_);
    if (holdNext_) nextHeld_ = call;
    holdNext_ = false;
    arrived_.push_back(call);
    changed_.notify_all();
    auto held = [&] {
      return (!nextHeld_.empty() && nextHeld_ == call) ||
             std::any_of(holding_.begin(), holding_.end(),
                         [&](const std::string& text) { return call.find(text) != std::string::npos; });
    };
    if (!held()) return;
    ++held_;
    changed_.wait(lock, [&] { return !held(); });
    --held_;
    changed_.notify_all();
  }

  std::mutex mu_;
  std::condition_variable changed_;
  bool holdNext_ = false;
  std::string nextHeld_;  // the call HoldNext held, until let go
  std::size_t held_ = 0;
  std::vector<std::string> holding_;
  std::vector<std::string> arrived_;
};

// A cloud that answers no call: each waits until its context is cancelled or its stop comes, and fails as
// a call of the cloud link then fails (Canceled), or until its deadline passes (DeadlineExceeded). Like the
// link, it reports the failure on the call's context.
class HungCloud final : public Seams::TabPushesCloud {
 public:
  platform::Result<void> SendDataForExchange(const platform::Context& ctx, const std::string&,
                                             std::string_view) override {
    return hang(ctx);
  }
  platform::Result<void> SyncDeletedBillData(const platform::Context& ctx,
                                             const platform::List<DataStructures::DeletedOrderBill>&) override {
    return hang(ctx);
  }

  // Waits until `count` calls have come; false when they did not within 10 s.
  bool WaitForCalls(std::size_t count) {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return calls_ >= count; });
  }
  std::size_t Calls() {
    std::lock_guard lock(mu_);
    return calls_;
  }

 private:
  platform::Result<void> hang(const platform::Context& ctx) {
    {
      std::lock_guard lock(mu_);
      ++calls_;
      changed_.notify_all();
    }
    std::mutex callMu;
    std::condition_variable callEnded;
    bool ended = false;
    {
      const platform::PeerWaitEnd ends = platform::OnPeerWaitEnd(ctx, [&] {
        std::lock_guard lock(callMu);
        ended = true;
        callEnded.notify_all();
      });
      std::unique_lock lock(callMu);
      const auto deadline = ctx.Deadline().value_or(Clock::now() + std::chrono::minutes(1));
      callEnded.wait_until(lock, deadline, [&] { return ended; });
    }
    const auto err = ended ? platform::Error::Wrap(platform::ErrCallCanceled, "rpc error: code = Canceled")
                           : platform::Error::New("rpc error: code = DeadlineExceeded");
    CustomSentry::CaptureError(ctx, err);
    return platform::Fail(err);
  }

  std::mutex mu_;
  std::condition_variable changed_;
  std::size_t calls_ = 0;
};

OrderBill Bill(std::string uuid, std::string orderNumber) {
  OrderBill bill;
  bill.UUId = std::move(uuid);
  bill.OrderNumber = std::move(orderNumber);
  return bill;
}

// What the cloud receives for a pushed record.
template <class Record>
std::string Sent(std::string_view editType, const Record& record) {
  return std::string(editType) + " " + platform::json::Encode(record).value();
}

class TabPushesTest : public testing::Test {
 protected:
  void SetUp() override { status_.SetConnectedStatus(true); }
  void TearDown() override { cloud_.Release(); }

  // The pushes of a fresh set whose limits the test chose.
  std::unique_ptr<TabPushes> Pushes(TabPushLimits limits = {}) {
    return std::make_unique<TabPushes>(schema_, configuration_, status_, cloud_, limits);
  }

  // The calls that reached the cloud and contain `text`, in arrival order.
  std::vector<std::string> ArrivedWith(std::string_view text) {
    std::vector<std::string> out;
    for (auto& call : cloud_.Arrived()) {
      if (call.find(text) != std::string::npos) out.push_back(std::move(call));
    }
    return out;
  }

  fake_store::SetInUse schema_;
  SyncingRegister configuration_;
  MutexLock::SharedStatus status_;
  HoldingCloud cloud_;
};

// While the first push of a record is held at the cloud, the record's later pushes wait behind it and a
// push of another record goes past; let go, the record's pushes arrive in the order they were started, a
// still-waiting "updateTab" given way to the "updateTab" right behind it.
TEST_F(TabPushesTest, ARecordsPushesArriveInTheirOrderBehindAHeldCall) {
  const OrderBill v1 = Bill("b1", "#1");
  const OrderBill v2 = Bill("b1", "#2");
  const OrderBill v3 = Bill("b1", "#3");
  DataStructures::OpenTable table;
  table.TableId = test_support::Id("0000000000000000000000a1");
  DataStructures::OpenTable reopened = table;
  reopened.TableName = "again";
  DataStructures::DeletedOrderBill archived;
  archived.OrderBill = v1;
  DataStructures::IssuedBill issued;
  issued.UUId = "ib1";
  issued.OriginalUUId = "b1";
  auto payment = std::make_shared<TarnoEndpointAPI_gRPC::ProcessPaymentType>();
  payment->set_uuid("b1");
  payment->set_amount(5);
  std::string paymentBytes;
  ASSERT_TRUE(payment->SerializeToString(&paymentBytes));

  struct Push {
    std::function<void(TabPushes&)> start;
    std::string arrives;  // empty: given way to the push behind it
  };
  struct Case {
    const char* name;
    std::vector<Push> pushes;
  };
  const std::vector<Case> cases = {
      {"a split's removal and successor, then an edit",
       {{[&](TabPushes& p) { p.startTabPush(v1, "deleteTab"); }, Sent("deleteTab", v1)},
        {[&](TabPushes& p) { p.startTabPush(v2, "updateTab"); }, ""},
        {[&](TabPushes& p) { p.startTabPush(v3, "updateTab"); }, Sent("updateTab", v3)}}},
      {"only the last waiting updateTab gives way",
       {{[&](TabPushes& p) { p.startTabPush(v1, "updateTab"); }, Sent("updateTab", v1)},
        {[&](TabPushes& p) { p.startTabPush(v2, "updateTab"); }, Sent("updateTab", v2)},
        {[&](TabPushes& p) { p.startTabPush(v2, "deleteTab"); }, Sent("deleteTab", v2)},
        {[&](TabPushes& p) { p.startTabPush(v3, "updateTab"); }, Sent("updateTab", v3)}}},
      {"a table closed and opened again",
       {{[&](TabPushes& p) { p.startTabPush(table, "updateTable"); }, Sent("updateTable", table)},
        {[&](TabPushes& p) { p.startTabPush(TableIdText{table.TableId.Hex()}, "deleteTable"); },
         "deleteTable \"0000000000000000000000a1\""},
        {[&](TabPushes& p) { p.startTabPush(reopened, "updateTable"); }, Sent("updateTable", reopened)}}},
      {"a bill's payment, archive and issue go as the bill's",
       {{[&](TabPushes& p) { p.startTabPush(v1, "updateTab"); }, Sent("updateTab", v1)},
        {[&](TabPushes& p) { p.startTabPush(payment, "process_payment"); }, "process_payment " + paymentBytes},
        {[&](TabPushes& p) { p.startArchivedBillPush(archived); }, "archived b1"},
        {[&](TabPushes& p) { p.startTabPush(v1, "deleteTab"); }, Sent("deleteTab", v1)},
        {[&](TabPushes& p) { p.startTabPush(issued, "issuedBill"); }, Sent("issuedBill", issued)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pushes = Pushes();
    const std::size_t before = cloud_.Arrived().size();
    cloud_.HoldNext();
    c.pushes.front().start(*pushes);
    ASSERT_TRUE(cloud_.WaitForArrivals(before + 1));
    for (std::size_t i = 1; i < c.pushes.size(); ++i) c.pushes[i].start(*pushes);
    const OrderBill other = Bill("other", "#9");
    pushes->startTabPush(other, "updateTab");
    ASSERT_TRUE(cloud_.WaitForArrivals(before + 2)) << "another record waits for the held call";
    EXPECT_EQ(cloud_.Arrived().back(), Sent("updateTab", other));

    cloud_.Release();
    std::vector<std::string> expected;
    for (const auto& push : c.pushes) {
      if (!push.arrives.empty()) expected.push_back(push.arrives);
    }
    ASSERT_TRUE(cloud_.WaitForArrivals(before + 1 + expected.size()));
    pushes.reset();  // every sender has ended: nothing more arrives
    auto arrived = cloud_.Arrived();
    arrived.erase(arrived.begin(), arrived.begin() + static_cast<std::ptrdiff_t>(before));
    std::erase(arrived, Sent("updateTab", other));
    EXPECT_EQ(arrived, expected);
  }
}

// Records go past each other's hung calls only as far as the bound on calls at once: a third record
// waits for one of two hung calls to end.
TEST_F(TabPushesTest, NoMoreCallsGoAtOnceThanThereAreSenders) {
  TabPushLimits limits;
  limits.senders = 2;
  auto pushes = Pushes(limits);
  cloud_.Hold("\"uuid\":\"a\"");
  cloud_.Hold("\"uuid\":\"b\"");
  pushes->startTabPush(Bill("a", ""), "updateTab");
  pushes->startTabPush(Bill("b", ""), "updateTab");
  ASSERT_TRUE(cloud_.WaitForArrivals(2));
  pushes->startTabPush(Bill("c", ""), "updateTab");
  LetStrayCallsArrive();
  EXPECT_TRUE(ArrivedWith("\"uuid\":\"c\"").empty()) << "a third call went while two senders were in theirs";
  cloud_.Release();
  ASSERT_TRUE(cloud_.WaitForArrivals(3));
  EXPECT_EQ(ArrivedWith("\"uuid\":\"c\"").size(), 1u);
}

// A push still waiting at its deadline is dropped unsent and reported; the drops of one run make one
// report at once and one with the rest once nothing is left, not one report each.
TEST_F(TabPushesTest, PushesStillWaitingAtTheirDeadlineAreDroppedAndReportedTogether) {
  test_support::ReportCollector reports;
  TabPushLimits limits;
  limits.pushDeadline = std::chrono::milliseconds(20);
  auto pushes = Pushes(limits);
  cloud_.HoldNext();
  pushes->startTabPush(Bill("b1", "#1"), "updateTab");
  ASSERT_TRUE(cloud_.WaitForArrivals(1));
  // None gives way to another: an updateTab gives way only to the updateTab right behind it.
  pushes->startTabPush(Bill("b1", "#2"), "deleteTab");
  pushes->startTabPush(Bill("b1", "#3"), "updateTab");
  pushes->startTabPush(Bill("b1", "#4"), "deleteTab");
  const auto expired = Clock::now() + limits.pushDeadline;
  while (Clock::now() <= expired) LetStrayCallsArrive();
  cloud_.Release();
  // The pushes dropped as the reports count them.
  auto dropped = [&] {
    std::size_t count = 0;
    for (const auto& message : reports.Messages()) {
      const auto at = message.find("tab pushes: ");
      if (at != std::string::npos) count += std::stoul(message.substr(at + 12));
    }
    return count;
  };
  for (int i = 0; i < 200 && dropped() < 3; ++i) LetStrayCallsArrive();
  pushes.reset();

  EXPECT_EQ(cloud_.Arrived().size(), 1u) << "the expired pushes went out";
  EXPECT_EQ(dropped(), 3u);
  const auto messages = reports.Messages();
  EXPECT_EQ(messages.size(), 2u) << "one report at once, one for the rest";
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("deleteTab of bill b1"), std::string::npos) << messages.back();
}

// Once the service's stop begins, a sender ends the call it has out and takes no more: the store those
// pushes read is about to close, and the next sync round sends the records again.
TEST_F(TabPushesTest, AtTheStopASenderEndsItsCallAndTakesNoMore) {
  auto pushes = Pushes();
  cloud_.HoldNext();
  pushes->startTabPush(Bill("b1", "#1"), "updateTab");
  ASSERT_TRUE(cloud_.WaitForArrivals(1));
  pushes->startTabPush(Bill("b1", "#2"), "deleteTab");
  std::thread releaser([&] {
    LetStrayCallsArrive();
    cloud_.Release();
  });
  const auto left = platform::StopBackgroundTasks(Clock::now() + std::chrono::seconds(10));
  releaser.join();
  platform::ResumeBackgroundTasksForTesting();
  LetStrayCallsArrive();
  EXPECT_TRUE(left.empty()) << "the sender held the stop";
  EXPECT_EQ(cloud_.Arrived().size(), 1u) << "a push went out after the stop began";
}

// The push a caller waits for goes after the record's pushes already waiting, and those started while it
// is out wait for it.
TEST_F(TabPushesTest, AWaitedPushTakesItsTurnAmongTheRecordsPushes) {
  auto pushes = Pushes();
  const OrderBill bill = Bill("b1", "#1");
  DataStructures::IssuedBill issued;
  issued.UUId = "ib1";
  issued.OriginalUUId = "b1";
  cloud_.HoldNext();
  pushes->startTabPush(bill, "updateTab");
  ASSERT_TRUE(cloud_.WaitForArrivals(1));
  cloud_.Hold("issuedBill");
  platform::Result<void> answered = platform::Fail("not answered");
  std::thread waiting([&] { answered = pushes->SyncOpenTabBill(issued, "issuedBill"); });
  LetStrayCallsArrive();
  EXPECT_EQ(cloud_.Arrived().size(), 1u) << "the waited push overtook the one before it";
  cloud_.Release("updateTab");
  ASSERT_TRUE(cloud_.WaitForArrivals(2));
  // Still held: an edit after it is out waits for it.
  pushes->startTabPush(bill, "deleteTab");
  LetStrayCallsArrive();
  EXPECT_EQ(cloud_.Arrived().size(), 2u) << "a later push overtook the waited one";
  cloud_.Release();
  waiting.join();
  EXPECT_TRUE(answered);
  ASSERT_TRUE(cloud_.WaitForArrivals(3));
  pushes.reset();
  EXPECT_EQ(cloud_.Arrived(), (std::vector<std::string>{Sent("updateTab", bill), Sent("issuedBill", issued),
                                                         Sent("deleteTab", bill)}));
}

// The last sender leaves in the same hold of the lock in which it found nothing more: a push queued while
// it makes its closing drop report (with the lock let go) starts a sender of its own instead of waiting,
// unsent, for a push of any record to come.
TEST_F(TabPushesTest, APushQueuedDuringTheLastSendersDropReportReachesTheCloud) {
  TabPushLimits limits;
  limits.senders = 1;
  limits.pushDeadline = std::chrono::milliseconds(200);
  auto pushes = Pushes(limits);
  std::mutex mu;
  int dropReports = 0;
  auto previous = platform::sentry::SetCaptureHookForTesting([&](const platform::Error& err) {
    if (err.Message().find("tab pushes: ") == std::string::npos) return;
    std::lock_guard lock(mu);
    // The second report is the one the sender makes as it leaves: the first drop went at once, the
    // second waited for the run to end.
    if (++dropReports == 2) pushes->startTabPush(Bill("b2", "#1"), "updateTab");
  });
  cloud_.HoldNext();
  pushes->startTabPush(Bill("b1", "#1"), "updateTab");
  ASSERT_TRUE(cloud_.WaitForArrivals(1));
  pushes->startTabPush(Bill("b1", "#2"), "deleteTab");
  pushes->startTabPush(Bill("b1", "#3"), "deleteTab");
  std::this_thread::sleep_for(limits.pushDeadline + std::chrono::milliseconds(50));
  cloud_.Release();
  const bool arrived = cloud_.WaitForArrivals(2);
  // The hook runs on the sender's thread, after the sender has counted itself out: it has returned, and
  // lets go of what it touches here, only once the background work is idle.
  EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(10)));
  platform::sentry::SetCaptureHookForTesting(std::move(previous));
  pushes.reset();
  ASSERT_TRUE(arrived) << "the push queued during the last sender's report stayed unsent";
  EXPECT_EQ(cloud_.Arrived().back(), Sent("updateTab", Bill("b2", "#1")));
}

// A push waiting behind a hung call is dropped, and reported, at its own deadline: no other push has to
// come along for that to happen, nor a worker of the executor to come free. The executor here has one
// worker, idle, as a process's has at its first push: the sender takes it and the hung call holds it.
TEST_F(TabPushesTest, AWaitingPushIsDroppedAtItsDeadlineWithNoOtherPushComing) {
  test_support::ReportCollector reports;
  platform::Executor background;
  ASSERT_TRUE(
      background.Submit(platform::Context(), "warm-up", std::chrono::seconds(30), [](const platform::Context&) {}));
  ASSERT_TRUE(background.WaitIdle(std::chrono::seconds(10)));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // until the worker waits again
  TabPushLimits limits;
  limits.pushDeadline = std::chrono::milliseconds(50);
  auto pushes = std::make_unique<TabPushes>(schema_, configuration_, status_, cloud_, limits, background);
  cloud_.HoldNext();
  pushes->startTabPush(Bill("b1", "#1"), "updateTab");
  ASSERT_TRUE(cloud_.WaitForArrivals(1));
  pushes->startTabPush(Bill("b1", "#2"), "deleteTab");
  for (int i = 0; i < 200 && reports.CountContaining("tab pushes: 1 dropped") == 0; ++i) LetStrayCallsArrive();
  EXPECT_EQ(reports.CountContaining("tab pushes: 1 dropped"), 1u) << "the call is still held, and nothing fired";
  cloud_.Release();
  pushes.reset();
  EXPECT_EQ(cloud_.Arrived().size(), 1u) << "the dropped push went out";
}

// A sender the executor refuses leaves its pushes queued, not stranded: the queue's timer starts a sender
// again once the executor takes work.
TEST_F(TabPushesTest, ARefusedSenderIsStartedAgainOnceTheExecutorTakesWork) {
  test_support::ReportCollector reports;
  platform::Executor background({.workers = 1, .queued = 1});
  // The one worker busy and the queue's one place taken: the next task is refused.
  auto occupied = std::make_shared<std::promise<void>>();
  auto released = std::make_shared<std::promise<void>>();
  auto release = released->get_future().share();
  ASSERT_TRUE(background.Submit(platform::Context(), "busy", std::chrono::seconds(30), [=](const platform::Context&) {
    occupied->set_value();
    release.wait();
  }));
  occupied->get_future().wait();
  ASSERT_TRUE(background.Submit(platform::Context(), "busy", std::chrono::seconds(30),
                                [=](const platform::Context&) { release.wait(); }));
  TabPushes pushes(schema_, configuration_, status_, cloud_, {}, background);
  pushes.startTabPush(Bill("b1", "#1"), "updateTab");
  EXPECT_EQ(reports.CountContaining("background task push: refused"), 1u);
  released->set_value();
  EXPECT_TRUE(cloud_.WaitForArrivals(1)) << "the refused sender's push was stranded";
  EXPECT_TRUE(background.WaitIdle(std::chrono::seconds(10)));
}


// A push that a hung cloud holds when the executor's stop begins ends then, as every wait on the cloud
// ends at its part's stop: the stop waits for it no longer than that, the pushes behind it stay unsent (the
// next sync round sends them), and the failure that the stop caused is not reported, by the push queue or
// by the link.
TEST_F(TabPushesTest, APushHungAtTheCloudEndsAtTheExecutorsStopUnreported) {
  DataStructures::DeletedOrderBill archived;
  archived.OrderBill = Bill("b1", "#1");
  DataStructures::IssuedBill issued;
  issued.UUId = "ib1";
  issued.OriginalUUId = "b1";
  issued.InvoiceNote = "room 12";
  const struct {
    const char* name;
    std::function<void(TabPushes&)> start;
  } cases[] = {
      {"an open bill's state", [](TabPushes& p) { p.startTabPush(Bill("b1", "#1"), "updateTab"); }},
      {"an archived bill", [&](TabPushes& p) { p.startArchivedBillPush(archived); }},
      {"an invoice note", [&](TabPushes& p) { p.startInvoiceNotePush(issued); }},
  };
  TabPushLimits limits;
  // Longer than the stop waits: a push still out at the stop's deadline is named.
  limits.pushDeadline = limits.archivedBillDeadline = std::chrono::minutes(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ReportCollector reports;
    platform::Executor background;
    HungCloud hung;
    TabPushes pushes(schema_, configuration_, status_, hung, limits, background);
    c.start(pushes);
    ASSERT_TRUE(hung.WaitForCalls(1));
    pushes.startTabPush(Bill("b1", "#2"), "deleteTab");
    const auto left = background.Stop(Clock::now() + std::chrono::seconds(30));
    EXPECT_TRUE(left.empty()) << left.front().name << " held the stop to its deadline";
    EXPECT_EQ(hung.Calls(), 1u) << "a push went out after the stop began";
    EXPECT_EQ(reports.Count(), 0u) << reports.Messages().front();
  }
}

}  // namespace
}  // namespace Logic
