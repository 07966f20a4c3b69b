// The client against a real gRPC server: the fake cloud on a loopback port.
#include "libs/CommonLib/gRPC/Tarno_gRPC/client.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <gtest/gtest.h>

#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "testing/fake_cloud/fake_cloud.h"

namespace Tarno_gRPC {
namespace {

using namespace std::chrono_literals;

// Each test gets a fresh fixture, and with it its own fake cloud, so prepared replies, statuses
// and recorded calls do not carry over from one test to the next.
class TarnoClient : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = fake_cloud::FakeCloud::Start();
    // A fatal failure here makes gtest skip the test body, which would otherwise use a null cloud
    // and client.
    ASSERT_TRUE(started.has_value()) << started.error().Message();
    cloud = std::move(*started);
    client = NewTarnoEndpointAPIGRPCClient(cloud->Dial());
  }

  // Builds a new context for each call, since a context cannot be reused. The deadline is an
  // absolute time fixed here, so the timeout starts running when the context is made, not when the
  // call starts. It also keeps a hanging call from blocking the test run.
  static std::unique_ptr<grpc::ClientContext> callContext(std::chrono::milliseconds timeout = 5s) {
    auto context = std::make_unique<grpc::ClientContext>();
    context->set_deadline(std::chrono::system_clock::now() + timeout);
    context->AddMetadata("token", "secret-token");
    context->AddMetadata("version", "dev");
    return context;
  }

  // Declared before the client so that the client, and the channel it holds, is released first.
  std::unique_ptr<fake_cloud::FakeCloud> cloud;
  std::shared_ptr<TarnoEndpointAPIGRPCClient> client;
};

TEST_F(TarnoClient, UnaryCallReturnsTheCloudsReplyAndCarriesTheCallersMetadata) {
  pb::VATGroups groups;
  auto* group = groups.add_vat_groups();
  group->set_id("65a1b2c3d4e5f60718293a4b");
  group->set_name("DDV 22 %");
  group->set_percentage(2200);
  cloud->SetReply("GetVATGroups", groups);

  auto context = callContext();
  auto reply = client->GetVATGroups(*context, pb::Empty());
  ASSERT_TRUE(reply.has_value()) << reply.error().Message();
  // Comparing the serialized bytes covers all fields of the nested message in one check.
  EXPECT_EQ(reply->SerializeAsString(), groups.SerializeAsString());

  auto calls = cloud->CallsTo("GetVATGroups");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Metadata("token"), "secret-token");
  EXPECT_EQ(calls[0].Metadata("version"), "dev");
  EXPECT_EQ(calls[0].request, "");
}

// Every unary operation reaches the method of its own name with the request it was given.
TEST_F(TarnoClient, EveryUnaryOperationCallsItsMethod) {
  // Collects the method names in the order of the calls. The calls run one after another, so the
  // cloud's record must show the same names at the same positions.
  std::vector<std::string> called;
#define TARNO_CALL_ONE(method, request, reply)                                   \
  {                                                                              \
    auto context = callContext();                                                \
    auto result = client->method(*context, pb::request());                       \
    EXPECT_TRUE(result.has_value()) << #method << ": " << result.error().Message(); \
    called.push_back(#method);                                                   \
  }
  TARNO_ENDPOINT_API_UNARY_METHODS(TARNO_CALL_ONE)
#undef TARNO_CALL_ONE
  auto calls = cloud->Calls();
  // Has to be fatal: the loop below indexes `called` by the size of `calls`.
  ASSERT_EQ(calls.size(), called.size());
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].method, called[i]);

  pb::HelloWorld hello;
  hello.set_message("Hello");
  pb::HelloWorld world;
  world.set_message("World");
  cloud->SetReply("SayHelloWorld", world);
  auto context = callContext();
  auto answer = client->SayHelloWorld(*context, hello);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->message(), "World");
  // The macro above has already called SayHelloWorld once with a default request, so back() is
  // needed to pick the later call that carried "Hello".
  EXPECT_EQ(cloud->CallsTo("SayHelloWorld").back().Request<pb::HelloWorld>().message(), "Hello");
}

