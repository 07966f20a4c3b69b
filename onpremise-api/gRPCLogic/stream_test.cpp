// The command stream's keeper: when it opens the stream, what the stream carries, how it reopens and
// how it ends.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "libs/platform/context/stop.h"
#include "libs/platform/json/codec.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"

namespace gRPCLogic {
namespace {

class StreamTest : public CloudLinkTest {
 protected:
  // True when the keeper has ended (or is ending): new starts open the `nextIndex`-th stream well within
  // the 5 s that a keeper in its pause would wait.
  bool keeperEndedAndRestarts(size_t nextIndex) {
    return Eventually(
        [&] {
          link_->ConnectGrpcStream();
          return cloud_->WaitForExchange(50ms, nextIndex) != nullptr;
        },
        3s);
  }
};

TEST_F(StreamTest, NoStreamOpensUntilTheInstallationIsAdoptedDownloadedAndEnabled) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"not adopted", [] {}},
      {"adopted, first download not done", [&] { Adopt("token-1", /*downloaded=*/false); }},
      {"disabled", [&] { ASSERT_TRUE(db_->UpdateCashRegisterStatus(ctx_, {true, At("2024-01-01T00:00:00Z")})); }},
  };
  for (const auto& c : cases) {
    c.arrange();
    ASSERT_TRUE(link_->EstablishConnection(ctx_));
    link_->ConnectGrpcStream();
    EXPECT_TRUE(Eventually([&] { return !link_->IsSyncingEnabled(); })) << c.name;
    EXPECT_EQ(cloud_->WaitForExchange(300ms), nullptr) << c.name;
    if (std::string_view(c.name) == "adopted, first download not done") {
      ASSERT_TRUE(db_->UpdateOnpremiseFirstDownload(ctx_, {}));
    }
  }
  // Enabled again: the keeper had ended, so a new start opens the stream at once.
  ASSERT_TRUE(db_->UpdateCashRegisterStatus(ctx_, {false, At("2024-01-02T00:00:00Z")}));
  EXPECT_TRUE(keeperEndedAndRestarts(0));
  EXPECT_TRUE(link_->IsSyncingEnabled());
}

TEST_F(StreamTest, TheStreamCarriesTheStoredTokenAndTheVersionOnlyAndNoDeadline) {
  Connect("token-1");
  ::setenv("VERSION", "9.0", 1);
  auto exchange = OpenStream();
  ASSERT_NE(exchange, nullptr);
  const auto& metadata = exchange->Metadata();
  EXPECT_EQ(metadata.find("token")->second, "token-1");
  EXPECT_EQ(metadata.find("version")->second, "9.0");
  EXPECT_EQ(metadata.count("device_type"), 0u);
  EXPECT_FALSE(cloud_->CallsTo("ExchangeData")[0].deadline.has_value());
}

TEST_F(StreamTest, AnEndedStreamReopensFiveSecondsLaterWithTheTokenReadAgain) {
  Connect("token-1");
  auto first = OpenStream();
  ASSERT_NE(first, nullptr);

  // The token changes in the store while the stream is open; the plain end is no fault.
  ASSERT_TRUE(db_->UpdateOnpremiseJwtToken(ctx_, "token-2", false));
  auto ended = std::chrono::steady_clock::now();
  first->End(grpc::Status::OK);
  auto second = cloud_->WaitForExchange(15s, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_GE(std::chrono::steady_clock::now() - ended, 4500ms);
  EXPECT_EQ(second->Metadata().find("token")->second, "token-2");
  EXPECT_EQ(reports_.Count(), 0u);

  // A stream that fails is reported, and reopened the same way.
  second->End(grpc::Status(grpc::StatusCode::INTERNAL, "cloud restarted"));
  EXPECT_NE(cloud_->WaitForExchange(15s, 2), nullptr);
  EXPECT_EQ(reports_.CountContaining("cloud restarted"), 1u);
}

TEST_F(StreamTest, OnlyOneKeeperRunsWhateverTheNumberOfStarts) {
  Connect();
  std::vector<std::thread> starters;
  for (int i = 0; i < 8; ++i) starters.emplace_back([this] { link_->ConnectGrpcStream(); });
  for (auto& t : starters) t.join();
  ASSERT_NE(cloud_->WaitForExchange(10s), nullptr);
  link_->ConnectGrpcStream();
  EXPECT_EQ(cloud_->WaitForExchange(1s, 1), nullptr);
  EXPECT_EQ(cloud_->CallsTo("ExchangeData").size(), 1u);
}

TEST_F(StreamTest, DisableSyncingHalfClosesTheStreamAndTheKeeperEndsWithIt) {
  Connect();
  auto exchange = OpenStream();
  ASSERT_NE(exchange, nullptr);
  link_->DisableSyncing();
  ASSERT_TRUE(exchange->WaitForClientDone(5s));
  // A second stop before the stream reopens does nothing more.
  link_->DisableSyncing();
  exchange->End(grpc::Status::OK);
  EXPECT_TRUE(keeperEndedAndRestarts(1));
}

TEST_F(StreamTest, AHalfClosedStreamTheCloudDoesNotEndIsCancelled) {
  Connect();
  auto exchange = OpenStream();
  ASSERT_NE(exchange, nullptr);
  link_->DisableSyncing();
  ASSERT_TRUE(exchange->WaitForClientDone(5s));
  EXPECT_TRUE(exchange->WaitUntilOver(15s));
  EXPECT_TRUE(keeperEndedAndRestarts(1));
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(StreamTest, ARefusedTokenOnAUnaryCallHalfClosesTheStream) {
  Connect();
  auto exchange = OpenStream();
  ASSERT_NE(exchange, nullptr);
  cloud_->SetStatus("GetServerTime", grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "unknown token"));
  EXPECT_FALSE(link_->GetServerTime(ctx_));
  EXPECT_TRUE(exchange->WaitForClientDone(5s));
  EXPECT_TRUE(db_->GetCashRegisterDeleted(ctx_)->Deleted);
  exchange->End(grpc::Status::OK);
  EXPECT_TRUE(keeperEndedAndRestarts(1));
}

TEST_F(StreamTest, ARefusedTokenOnTheStreamIsOneMoreFailure) {
  Connect();
  auto exchange = OpenStream();
  ASSERT_NE(exchange, nullptr);
  exchange->End(grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "unknown token"));
  EXPECT_NE(cloud_->WaitForExchange(15s, 1), nullptr);
  EXPECT_FALSE(db_->GetCashRegisterDeleted(ctx_)->Deleted);
}

