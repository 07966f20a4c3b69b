// The fake cloud, driven through the plain generated stub.
#include "testing/fake_cloud/fake_cloud.h"

#include <gtest/gtest.h>

#include <grpcpp/channel.h>

#include <atomic>
#include <thread>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.grpc.pb.h"
#include "testing/support/sanitizers.h"

namespace fake_cloud {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
using namespace std::chrono_literals;

// A deadline is read when the call starts, so this must run before the context is handed to the
// stub. It bounds every blocking call here, so that an unanswered one fails the test instead of
// hanging it.
void withDeadline(grpc::ClientContext& context, std::chrono::milliseconds timeout = 5s) {
  context.set_deadline(std::chrono::system_clock::now() + timeout);
}

// Each test gets its own server, so programmed answers and recorded calls never carry over.
// Members are destroyed in reverse order, which is why streamContext stands before stream: the
// context must outlive the call that uses it.
class FakeCloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = FakeCloud::Start();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests may use cloud, channel
    // and stub unchecked.
    ASSERT_TRUE(started.has_value()) << started.error().Message();
    cloud = std::move(*started);
    channel = cloud->Dial();
    stub = pb::TarnoEndpointAPI_gRPC::NewStub(channel);
  }

  // Opens ExchangeData with the given metadata and waits for the cloud's side of it.
  void openStream(std::string_view version = "") {
    // Longer than the 5s waits in the tests, so that the stream does not expire while one of them
    // is still waiting.
    withDeadline(streamContext, 30s);
    if (!version.empty()) streamContext.AddMetadata("version", std::string(version));
    stream = stub->ExchangeData(&streamContext);
    // Takes the first stream the server saw (index 0), and a ClientContext serves one call only,
    // so a test can use this helper once.
    exchange = cloud->WaitForExchange(5s);
    ASSERT_NE(exchange, nullptr);
  }

  std::unique_ptr<FakeCloud> cloud;
  std::shared_ptr<grpc::Channel> channel;
  std::unique_ptr<pb::TarnoEndpointAPI_gRPC::Stub> stub;
  grpc::ClientContext streamContext;
  std::unique_ptr<grpc::ClientReaderWriter<pb::CommandFinishedResponse, pb::CommandRequest>> stream;
  std::shared_ptr<FakeExchange> exchange;
};

TEST_F(FakeCloudTest, AnswersAsProgrammedPerMethodAndRecordsEveryCall) {

  pb::Time now;
  now.set_time(1700000000123);
  cloud->SetReply("GetServerTime", now);
  cloud->SetStatus("GetCertificate", grpc::Status(grpc::StatusCode::NOT_FOUND, "no certificate"));

  struct Case {
    const char* method;
    grpc::StatusCode code;
    int64_t time;
  } cases[] = {
      {"GetServerTime", grpc::StatusCode::OK, 1700000000123},
      {"GetServerTime", grpc::StatusCode::OK, 1700000000123},  // a setting holds for every call
      {"GetCertificate", grpc::StatusCode::NOT_FOUND, 0},
      {"GetWebConfig", grpc::StatusCode::OK, 0},  // not programmed: empty reply
  };
  for (const auto& c : cases) {
    // A fresh context for each call, since gRPC does not allow one to be reused.
    grpc::ClientContext context;
    withDeadline(context);
    // Tags the call with its own method name, so the check below can tell that metadata and method
    // were recorded together.
    context.AddMetadata("token", c.method);
    grpc::Status status;
    if (std::string_view(c.method) == "GetServerTime") {
      pb::Time reply;
      status = stub->GetServerTime(&context, pb::Empty(), &reply);
      EXPECT_EQ(reply.time(), c.time);
    } else if (std::string_view(c.method) == "GetCertificate") {
      pb::Certificate reply;
      status = stub->GetCertificate(&context, pb::Empty(), &reply);
    } else {
      pb::WebConfig reply;
      status = stub->GetWebConfig(&context, pb::Empty(), &reply);
      // A proto3 message with all fields at their defaults serialises to no bytes, so this holds
      // only if nothing was filled in.
      EXPECT_EQ(reply.SerializeAsString(), "");
    }
    EXPECT_EQ(status.error_code(), c.code) << c.method;
  }
  auto calls = cloud->Calls();
  // Fatal on a mismatch, because the loop below indexes cases by the position of the recorded
  // call.
  ASSERT_EQ(calls.size(), std::size(cases));
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].method, cases[i].method);
    EXPECT_EQ(calls[i].Metadata("token"), cases[i].method);
  }
  EXPECT_EQ(cloud->CallsTo("GetServerTime").size(), 2u);
  // No waiting is needed: a call is recorded before its answer is chosen, and both calls have
  // already returned. The third never comes, so the next check runs out its 10ms.
  EXPECT_TRUE(cloud->WaitForCalls("GetServerTime", 2, 0ms));
  EXPECT_FALSE(cloud->WaitForCalls("GetServerTime", 3, 10ms));
}