TEST_F(TarnoClient, FailedCallsReturnTheStatusAndNoReply) {
  cloud->SetStatus("ChargeRoom", grpc::Status(grpc::StatusCode::PERMISSION_DENIED, "token rejected"));
  auto context = callContext();
  auto refused = client->ChargeRoom(*context, pb::ChargeRequest());
  ASSERT_FALSE(refused.has_value());
  // The error is checked three ways: it matches the error for its code, the code can be read back
  // from it, and the text holds both the code and the cloud's own message.
  EXPECT_TRUE(refused.error().Is(CodeError(grpc::StatusCode::PERMISSION_DENIED)));
  EXPECT_EQ(StatusCodeOf(refused.error()), grpc::StatusCode::PERMISSION_DENIED);
  EXPECT_EQ(refused.error().Message(), "rpc error: code = PermissionDenied desc = token rejected");

  // The reply is held back for 10 s while the caller allows 100 ms, so the deadline ends the call
  // long before the cloud answers.
  cloud->SetDelay("GetProducts", 10s);
  auto shortContext = callContext(100ms);
  auto late = client->GetProducts(*shortContext, pb::Empty());
  ASSERT_FALSE(late.has_value());
  EXPECT_EQ(StatusCodeOf(late.error()), grpc::StatusCode::DEADLINE_EXCEEDED);

  // The address must be copied before reset() destroys the cloud; afterwards a new channel is
  // pointed at a port where that server no longer listens.
  std::string gone = cloud->Address();
  cloud.reset();
  auto unreachable = NewTarnoEndpointAPIGRPCClient(grpc::CreateChannel(gone, grpc::InsecureChannelCredentials()));
  auto lastContext = callContext(2s);
  auto down = unreachable->GetServerTime(*lastContext, pb::Empty());
  ASSERT_FALSE(down.has_value());
  // A call that does not ask to wait for a ready channel fails as soon as the connection is
  // refused, so the code is UNAVAILABLE and not the 2 s deadline.
  EXPECT_EQ(StatusCodeOf(down.error()), grpc::StatusCode::UNAVAILABLE);
}

TEST_F(TarnoClient, CommandStreamExchangesCommandsAndAnswersInOrder) {
  // The deadline of a stream covers its whole life, not a single receive, so it is longer than the
  // 5 s waits used below.
  auto opened = client->ExchangeData(callContext(30s));
  ASSERT_TRUE(opened.has_value());
  auto& stream = **opened;

  auto exchange = cloud->WaitForExchange(5s);
  ASSERT_NE(exchange, nullptr);
  EXPECT_EQ(cloud->CallsTo("ExchangeData").at(0).Metadata("token"), "secret-token");
  // Opening sends nothing; the cloud speaks first.
  EXPECT_FALSE(exchange->ReadAnswer(50ms).has_value());

  pb::CommandRequest first;  // no kind on the wire: UpdateTab
  first.set_commandid("c1");
  first.set_commanddata("{\"uuid\":\"b\"}");
  pb::CommandRequest second;
  // Given as a number through a cast; the loop below checks that the same value arrives.
  second.set_commandtype(static_cast<pb::CommandType>(40));
  second.set_commandid("c2");
  // Both commands are sent before either is received, so the loop below also shows that they are
  // delivered in the order sent.
  ASSERT_TRUE(exchange->SendCommand(first));
  ASSERT_TRUE(exchange->SendCommand(second));

  for (const auto* want : {&first, &second}) {
    auto command = stream.Recv();
    ASSERT_TRUE(command.has_value()) << command.error().Message();
    EXPECT_EQ(command->commandid(), want->commandid());
    EXPECT_EQ(command->commandtype(), want->commandtype());
    EXPECT_EQ(command->commanddata(), want->commanddata());
    pb::CommandFinishedResponse answer;
    answer.set_commandid(command->commandid());
    ASSERT_TRUE(stream.Send(answer).has_value());
  }
  // The answers were sent as c1, then c2, and neither has been read by the cloud until now; they
  // must come out in that order.
  for (const char* id : {"c1", "c2"}) {
    auto answer = exchange->ReadAnswer(5s);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->commandid(), id);
    EXPECT_EQ(answer->responsedata(), "");
    EXPECT_EQ(answer->error(), "");
  }

  // Half-closing ends the replies but not the commands.
  ASSERT_TRUE(stream.CloseSend().has_value());
  EXPECT_TRUE(exchange->WaitForClientDone(5s));
  // Refused by the stream itself, because CloseSend has set sendClosed_; nothing is written to the
  // call.
  EXPECT_TRUE(stream.Send(pb::CommandFinishedResponse()).error().Is(ErrStreamClosed));
  pb::CommandRequest third;
  third.set_commandtype(pb::RefreshAll);
  ASSERT_TRUE(exchange->SendCommand(third));
  // The cloud ends the stream before the client has received the third command. The command must
  // still be delivered first, and the end only after it.
  exchange->End();

  auto stillComing = stream.Recv();
  ASSERT_TRUE(stillComing.has_value());
  EXPECT_EQ(stillComing->commandtype(), pb::RefreshAll);
  // The first pass gets the end from the call's final status. The second finds finished_ set and
  // returns the stored error without touching the call again.
  for (int i = 0; i < 2; ++i) {  // the end is reported again on every later receive
    auto end = stream.Recv();
    ASSERT_FALSE(end.has_value());
    EXPECT_TRUE(end.error().Is(ErrEndOfStream));
  }
  EXPECT_TRUE(exchange->WaitUntilOver(5s));
}

