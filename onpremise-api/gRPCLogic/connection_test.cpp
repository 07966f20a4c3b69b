// The dial, the transport's security, and what every unary call carries: metadata, deadline and the
// reaction to a refused token.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "libs/platform/context/stop.h"
#include "libs/platform/kv/temp_dir.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"
#include "testing/fake_cloud/test_certificates.h"
#include "testing/support/sanitizers.h"

namespace gRPCLogic {
namespace {

// A certificate authority of this test run, the only one the link's TLS trusts. gRPC reads the roots
// file once per process, at its first TLS channel, so it is named before any test runs.
class TestAuthority : public ::testing::Environment {
 public:
  void SetUp() override {
    auto made = fake_cloud::MakeTestCertificates();
    ASSERT_TRUE(made) << made.error().Message();
    certificates = *made;
    std::ofstream(dir_.File("ca.pem")) << made->CaCertificate;
    ::setenv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", dir_.File("ca.pem").c_str(), 1);
  }
  static inline fake_cloud::TestCertificates certificates;

 private:
  platform::kv::TempDir dir_;
};

[[maybe_unused]] auto* const authority = ::testing::AddGlobalTestEnvironment(new TestAuthority);

using ConnectionTest = CloudLinkTest;

TEST_F(ConnectionTest, NothingIsDialledBeforeAdoption) {
  ASSERT_TRUE(link_->EstablishConnection(ctx_));
  auto hello = link_->SayHelloWorld(ctx_);
  ASSERT_TRUE(hello);
  EXPECT_EQ(*hello, "error");
  auto time = link_->GetServerTime(ctx_);
  ASSERT_FALSE(time);
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(time.error()), grpc::StatusCode::UNAVAILABLE);
  EXPECT_TRUE(cloud_->Calls().empty());

  Adopt("token-1", /*downloaded=*/false);
  ASSERT_TRUE(link_->EstablishConnection(ctx_));
  TarnoEndpointAPI_gRPC::HelloWorld world;
  world.set_message("World");
  cloud_->SetReply("SayHelloWorld", world);
  hello = link_->SayHelloWorld(ctx_);
  ASSERT_TRUE(hello);
  EXPECT_EQ(*hello, "World");
  // The dial's full download greets first.
  auto calls = cloud_->CallsTo("SayHelloWorld");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].Request<TarnoEndpointAPI_gRPC::HelloWorld>().message(), "Hello");
}

TEST_F(ConnectionTest, TransportIsTLSUnlessUseTLSSaysOtherwise) {
  auto tlsCloud = fake_cloud::FakeCloud::StartTLS(TestAuthority::certificates.Server);
  ASSERT_TRUE(tlsCloud) << tlsCloud.error().Message();
  TarnoEndpointAPI_gRPC::HelloWorld world;
  world.set_message("World");
  (*tlsCloud)->SetReply("SayHelloWorld", world);
  cloud_->SetReply("SayHelloWorld", world);
  Adopt("token-1");

  struct Case {
    std::optional<std::string> useTLS;
    bool tlsServer;
    std::string want;
    bool warned;
  } cases[] = {
      {std::nullopt, true, "World", false},
      {"true", true, "World", false},
      {std::nullopt, false, "error", false},  // no plain text when TLS is asked for
      {"false", false, "World", true},
      {"TRUE", false, "World", true},
      {"", false, "World", true},
      {"false", true, "error", true},
  };
  for (const auto& c : cases) {
    const std::string label = (c.useTLS ? "USE_TLS=\"" + *c.useTLS + "\"" : "no USE_TLS") +
                              (c.tlsServer ? " against TLS" : " against plain text");
    if (c.useTLS) {
      ::setenv("USE_TLS", c.useTLS->c_str(), 1);
    } else {
      ::unsetenv("USE_TLS");
    }
    ::setenv("TARNO_CONNECTOR_GRPC_ADDRESS", (c.tlsServer ? (*tlsCloud)->Address() : cloud_->Address()).c_str(), 1);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(link_->EstablishConnection(ctx_)) << label;
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.find("USE_TLS") != std::string::npos, c.warned) << label << ": " << console;
    auto hello = link_->SayHelloWorld(ctx_);
    ASSERT_TRUE(hello) << label;
    EXPECT_EQ(*hello, c.want) << label;
  }
}

TEST_F(ConnectionTest, UnaryCallsCarryTheDialledTokenTheVersionAndTheDeviceType) {
  Connect("token-1");
  struct Case {
    std::optional<std::string> version;
    std::string want;
  } cases[] = {{std::nullopt, "dev"}, {"", ""}, {"7.1.0", "7.1.0"}};
  for (const auto& c : cases) {
    if (c.version) {
      ::setenv("VERSION", c.version->c_str(), 1);
    } else {
      ::unsetenv("VERSION");
    }
    ASSERT_TRUE(link_->GetServerTime(ctx_));
    auto call = cloud_->CallsTo("GetServerTime").back();
    EXPECT_EQ(call.Metadata("token"), "token-1");
    EXPECT_EQ(call.Metadata("version"), c.want);
    EXPECT_EQ(call.metadata.count("version"), 1u);
    EXPECT_EQ(call.Metadata("device_type"), "0");
  }

  // A token stored later reaches the calls with the next dial only.
  ASSERT_TRUE(db_->UpdateOnpremiseJwtToken(ctx_, "token-2", false));
  ASSERT_TRUE(link_->GetServerTime(ctx_));
  EXPECT_EQ(cloud_->CallsTo("GetServerTime").back().Metadata("token"), "token-1");
  ASSERT_TRUE(link_->EstablishConnection(ctx_));
  ASSERT_TRUE(link_->GetServerTime(ctx_));
  EXPECT_EQ(cloud_->CallsTo("GetServerTime").back().Metadata("token"), "token-2");
}

