// A fake of the maker's cloud for tests: a real gRPC server of service TarnoEndpointAPI_gRPC on a loopback
// port that the OS chooses, built on the generated service class.
//
// Unary methods: each answers with what the test programmed for it (reply, status, delay), or by default at
// once with an empty reply and OK. A delay ends early when the caller cancels or its deadline passes, so a
// deadline test returns as soon as the client gives up. Every call is recorded with the client's metadata
// and its serialised request, in arrival order.
//
// ExchangeData: each opened stream is recorded like a call and handed to the test as a FakeExchange, the
// cloud's side of that stream: the test sends commands, reads the answers and ends the stream with a status.
// A stream the test never ends is cancelled when the fake cloud stops.
//
// Transport: plain text by default; StartTLS serves TLS with the certificate the test made (see
// test_certificates.h), under the address "localhost:<port>" so that the client checks the host name.
//
// Thread safety: every member function may be called from any thread, concurrently with the calls the
// server is serving.
#pragma once

#include <grpcpp/support/status.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/platform/errors/error.h"

// The fake names the cloud's messages and the gRPC server only by reference; a test that builds or reads
// a message includes the generated header itself.
namespace google::protobuf {
class Message;
}
namespace grpc {
class Channel;
class Server;
}  // namespace grpc
namespace TarnoEndpointAPI_gRPC {
class CommandRequest;
class CommandFinishedResponse;
}  // namespace TarnoEndpointAPI_gRPC

namespace fake_cloud {

// Client metadata of a call, keys in lower case as gRPC delivers them.
using FakeCloudMetadata = std::multimap<std::string, std::string>;

// One call the fake cloud received.
struct FakeCloudCall {
  std::string method;          // the method's name, e.g. "GetVATGroups"
  FakeCloudMetadata metadata;  // the client's metadata
  std::string request;         // the serialised request; empty for ExchangeData
  // When the call arrived, and the deadline the client gave it (nothing when it gave none).
  std::chrono::system_clock::time_point arrived;
  std::optional<std::chrono::system_clock::time_point> deadline;

  // How long after its arrival the call's deadline lay; nothing when it had none.
  std::optional<std::chrono::milliseconds> DeadlineAfterArrival() const;

  // The request decoded as `Message` (the caller includes the message's generated header).
  template <class Message>
  Message Request() const {
    Message m;
    m.ParseFromString(request);
    return m;
  }

  // The first value of a metadata key, or empty.
  std::string Metadata(std::string_view key) const;
};

// The cloud's side of one ExchangeData stream.
class FakeExchange {
 public:
  virtual ~FakeExchange() = default;

  // The metadata the client opened the stream with.
  virtual const FakeCloudMetadata& Metadata() const = 0;

  // Queues one command for the client; commands leave in order. False once the stream is ending or over.
  virtual bool SendCommand(const TarnoEndpointAPI_gRPC::CommandRequest& command) = 0;

  // The next answer from the client, waiting up to `timeout`. Nothing when none came in time, or when the
  // client closed its sending side (or the stream ended) and every answer has been read.
  virtual std::optional<TarnoEndpointAPI_gRPC::CommandFinishedResponse> ReadAnswer(
      std::chrono::milliseconds timeout) = 0;

  // Waits until the client has closed its sending side or the stream is over.
  virtual bool WaitForClientDone(std::chrono::milliseconds timeout) = 0;

  // Ends the stream with `status` once the queued commands are sent.
  virtual void End(grpc::Status status = grpc::Status::OK) = 0;

  // Waits until the stream is over on the server.
  virtual bool WaitUntilOver(std::chrono::milliseconds timeout) = 0;
};

// The server's certificate chain and private key, PEM.
struct FakeCloudTLS {
  std::string certificateChain;
  std::string privateKey;
};

class FakeCloud {
 public:
  // Starts the server on 127.0.0.1 with a port the OS chooses, or on `port` (fails when it is taken).
  static platform::Result<std::unique_ptr<FakeCloud>> Start();
  static platform::Result<std::unique_ptr<FakeCloud>> Start(std::uint16_t port);
  // The same, serving TLS only; Address() is "localhost:<port>".
  static platform::Result<std::unique_ptr<FakeCloud>> StartTLS(const FakeCloudTLS& tls);

  // Stops the server: open streams and waiting calls are cancelled.
  ~FakeCloud();

  FakeCloud(const FakeCloud&) = delete;
  FakeCloud& operator=(const FakeCloud&) = delete;

  // "127.0.0.1:<port>" (TLS: "localhost:<port>").
  const std::string& Address() const { return address_; }

  // A new plain-text channel to the server (for a plain-text server).
  std::shared_ptr<grpc::Channel> Dial() const;

  // Programs the answer of a unary method, by name; each setting holds until it is changed.
  void SetReply(std::string_view method, const google::protobuf::Message& reply);
  void SetStatus(std::string_view method, grpc::Status status);
  void SetDelay(std::string_view method, std::chrono::milliseconds delay);
  // Queues one answer of a unary method: the method's next call that finds its queue not empty takes the
  // first queued answer instead of the one programmed above, so a test can script a sequence of replies
  // (pages, a failure then a success).
  void QueueReply(std::string_view method, const google::protobuf::Message& reply);
  void QueueStatus(std::string_view method, grpc::Status status);

  // The calls received so far, in arrival order; CallsTo keeps those of one method.
  std::vector<FakeCloudCall> Calls() const;
  std::vector<FakeCloudCall> CallsTo(std::string_view method) const;

  // Waits until `method` has been called `count` times in all.
  bool WaitForCalls(std::string_view method, size_t count, std::chrono::milliseconds timeout) const;

  // The `index`-th ExchangeData stream opened (0 is the first), waiting up to `timeout` for it to open.
  std::shared_ptr<FakeExchange> WaitForExchange(std::chrono::milliseconds timeout, size_t index = 0);

 private:
  FakeCloud() = default;
  static platform::Result<std::unique_ptr<FakeCloud>> start(const FakeCloudTLS* tls, std::uint16_t port = 0);

  class Service;  // serves the calls and reports them here

  struct Answer {
    std::string reply;  // serialised
    grpc::Status status;
    std::chrono::milliseconds delay{0};
  };
  // Records a call and returns the answer programmed for its method.
  Answer record(FakeCloudCall call);
  void addExchange(FakeCloudCall open, std::shared_ptr<FakeExchange> exchange);
  bool stopping() const;

  std::string address_;
  std::unique_ptr<Service> service_;

  mutable std::mutex mu_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;                                   // GUARDED_BY(mu_)
  std::map<std::string, Answer, std::less<>> answers_;      // GUARDED_BY(mu_)
  std::map<std::string, std::deque<Answer>, std::less<>> queued_;  // GUARDED_BY(mu_)
  std::vector<FakeCloudCall> calls_;                        // GUARDED_BY(mu_)
  std::vector<std::shared_ptr<FakeExchange>> exchanges_;    // GUARDED_BY(mu_)

  // Last, so that it goes first: the handlers it runs use the service and the members above.
  std::unique_ptr<grpc::Server> server_;
};

}  // namespace fake_cloud