TEST_F(FakeCloudTest, APortAskedForIsServedOrRefusedWhenTaken) {
  const auto port = static_cast<std::uint16_t>(std::stoi(cloud->Address().substr(cloud->Address().rfind(':') + 1)));
  // The running fake holds its port: a second one may not share it.
  auto second = FakeCloud::Start(port);
  ASSERT_FALSE(second.has_value());
  EXPECT_NE(second.error().Message().find(std::to_string(port)), std::string::npos) << second.error().Message();

  // Free again, the port is served, and answers.
  cloud.reset();
  stub.reset();
  channel.reset();
  auto again = FakeCloud::Start(port);
  ASSERT_TRUE(again.has_value()) << again.error().Message();
  EXPECT_EQ((*again)->Address(), "127.0.0.1:" + std::to_string(port));
  pb::HelloWorld world;
  world.set_message("World");
  (*again)->SetReply("SayHelloWorld", world);
  auto againStub = pb::TarnoEndpointAPI_gRPC::NewStub((*again)->Dial());
  grpc::ClientContext context;
  withDeadline(context);
  // The request stays empty, so "World" in the reply can only come from SetReply and not from an
  // echo.
  pb::HelloWorld hello, reply;
  ASSERT_TRUE(againStub->SayHelloWorld(&context, hello, &reply).ok());
  EXPECT_EQ(reply.message(), "World");
}