TEST_F(ConnectionTest, EachCallHasTheDeadlineOfItsMethodOrTheCallersWhenSooner) {
  Connect();
  auto deadlineOf = [&](const char* method) -> std::chrono::milliseconds {
    auto calls = cloud_->CallsTo(method);
    EXPECT_FALSE(calls.empty()) << method;
    if (calls.empty()) return {};
    auto after = calls.back().DeadlineAfterArrival();
    EXPECT_TRUE(after.has_value()) << method;
    return after.value_or(std::chrono::milliseconds(0));
  };
  // The transport carries a deadline as a time-out, rounded up a little, and works it out from a clock
  // reading gRPC takes once per batch of its work: a slower process sends a little more than is left.
  auto near = [](std::chrono::milliseconds got, std::chrono::milliseconds want) {
    return got < want + test_support::Slowed(200ms) && got > want - 500ms;
  };

  (void)link_->SayHelloWorld(ctx_);
  EXPECT_TRUE(near(deadlineOf("SayHelloWorld"), 3s)) << deadlineOf("SayHelloWorld").count();
  (void)link_->GetServerTime(ctx_);
  EXPECT_TRUE(near(deadlineOf("GetServerTime"), 2s)) << deadlineOf("GetServerTime").count();
  (void)link_->GetCashRegisterStatus(ctx_);
  EXPECT_TRUE(near(deadlineOf("GetCashRegisterStatus"), 2s));
  (void)link_->SendDataForExchange(ctx_, "", "updateTab");
  EXPECT_TRUE(near(deadlineOf("SendDataForExchange"), 2s));
  (void)link_->SendPrintRequest(ctx_, DataStructures::PrintRequest{});
  EXPECT_TRUE(near(deadlineOf("SendPrintRequest"), 5s));
  (void)link_->SyncDeletedBillData(ctx_, {});
  EXPECT_TRUE(near(deadlineOf("SyncDeletedBillData"), 30s)) << deadlineOf("SyncDeletedBillData").count();

  // A caller that must be done sooner bounds the call; one with more time does not lengthen it.
  auto [soon, releaseSoon] = ctx_.WithTimeout(1s);
  (void)link_->SyncDeletedBillData(soon, {});
  EXPECT_TRUE(near(deadlineOf("SyncDeletedBillData"), 1s)) << deadlineOf("SyncDeletedBillData").count();
  auto [later, releaseLater] = ctx_.WithTimeout(20s);
  (void)link_->GetServerTime(later);
  EXPECT_TRUE(near(deadlineOf("GetServerTime"), 2s));
}

TEST_F(ConnectionTest, ACallPastItsDeadlineFailsAndTheProbeSaysError) {
  Connect();
  cloud_->SetDelay("GetServerTime", 30s);
  cloud_->SetDelay("SayHelloWorld", 30s);
  auto time = link_->GetServerTime(ctx_);
  ASSERT_FALSE(time);
  EXPECT_TRUE(time.error().Is(Tarno_gRPC::CodeError(grpc::StatusCode::DEADLINE_EXCEEDED))) << time.error().Message();
  auto hello = link_->SayHelloWorld(ctx_);
  ASSERT_TRUE(hello);
  EXPECT_EQ(*hello, "error");
}

// A caller that gives up ends its call in flight: a cancelled context, or one whose stop came (a request
// at the server's stop), hears Cancelled long before the cloud would have answered; the failure that
// follows from the stop is not reported.
TEST_F(ConnectionTest, ACallInFlightEndsWhenItsCallerIsCancelledOrItsStopComes) {
  Connect();
  cloud_->SetDelay("SendBillV2", 120s);
  struct Case {
    const char* name;
    bool byStop;  // else by the context's own cancellation
  } cases[] = {{"the context cancelled", false}, {"the stop came", true}};
  for (const auto& c : cases) {
    auto [signal, stop] = platform::Context().WithCancel();
    auto [caller, cancel] = platform::WithStop(ctx_, signal).WithCancel();
    const std::size_t before = cloud_->CallsTo("SendBillV2").size();
    std::thread giver([&, stop = stop, cancel = cancel] {
      // Once the call is at the cloud.
      ASSERT_TRUE(cloud_->WaitForCalls("SendBillV2", before + 1, 20s));
      c.byStop ? stop() : cancel();
    });
    DataStructures::IssuedBill bill;
    bill.UUId = "9a0b7c52-7a43-4c1e-9d55-0d8e1c3e0f01";
    reports_.Clear();
    auto sent = link_->SendIssuedBill(caller, bill);
    giver.join();
    ASSERT_FALSE(sent.Err.Empty()) << c.name;
    EXPECT_TRUE(sent.Err.Is(Tarno_gRPC::CodeError(grpc::StatusCode::CANCELLED)))
        << c.name << ": " << sent.Err.Message();
    EXPECT_EQ(reports_.Count(), c.byStop ? 0u : 1u) << c.name;
  }
}

