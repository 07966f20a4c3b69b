// The cloud link's state as the front ends poll it, against a scripted cloud link.
#include <gtest/gtest.h>

#include "libs/platform/context/background.h"
#include "onpremise-api/Logic/cloud_stand_in.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"

namespace Logic {
namespace {

using namespace std::chrono_literals;

class LinkStatusTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    Collaborators with;
    with.db = db_;
    with.grpc = cloud_;
    with.mutexLock = status_;
    root_ = std::make_shared<Root>(std::move(with));
    piece<Clock>().SetClockForTesting([this] { return now_; });
  }

  void TearDown() override {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    RootTest::TearDown();
  }

  void Downloaded() {
    ASSERT_TRUE(db_->UpdateOnpremiseJwtToken(ctx_, "cloud-token", false));
    ASSERT_TRUE(db_->UpdateOnpremiseFirstDownload(ctx_, {}));
  }

  std::shared_ptr<ScriptedCloud> cloud_ = std::make_shared<ScriptedCloud>();
  std::shared_ptr<MutexLock::SharedStatus> status_ = std::make_shared<MutexLock::SharedStatus>();
};

TEST_F(LinkStatusTest, TheProbeKeepsTheLinkStateAndItsChangesStartOrStopSyncing) {
  Downloaded();
  struct Step {
    platform::Result<std::string> hello;
    bool connected;
    int streamStarts, streamStops;  // totals after the step
  } steps[] = {
      {std::string("World"), true, 1, 0},   // came back: the catch-up starts once
      {std::string("World"), true, 1, 0},   // still connected: nothing more
      {std::string("error"), false, 1, 1},  // lost: stream and scheduler stop
      {std::string("Hi"), false, 1, 1},     // any other answer is not connected
      {std::string("World"), true, 2, 1},
      {platform::Fail(platform::Error::New("Blagajna nima veljavnega zetona")), false, 2, 1},
  };
  int i = 0;
  for (const auto& s : steps) {
    now_ = now_.Add(1min);
    cloud_->hello = s.hello;
    auto answer = link().CheckConnectionStatus(ctx_);
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    if (s.hello) {
      ASSERT_TRUE(answer) << i;
      EXPECT_EQ(answer->Status, s.connected) << i;
      if (s.connected) {
        EXPECT_EQ(answer->LastSuccessfulConnection, now_) << i;
      }
    } else {
      ASSERT_FALSE(answer) << i;
      EXPECT_EQ(answer.error().Message(), "Blagajna nima veljavnega zetona");
    }
    EXPECT_EQ(status_->GetConnectedStatus(), s.connected) << i;
    EXPECT_EQ(cloud_->streamStarts.load(), s.streamStarts) << i;
    EXPECT_EQ(cloud_->streamStops.load(), s.streamStops) << i;
    EXPECT_EQ(cloud_->schedulerStops.load(), s.streamStops) << i;
    EXPECT_EQ(cloud_->syncingCleared.load(), s.streamStops) << i;
    ++i;
  }
  // The last successful connection stays when the link is down.
  EXPECT_EQ(status_->GetLastSuccessfulTime(), now_.Add(-1min));
}

TEST_F(LinkStatusTest, NoCatchUpBeforeTheFirstDownload) {
  ASSERT_TRUE(db_->UpdateOnpremiseJwtToken(ctx_, "cloud-token", false));
  auto answer = link().CheckConnectionStatus(ctx_);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->Status);
  EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
  EXPECT_EQ(cloud_->streamStarts.load(), 0);
  EXPECT_FALSE(link().CheckSyncStatus(ctx_));
  status_->SetSyncInProgress(true);
  EXPECT_TRUE(link().CheckSyncStatus(ctx_));
}

TEST_F(LinkStatusTest, TheRegisterStatusFollowsTheCloudWhileConnected) {
  // Before the first download the register counts as enabled and the cloud is not asked.
  status_->SetConnectedStatus(true);
  cloud_->status = DataStructures::CashRegisterStatus{true, At("2024-06-15T11:00:00Z")};
  auto disabled = link().GetCashRegisterStatus(ctx_);
  ASSERT_TRUE(disabled);
  EXPECT_FALSE(*disabled);
  EXPECT_EQ(cloud_->statusCalls.load(), 0);

  Downloaded();
  disabled = link().GetCashRegisterStatus(ctx_);
  ASSERT_TRUE(disabled);
  EXPECT_TRUE(*disabled);
  EXPECT_EQ(db_->GetCashRegisterStatus(ctx_).value(), cloud_->status.value());
  EXPECT_EQ(cloud_->streamStops.load(), 1);
  EXPECT_EQ(cloud_->schedulerStops.load(), 1);
  // Still disabled: nothing stops twice.
  EXPECT_TRUE(*link().GetCashRegisterStatus(ctx_));
  EXPECT_EQ(cloud_->streamStops.load(), 1);

  // The cloud unreachable, or the link down: the stored flag.
  cloud_->status = platform::Fail(platform::Error::New("unavailable"));
  EXPECT_TRUE(*link().GetCashRegisterStatus(ctx_));
  status_->SetConnectedStatus(false);
  cloud_->status = DataStructures::CashRegisterStatus{false, At("2024-06-15T12:00:00Z")};
  EXPECT_TRUE(*link().GetCashRegisterStatus(ctx_));
  EXPECT_EQ(cloud_->streamStarts.load(), 0);

  // Enabled again: the stream restarts.
  status_->SetConnectedStatus(true);
  disabled = link().GetCashRegisterStatus(ctx_);
  ASSERT_TRUE(disabled);
  EXPECT_FALSE(*disabled);
  EXPECT_FALSE(db_->GetCashRegisterStatus(ctx_)->Disabled);
  EXPECT_EQ(cloud_->streamStarts.load(), 1);
}

}  // namespace
}  // namespace Logic
