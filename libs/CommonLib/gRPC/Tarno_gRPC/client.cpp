/*
 * Wraps the generated gRPC stub so that callers get platform::Result values instead of
 * grpc::Status. Unary calls go straight through the stub and keep nothing between calls. A command
 * stream owns its context and its call: one thread receives while another may send, and the
 * receiver tells senders through finished_ that the call is over. Senders learn only that the
 * stream is closed; the reason comes from Recv, which collects the final status once and keeps it.
 */
#include "libs/CommonLib/gRPC/Tarno_gRPC/client.h"

#include <grpcpp/support/sync_stream.h>

#include <atomic>
#include <mutex>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.grpc.pb.h"
#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"

namespace Tarno_gRPC {
namespace {

using Stub = pb::TarnoEndpointAPI_gRPC::Stub;
using StreamCall = grpc::ClientReaderWriter<pb::CommandFinishedResponse, pb::CommandRequest>;

class exchangeDataStream final : public ExchangeDataStream {
 public:
  // The call is built from context_.get(), so context_ must stay declared before call_.
  // Destruction runs in reverse, which keeps the context alive until the call is gone.
  exchangeDataStream(std::unique_ptr<grpc::ClientContext> context, Stub& stub)
      : context_(std::move(context)), call_(stub.ExchangeData(context_.get())) {}

  ~exchangeDataStream() override {
    // gRPC requires Finish before the call goes away; cancel first so that it cannot wait on the cloud.
    if (!finished_) {
      context_->TryCancel();
      // The cancel has to come before this lock: it makes a Write in progress return and release
      // sendMu_.
      std::lock_guard lock(sendMu_);
      call_->Finish();
    }
  }

  platform::Result<void> Send(const pb::CommandFinishedResponse& reply) override {
    std::lock_guard lock(sendMu_);
    if (sendClosed_ || finished_) return platform::Fail(ErrStreamClosed);
    // A false Write means the call is broken. Its status is left for Recv to collect, because
    // Finish may be called only once.
    if (!call_->Write(reply)) return platform::Fail(ErrStreamClosed);
    return {};
  }

  platform::Result<pb::CommandRequest> Recv() override {
    if (!finished_) {
      pb::CommandRequest command;
      if (call_->Read(&command)) return command;
      // Read fails only once the call has its final status, so Finish returns at once. Holding the send
      // lock keeps Finish apart from a concurrent Write, which gRPC does not allow.
      std::lock_guard lock(sendMu_);
      grpc::Status status = call_->Finish();
      end_ = status.ok() ? ErrEndOfStream : StatusError(status);
      // Set after end_ and under the lock, so a sender sees the call either open or finished, and
      // later Recv calls go straight to the stored end_.
      finished_ = true;
    }
    return platform::Fail(end_);
  }

  platform::Result<void> CloseSend() override {
    std::lock_guard lock(sendMu_);
    if (sendClosed_ || finished_) return platform::Fail(ErrStreamClosed);
    // Set before WritesDone, so that even a failed half-close counts as closed and WritesDone is
    // not issued twice.
    sendClosed_ = true;
    if (!call_->WritesDone()) return platform::Fail(ErrStreamClosed);
    return {};
  }

  grpc::ClientContext& Context() override { return *context_; }

 private:
  std::unique_ptr<grpc::ClientContext> context_;
  std::unique_ptr<StreamCall> call_;
  std::mutex sendMu_;
  bool sendClosed_ = false;          // GUARDED_BY(sendMu_)
  std::atomic<bool> finished_ = false;  // set by the receiving thread, read by senders under sendMu_
  platform::Error end_;              // written once by the receiving thread before finished_
};

class tarnoEndpointAPIGRPCClient final : public TarnoEndpointAPIGRPCClient {
 public:
  explicit tarnoEndpointAPIGRPCClient(std::shared_ptr<grpc::ChannelInterface> channel)
      : stub_(pb::TarnoEndpointAPI_gRPC::NewStub(std::move(channel))) {}

// Each expansion defines one override. A failed call drops `out`, so a partly filled reply does
// not reach the caller.
#define TARNO_DEFINE_UNARY(method, request, reply)                                                \
  platform::Result<pb::reply> method(grpc::ClientContext& context, const pb::request& req) override { \
    pb::reply out;                                                                                  \
    if (grpc::Status status = stub_->method(&context, req, &out); !status.ok()) {                   \
      return platform::Fail(StatusError(status));                                                   \
    }                                                                                               \
    return out;                                                                                     \
  }
  TARNO_ENDPOINT_API_UNARY_METHODS(TARNO_DEFINE_UNARY)
#undef TARNO_DEFINE_UNARY

  platform::Result<std::unique_ptr<ExchangeDataStream>> ExchangeData(
      std::unique_ptr<grpc::ClientContext> context) override {
    // The stream's constructor passes the raw pointer on to the stub, so null has to be stopped
    // here.
    if (context == nullptr) return platform::Fail("opening the command stream: no call context");
    return std::make_unique<exchangeDataStream>(std::move(context), *stub_);
  }

 private:
  std::unique_ptr<Stub> stub_;
};

}  // namespace

std::shared_ptr<TarnoEndpointAPIGRPCClient> NewTarnoEndpointAPIGRPCClient(
    std::shared_ptr<grpc::ChannelInterface> channel) {
  return std::make_shared<tarnoEndpointAPIGRPCClient>(std::move(channel));
}

}  // namespace Tarno_gRPC