// A card payment at the terminal is not ended by its caller's stop: once out, it keeps to its deadline,
// and its answer comes through.
TEST_F(ConnectionTest, ACardPaymentInFlightOutlivesItsCallersStop) {
  Connect();
  cloud_->SetDelay("HandlePosIntegrationPayment", 300ms);
  auto [signal, stop] = platform::Context().WithCancel();
  const platform::Context caller = platform::WithStop(ctx_, signal);
  std::thread stopper([&, stop = stop] {
    ASSERT_TRUE(cloud_->WaitForCalls("HandlePosIntegrationPayment", 1, 20s));
    stop();
  });
  auto paid = link_->HandlePosIntegrationPayment(caller, pb::PosIntegrationPaymentRequest{});
  stopper.join();
  EXPECT_TRUE(platform::StopCame(caller));
  EXPECT_TRUE(paid) << paid.error().Message();
}

TEST_F(ConnectionTest, TheProbeFailsOnlyForTheRefusedToken) {
  Connect();
  struct Case {
    grpc::Status status;
    std::optional<std::string> wantError;
  } cases[] = {
      {grpc::Status(grpc::StatusCode::UNAUTHENTICATED, std::string(kRefusedToken)), std::string(kRefusedToken)},
      {grpc::Status(grpc::StatusCode::PERMISSION_DENIED, std::string(kRefusedToken)), std::string(kRefusedToken)},
      {grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "token expired"), std::nullopt},
      {grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"), std::nullopt},
  };
  for (const auto& c : cases) {
    cloud_->SetStatus("SayHelloWorld", c.status);
    auto hello = link_->SayHelloWorld(ctx_);
    if (c.wantError) {
      ASSERT_FALSE(hello) << c.status.error_message();
      EXPECT_EQ(hello.error().Message(), *c.wantError);
    } else {
      ASSERT_TRUE(hello) << hello.error().Message();
      EXPECT_EQ(*hello, "error");
    }
  }
}

TEST_F(ConnectionTest, ARefusedTokenMarksTheRegisterDeletedStopsTheSchedulerAndStillFails) {
  Connect();
  // Before the stream or the scheduler ever ran, the stop operations have nothing to close.
  cloud_->SetStatus("GetServerTime", grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "unknown token"));
  auto time = link_->GetServerTime(ctx_);
  ASSERT_FALSE(time);
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(time.error()), grpc::StatusCode::UNAUTHENTICATED);
  auto deleted = db_->GetCashRegisterDeleted(ctx_);
  ASSERT_TRUE(deleted);
  EXPECT_TRUE(deleted->Deleted);
  EXPECT_FALSE(deleted->Timestamp.IsZero());

  const platform::Context scheduler = link_->NewIntervalSyncingSignal();
  EXPECT_FALSE(scheduler.Done());
  (void)link_->GetServerTime(ctx_);
  EXPECT_TRUE(scheduler.Done());

  // Other failures leave everything as it was.
  ASSERT_TRUE(db_->UpdateCashRegisterDeleted(ctx_, {}));
  const platform::Context next = link_->NewIntervalSyncingSignal();
  cloud_->SetStatus("GetServerTime", grpc::Status(grpc::StatusCode::PERMISSION_DENIED, "no"));
  EXPECT_FALSE(link_->GetServerTime(ctx_));
  EXPECT_FALSE(next.Done());
  EXPECT_FALSE(db_->GetCashRegisterDeleted(ctx_)->Deleted);
}

TEST_F(ConnectionTest, TheRegisterStatusAndTheClockComeFromTheCloud) {
  Connect();
  TarnoEndpointAPI_gRPC::cashRegisterStatus status;
  status.set_disabled(true);
  status.set_timestamp(1700000000);
  cloud_->SetReply("GetCashRegisterStatus", status);
  TarnoEndpointAPI_gRPC::Time time;
  time.set_time(1700000000123);
  cloud_->SetReply("GetServerTime", time);

  auto got = link_->GetCashRegisterStatus(ctx_);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->Disabled);
  EXPECT_EQ(got->Timestamp.Unix(), 1700000000);
  auto millis = link_->GetServerTime(ctx_);
  ASSERT_TRUE(millis);
  EXPECT_EQ(*millis, 1700000000123);

  cloud_->SetStatus("GetCashRegisterStatus", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"));
  EXPECT_FALSE(link_->GetCashRegisterStatus(ctx_));
  EXPECT_EQ(reports_.Count(), 0u);
}

}  // namespace
}  // namespace gRPCLogic
