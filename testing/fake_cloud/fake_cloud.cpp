#include "testing/fake_cloud/fake_cloud.h"

#include <grpcpp/channel.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server_builder.h>
#include <grpcpp/support/server_callback.h>

#include <algorithm>
#include <thread>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.grpc.pb.h"
#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/CommonLib/gRPC/Tarno_gRPC/methods.h"
#include "libs/CommonLib/gRPC/dialling.h"
#include "testing/support/sanitizers.h"

namespace fake_cloud {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
using namespace std::chrono_literals;

template <class Map>
FakeCloudMetadata copyMetadata(const Map& in) {
  FakeCloudMetadata out;
  for (const auto& [key, value] : in) {
    out.emplace(std::string(key.data(), key.size()), std::string(value.data(), value.size()));
  }
  return out;
}

// The cloud's side of one ExchangeData stream. gRPC drives it through the reactor callbacks; the test
// through FakeExchange. One mutex guards the state and is held while an operation is started, so that no
// operation starts after Finish; gRPC never runs a reaction inside the call that starts its operation.
// The stream keeps itself alive until gRPC is done with it (OnDone). Reactions run on gRPC's threads after
// Begin, in an order that ThreadSanitizer cannot see inside gRPC, so each takes the stream over first.
class exchangeStream final : public FakeExchange,
                             public grpc::ServerBidiReactor<pb::CommandFinishedResponse, pb::CommandRequest> {
 public:
  explicit exchangeStream(FakeCloudMetadata metadata) : metadata_(std::move(metadata)) {}

  void Begin(std::shared_ptr<exchangeStream> self) {
    std::lock_guard lock(mu_);
    self_ = std::move(self);
    StartRead(&incoming_);
    test_support::HandedOver(this);
  }

  const FakeCloudMetadata& Metadata() const override { return metadata_; }

  bool SendCommand(const pb::CommandRequest& command) override {
    std::lock_guard lock(mu_);
    if (finishRequested_ || over_) return false;
    outgoing_.push_back(command);
    if (!writing_) writeNext();
    return true;
  }

  std::optional<pb::CommandFinishedResponse> ReadAnswer(std::chrono::milliseconds timeout) override {
    std::unique_lock lock(mu_);
    changed_.wait_for(lock, timeout, [&] { return !answers_.empty() || clientDone_ || over_; });
    if (answers_.empty()) return std::nullopt;
    pb::CommandFinishedResponse answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
  }

  bool WaitForClientDone(std::chrono::milliseconds timeout) override {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, timeout, [&] { return clientDone_ || over_; });
  }

  void End(grpc::Status status) override {
    std::lock_guard lock(mu_);
    requestFinish(std::move(status));
  }

  bool WaitUntilOver(std::chrono::milliseconds timeout) override {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, timeout, [&] { return over_; });
  }

  void OnReadDone(bool ok) override {
    test_support::TakenOver(this);
    std::lock_guard lock(mu_);
    if (ok) {
      answers_.push_back(incoming_);
      if (!finishCalled_) StartRead(&incoming_);
    } else {
      clientDone_ = true;
    }
    changed_.notify_all();
  }

  void OnWriteDone(bool ok) override {
    test_support::TakenOver(this);
    std::lock_guard lock(mu_);
    writing_ = false;
    if (!ok) outgoing_.clear();
    if (!outgoing_.empty()) {
      writeNext();
    } else if (finishRequested_ && !finishCalled_) {
      finishCalled_ = true;
      Finish(finalStatus_);
    }
  }

  void OnCancel() override {
    test_support::TakenOver(this);
    std::lock_guard lock(mu_);
    outgoing_.clear();
    requestFinish(grpc::Status(grpc::StatusCode::CANCELLED, "stream cancelled"));
  }

  void OnDone() override {
    test_support::TakenOver(this);
    std::shared_ptr<exchangeStream> keep;
    {
      std::lock_guard lock(mu_);
      over_ = true;
      keep = std::move(self_);
      changed_.notify_all();
    }
    // `keep` may hold the last reference; nothing touches this object after it goes.
  }

 private:
  // REQUIRES: mu_ is held, !writing_, outgoing_ not empty.
  void writeNext() {
    current_ = std::move(outgoing_.front());
    outgoing_.pop_front();
    writing_ = true;
    StartWrite(&current_);
  }

  // REQUIRES: mu_ is held. Finishes now, or after the write in flight and the queued commands.
  void requestFinish(grpc::Status status) {
    if (finishRequested_) return;
    finishRequested_ = true;
    finalStatus_ = std::move(status);
    if (!writing_) {
      finishCalled_ = true;
      Finish(finalStatus_);
    }
  }

  const FakeCloudMetadata metadata_;
  std::mutex mu_;
  std::condition_variable changed_;
  std::shared_ptr<exchangeStream> self_;             // GUARDED_BY(mu_)
  pb::CommandFinishedResponse incoming_;             // the read in flight
  pb::CommandRequest current_;                       // the write in flight
  std::deque<pb::CommandRequest> outgoing_;          // GUARDED_BY(mu_)
  std::deque<pb::CommandFinishedResponse> answers_;  // GUARDED_BY(mu_)
  bool writing_ = false;                             // GUARDED_BY(mu_)
  bool finishRequested_ = false;                     // GUARDED_BY(mu_)
  bool finishCalled_ = false;                        // GUARDED_BY(mu_)
  bool clientDone_ = false;                          // GUARDED_BY(mu_)
  bool over_ = false;                                // GUARDED_BY(mu_)
  grpc::Status finalStatus_;                         // GUARDED_BY(mu_)
};