// The service's stop: the command in hand ends its wait on the cloud and is answered; one that comes
// meanwhile changes nothing (it is answered that the service is stopping, unless the stream is gone
// first); the stream ends and the keeper with it, nothing reported. A second stop returns at once.
TEST_F(StreamTest, StopAnswersTheCommandInHandChangesNothingMoreAndEndsTheKeeper) {
  Connect();
  auto exchange = OpenStream();
  ASSERT_NE(exchange, nullptr);
  cloud_->SetDelay("SendBillV2", 120s);
  std::promise<void> entered;
  std::atomic<bool> sendFailed{false};
  Seams::CloudHooks hooks;
  hooks.syncWithCloud = [&](const platform::Context& ctx, bool) -> platform::Result<void> {
    entered.set_value();
    // Held until the stop has begun, then a call to the cloud, which the stop ends at once.
    EXPECT_TRUE(Eventually([&] { return platform::StopCame(ctx); }, 20s));
    sendFailed = !link_->SendIssuedBill(ctx, DataStructures::IssuedBill{}).Err.Empty();
    return {};
  };
  link_->SetHooks(hooks);
  reports_.Clear();

  TarnoEndpointAPI_gRPC::CommandRequest inHand;
  inHand.set_commandtype(TarnoEndpointAPI_gRPC::RefreshAll);
  inHand.set_commandid("in-hand");
  ASSERT_TRUE(exchange->SendCommand(inHand));
  ASSERT_EQ(entered.get_future().wait_for(10s), std::future_status::ready);
  DataStructures::OrderBill late;
  late.UUId = "b-late";
  late.TableId = Id("0000000000000000000000b1");
  TarnoEndpointAPI_gRPC::CommandRequest meanwhile;
  meanwhile.set_commandtype(TarnoEndpointAPI_gRPC::UpdateTab);
  meanwhile.set_commandid("meanwhile");
  meanwhile.set_commanddata(platform::json::Encode(late).value_or(""));
  ASSERT_TRUE(exchange->SendCommand(meanwhile));

  EXPECT_TRUE(link_->Stop(std::chrono::steady_clock::now() + 20s));
  EXPECT_TRUE(sendFailed.load());
  auto answer = exchange->ReadAnswer(10s);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->commandid(), "in-hand");
  EXPECT_EQ(answer->error(), "");
  if (auto second = exchange->ReadAnswer(1s)) {
    EXPECT_EQ(second->commandid(), "meanwhile");
    EXPECT_EQ(second->error(), platform::ErrStopping.Message());
  }
  EXPECT_FALSE(db_->GetBillById(ctx_, "b-late"));
  EXPECT_TRUE(exchange->WaitUntilOver(10s));
  EXPECT_EQ(reports_.Count(), 0u) << reports_.Messages().front();
  // Stopped for good: nothing starts a keeper again, and a second stop has nothing to wait for.
  link_->ConnectGrpcStream();
  EXPECT_EQ(cloud_->WaitForExchange(500ms, 1), nullptr);
  EXPECT_TRUE(link_->Stop(std::chrono::steady_clock::now()));
}

}  // namespace
}  // namespace gRPCLogic