TEST_F(TarnoClient, CommandStreamReportsTheErrorThatEndedIt) {
  auto opened = client->ExchangeData(callContext(30s));
  ASSERT_TRUE(opened.has_value());
  auto exchange = cloud->WaitForExchange(5s);
  ASSERT_NE(exchange, nullptr);
  // Ends the stream with an error before any command is sent, so the first Recv already reports
  // it.
  exchange->End(grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "unknown installation"));
  auto end = (*opened)->Recv();
  ASSERT_FALSE(end.has_value());
  EXPECT_EQ(StatusCodeOf(end.error()), grpc::StatusCode::UNAUTHENTICATED);
  EXPECT_FALSE(end.error().Is(ErrEndOfStream));
  // CloseSend was not called here. Send fails because the Recv above has collected the final
  // status and set finished_.
  EXPECT_TRUE((*opened)->Send(pb::CommandFinishedResponse()).error().Is(ErrStreamClosed));

  // Cancelling from this side ends the stream on the cloud's side too.
  auto again = client->ExchangeData(callContext(30s));
  ASSERT_TRUE(again.has_value());
  auto second = cloud->WaitForExchange(5s, 1);
  ASSERT_NE(second, nullptr);
  (*again)->Context().TryCancel();
  // Recv is what turns the cancel into a result: its Read fails, and Finish then gives CANCELLED.
  EXPECT_EQ(StatusCodeOf((*again)->Recv().error()), grpc::StatusCode::CANCELLED);
  EXPECT_TRUE(second->WaitUntilOver(5s));
}

TEST_F(TarnoClient, CommandStreamToAnUnreachableCloudFailsOnFirstReceive) {
  std::string gone = cloud->Address();
  cloud.reset();
  auto unreachable = NewTarnoEndpointAPIGRPCClient(grpc::CreateChannel(gone, grpc::InsecureChannelCredentials()));
  auto opened = unreachable->ExchangeData(callContext(2s));
  // Opening succeeds even with no server, because the constructor only starts the call and does
  // not look at its status.
  ASSERT_TRUE(opened.has_value());
  auto end = (*opened)->Recv();
  ASSERT_FALSE(end.has_value());
  EXPECT_EQ(StatusCodeOf(end.error()), grpc::StatusCode::UNAVAILABLE);

  // A null context is refused before a stream is made, so this result does not depend on the
  // server being down.
  EXPECT_FALSE(unreachable->ExchangeData(nullptr).has_value());
}

}  // namespace
}  // namespace Tarno_gRPC