// The deadline of a server call; gRPC gives the far future for a call without one.
std::optional<std::chrono::system_clock::time_point> deadlineOf(std::chrono::system_clock::time_point deadline) {
  if (deadline >= std::chrono::system_clock::now() + std::chrono::hours(24 * 365)) return std::nullopt;
  return deadline;
}

}  // namespace

std::optional<std::chrono::milliseconds> FakeCloudCall::DeadlineAfterArrival() const {
  if (!deadline) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - arrived);
}

std::string FakeCloudCall::Metadata(std::string_view key) const {
  auto it = metadata.find(std::string(key));
  return it == metadata.end() ? std::string() : it->second;
}

// Unary methods run on gRPC's synchronous thread pool; ExchangeData is a callback stream so that the test
// can end it while the client is still reading and writing.
class FakeCloud::Service final
    : public pb::TarnoEndpointAPI_gRPC::WithCallbackMethod_ExchangeData<pb::TarnoEndpointAPI_gRPC::Service> {
 public:
  explicit Service(FakeCloud& cloud) : cloud_(cloud) {}

#define FAKE_CLOUD_UNARY(method, request, reply)                                                        \
  grpc::Status method(grpc::ServerContext* context, const pb::request* req, pb::reply* out) override { \
    return answer(#method, *context, *req, *out);                                                      \
  }
  TARNO_ENDPOINT_API_UNARY_METHODS(FAKE_CLOUD_UNARY)
#undef FAKE_CLOUD_UNARY

  using WithCallbackMethod_ExchangeData::ExchangeData;
  grpc::ServerBidiReactor<pb::CommandFinishedResponse, pb::CommandRequest>* ExchangeData(
      grpc::CallbackServerContext* context) override {
    FakeCloudCall open{"ExchangeData", copyMetadata(context->client_metadata()), {},
                       std::chrono::system_clock::now(), deadlineOf(context->deadline())};
    auto stream = std::make_shared<exchangeStream>(open.metadata);
    stream->Begin(stream);
    cloud_.addExchange(std::move(open), stream);
    return stream.get();
  }

 private:
  grpc::Status answer(const char* method, grpc::ServerContext& context, const google::protobuf::Message& req,
                      google::protobuf::Message& out) {
    Answer programmed = cloud_.record({method, copyMetadata(context.client_metadata()), req.SerializeAsString(),
                                       std::chrono::system_clock::now(), deadlineOf(context.deadline())});
    auto until = std::chrono::steady_clock::now() + programmed.delay;
    while (std::chrono::steady_clock::now() < until) {
      if (context.IsCancelled() || cloud_.stopping()) {
        return grpc::Status(grpc::StatusCode::CANCELLED, "call cancelled while the fake cloud waited");
      }
      std::this_thread::sleep_for(2ms);
    }
    if (!programmed.status.ok()) return programmed.status;
    if (!out.ParseFromString(programmed.reply)) {
      return grpc::Status(grpc::StatusCode::INTERNAL, "programmed reply does not fit the method");
    }
    return grpc::Status::OK;
  }

  FakeCloud& cloud_;
};

platform::Result<std::unique_ptr<FakeCloud>> FakeCloud::Start() { return start(nullptr); }

platform::Result<std::unique_ptr<FakeCloud>> FakeCloud::Start(std::uint16_t port) { return start(nullptr, port); }

platform::Result<std::unique_ptr<FakeCloud>> FakeCloud::StartTLS(const FakeCloudTLS& tls) { return start(&tls); }

platform::Result<std::unique_ptr<FakeCloud>> FakeCloud::start(const FakeCloudTLS* tls, std::uint16_t wanted) {
  gRPCDialling::SettleBeforeDialling();
  std::unique_ptr<FakeCloud> cloud(new FakeCloud());
  cloud->service_ = std::make_unique<Service>(*cloud);
  std::shared_ptr<grpc::ServerCredentials> credentials = grpc::InsecureServerCredentials();
  if (tls != nullptr) {
    grpc::SslServerCredentialsOptions options;
    options.pem_key_cert_pairs.push_back({tls->privateKey, tls->certificateChain});
    credentials = grpc::SslServerCredentials(options);
  }
  int port = 0;
  grpc::ServerBuilder builder;
  // A port asked for is this server's alone: without this, gRPC shares it with another listener that
  // allows the same.
  if (wanted != 0) builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
  builder.AddListeningPort("127.0.0.1:" + std::to_string(wanted), credentials, &port);
  builder.RegisterService(cloud->service_.get());
  cloud->server_ = builder.BuildAndStart();
  if (cloud->server_ == nullptr || port == 0) {
    return platform::Fail(wanted == 0 ? std::string("fake cloud: the server did not start")
                                      : "fake cloud: the server did not start on port " + std::to_string(wanted));
  }
  cloud->address_ = (tls != nullptr ? "localhost:" : "127.0.0.1:") + std::to_string(port);
  return cloud;
}

FakeCloud::~FakeCloud() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (!server_) return;
  // The handlers record into the members, so every one of them ends before the members go: Shutdown
  // returns once none runs, and destroying the server joins the threads of the unary ones.
  server_->Shutdown(std::chrono::system_clock::now() + 200ms);
  server_->Wait();
  server_.reset();
  // A stream's handler runs on one of gRPC's own threads, which nothing joins; it recorded under mu_, and
  // taking it once more orders that before the members go.
  std::lock_guard lock(mu_);
}