TEST_F(FakeCloudTest, QueuedAnswersComeFirstInOrderThenTheProgrammedOne) {
  pb::Time programmed, first, third;
  programmed.set_time(9);
  first.set_time(1);
  third.set_time(3);
  cloud->SetReply("GetServerTime", programmed);
  cloud->QueueReply("GetServerTime", first);
  cloud->QueueStatus("GetServerTime", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"));
  cloud->QueueReply("GetServerTime", third);

  // Three queued answers are used up in order (1, UNAVAILABLE, 3), then the programmed 9 returns
  // and stays. The failed call carries no message, so its fresh reply still reads 0.
  struct Want {
    grpc::StatusCode code;
    int64_t time;
  } wants[] = {{grpc::StatusCode::OK, 1}, {grpc::StatusCode::UNAVAILABLE, 0}, {grpc::StatusCode::OK, 3},
               {grpc::StatusCode::OK, 9}, {grpc::StatusCode::OK, 9}};
  for (const auto& want : wants) {
    grpc::ClientContext context;
    withDeadline(context);
    pb::Time reply;
    auto status = stub->GetServerTime(&context, pb::Empty(), &reply);
    EXPECT_EQ(status.error_code(), want.code);
    EXPECT_EQ(reply.time(), want.time);
  }
}

TEST_F(FakeCloudTest, DelayEndsWhenTheCallerGivesUp) {
  // Far longer than any deadline below, so a call that returns in time was released early and did
  // not sit out the delay.
  cloud->SetDelay("GetLogos", 1h);
  // The call must reach the fake before its deadline: over a connected channel, and with a deadline that
  // leaves a slower process (a sanitizer's) the time to hand it to the fake's handler.
  ASSERT_TRUE(channel->WaitForConnected(std::chrono::system_clock::now() + 5s));
  grpc::ClientContext context;
  withDeadline(context, test_support::Slowed(50ms));
  pb::Logos reply;
  EXPECT_EQ(stub->GetLogos(&context, pb::Empty(), &reply).error_code(), grpc::StatusCode::DEADLINE_EXCEEDED);

  // A caller still waiting when the fake stops is released too.
  std::thread waiting([&] {
    grpc::ClientContext late;
    // Outlasts the 5s wait below, so that it is the stop that ends this call and not its own
    // deadline.
    withDeadline(late, 30s);
    pb::Logos ignored;
    EXPECT_FALSE(stub->GetLogos(&late, pb::Empty(), &ignored).ok());
  });
  // The count is a total: the expired call above was the first, so 2 means the thread's call has
  // reached the fake.
  ASSERT_TRUE(cloud->WaitForCalls("GetLogos", 2, 5s));
  cloud.reset();
  waiting.join();
}

// Calls and streams that keep arriving while the fake stops: each is recorded before what it is recorded
// in goes (under a sanitizer, a handler that outlives the members it touches is reported here).
TEST_F(FakeCloudTest, CallsArrivingWhileItStopsAreServedBeforeItsStateGoes) {
  ASSERT_TRUE(channel->WaitForConnected(std::chrono::system_clock::now() + 5s));
  std::atomic<bool> done{false};
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i) {
    callers.emplace_back([&, i] {
      // Results are ignored, since calls fail once the server is gone; the loop goes on until done
      // is set, after the stop.
      while (!done) {
        grpc::ClientContext context;
        withDeadline(context, 2s);
        // One thread opens streams while the other three make unary calls, so both kinds of
        // handler are running during the stop.
        if (i == 0) {
          auto stream = stub->ExchangeData(&context);
          stream->WritesDone();
          stream->Finish();
          continue;
        }
        pb::Time reply;
        stub->GetServerTime(&context, pb::Empty(), &reply);
      }
    });
  }
  // Makes sure both kinds of traffic are flowing before the stop begins.
  ASSERT_TRUE(cloud->WaitForCalls("GetServerTime", 20, 10s));
  ASSERT_TRUE(cloud->WaitForCalls("ExchangeData", 2, 10s));
  // Runs while done is still false, so new calls keep coming throughout the shutdown.
  cloud.reset();
  done = true;
  for (auto& c : callers) c.join();
}

TEST_F(FakeCloudTest, StreamSendsQueuedCommandsBeforeItsEnd) {
  openStream("1.2.3");
  EXPECT_EQ(exchange->Metadata().find("version")->second, "1.2.3");
  for (const char* id : {"a", "b", "c"}) {
    pb::CommandRequest command;
    command.set_commandid(id);
    ASSERT_TRUE(exchange->SendCommand(command));
  }
  exchange->End(grpc::Status(grpc::StatusCode::ABORTED, "restarting"));
  // End has been called, so the stream takes no more commands even though the client has not yet
  // read the three queued ones.
  EXPECT_FALSE(exchange->SendCommand(pb::CommandRequest()));

  std::string received;
  pb::CommandRequest command;
  while (stream->Read(&command)) received += command.commandid();
  EXPECT_EQ(received, "abc");
  // Read returned false, so all messages are drained and Finish can deliver the final status.
  grpc::Status status = stream->Finish();
  EXPECT_EQ(status.error_code(), grpc::StatusCode::ABORTED);
  EXPECT_EQ(status.error_message(), "restarting");
  EXPECT_TRUE(exchange->WaitUntilOver(5s));
}

TEST_F(FakeCloudTest, StoppingEndsAStreamTheTestLeftOpen) {
  openStream();
  pb::CommandFinishedResponse answer;
  answer.set_commandid("x");
  ASSERT_TRUE(stream->Write(answer));
  // Reading the answer proves that the stream is live on both sides before the cloud goes.
  ASSERT_TRUE(exchange->ReadAnswer(5s).has_value());

  cloud.reset();
  // The test's shared_ptr keeps the exchange usable after the cloud that handed it out is
  // destroyed.
  EXPECT_TRUE(exchange->WaitUntilOver(5s));
  pb::CommandRequest command;
  EXPECT_FALSE(stream->Read(&command));
  EXPECT_FALSE(stream->Finish().ok());
}

}  // namespace
}  // namespace fake_cloud