std::shared_ptr<grpc::Channel> FakeCloud::Dial() const {
  return grpc::CreateChannel(address_, grpc::InsecureChannelCredentials());
}

void FakeCloud::SetReply(std::string_view method, const google::protobuf::Message& reply) {
  std::lock_guard lock(mu_);
  answers_[std::string(method)].reply = reply.SerializeAsString();
}

void FakeCloud::SetStatus(std::string_view method, grpc::Status status) {
  std::lock_guard lock(mu_);
  answers_[std::string(method)].status = std::move(status);
}

void FakeCloud::SetDelay(std::string_view method, std::chrono::milliseconds delay) {
  std::lock_guard lock(mu_);
  answers_[std::string(method)].delay = delay;
}

void FakeCloud::QueueReply(std::string_view method, const google::protobuf::Message& reply) {
  std::lock_guard lock(mu_);
  queued_[std::string(method)].push_back(Answer{reply.SerializeAsString(), grpc::Status::OK, {}});
}

void FakeCloud::QueueStatus(std::string_view method, grpc::Status status) {
  std::lock_guard lock(mu_);
  queued_[std::string(method)].push_back(Answer{{}, std::move(status), {}});
}

std::vector<FakeCloudCall> FakeCloud::Calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

std::vector<FakeCloudCall> FakeCloud::CallsTo(std::string_view method) const {
  std::lock_guard lock(mu_);
  std::vector<FakeCloudCall> out;
  for (const auto& c : calls_) {
    if (c.method == method) out.push_back(c);
  }
  return out;
}

bool FakeCloud::WaitForCalls(std::string_view method, size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  return changed_.wait_for(lock, timeout, [&] {
    return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(),
                                             [&](const FakeCloudCall& c) { return c.method == method; })) >= count;
  });
}

std::shared_ptr<FakeExchange> FakeCloud::WaitForExchange(std::chrono::milliseconds timeout, size_t index) {
  std::unique_lock lock(mu_);
  if (!changed_.wait_for(lock, timeout, [&] { return exchanges_.size() > index; })) return nullptr;
  return exchanges_[index];
}

FakeCloud::Answer FakeCloud::record(FakeCloudCall call) {
  std::lock_guard lock(mu_);
  calls_.push_back(std::move(call));
  changed_.notify_all();
  if (auto queue = queued_.find(calls_.back().method); queue != queued_.end() && !queue->second.empty()) {
    Answer next = std::move(queue->second.front());
    queue->second.pop_front();
    return next;
  }
  auto it = answers_.find(calls_.back().method);
  return it == answers_.end() ? Answer{} : it->second;
}

void FakeCloud::addExchange(FakeCloudCall open, std::shared_ptr<FakeExchange> exchange) {
  std::lock_guard lock(mu_);
  calls_.push_back(std::move(open));
  exchanges_.push_back(std::move(exchange));
  changed_.notify_all();
}

bool FakeCloud::stopping() const {
  std::lock_guard lock(mu_);
  return stopping_;
}

}  // namespace fake_cloud
