// A fake of the local printer service for tests: a real gRPC server of service PrintService.Print on
// 127.0.0.1 with a port the OS chooses, serving any number of connections and calls at once.
//
// Each call is recorded in arrival order with its envelope and the client's deadline, and its payload is
// decoded by the envelope's report_type as the printer service would read it (PayloadFor). By default the
// fake answers at once with OK and an empty status text; a test may set the status text, make every call
// fail with an RPC status, or delay the answer (a delay ends early when the client cancels or its deadline
// passes, so a deadline test returns as soon as the client gives up). Stop takes the server down: later
// calls find nobody listening.
//
// Thread safety: every member function may be called from any thread, concurrently with the calls the
// server is serving.
#pragma once

#include <grpcpp/support/status.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/platform/errors/error.h"

namespace grpc {
class Server;  // held by pointer: the server's headers stay in the fake's own source
}

namespace fake_printer {

// A fresh message of the payload kind that `type` names; nullptr for a kind that carries no payload
// (InvalidPrintout, TestPrintout) or that the service never sends.
std::unique_ptr<google::protobuf::Message> PayloadFor(PrintService::ReportType type);

// One call the fake printer received.
struct FakePrintCall {
  PrintService::PrintRequest envelope;
  // `data` decoded as PayloadFor(report_type); nullptr when the kind carries no payload or the bytes do
  // not decode.
  std::shared_ptr<const google::protobuf::Message> payload;
  // The client's deadline as the server saw it; nothing when the call had none.
  std::optional<std::chrono::system_clock::time_point> deadline;
  // The client's address as the server saw it ("ipv4:127.0.0.1:<port>"): one per connection.
  std::string peer;

  // The payload as `Message`; an empty message when it is absent or of another kind.
  template <class Message>
  Message Payload() const {
    if (const auto* m = dynamic_cast<const Message*>(payload.get())) return *m;
    return Message();
  }
};

class FakePrinter {
 public:
  static platform::Result<std::unique_ptr<FakePrinter>> Start();
  ~FakePrinter();
  FakePrinter(const FakePrinter&) = delete;
  FakePrinter& operator=(const FakePrinter&) = delete;

  // "127.0.0.1:<port>".
  const std::string& Address() const { return address_; }

  // The status text of the reply.
  void SetReplyStatus(std::string status);
  // Every call from now on fails with `status` (OK again answers normally).
  void SetStatus(grpc::Status status);
  // Every call from now on waits this long before it answers.
  void SetDelay(std::chrono::milliseconds delay);
  // Takes the server down; waiting calls are cancelled. Later calls find nobody listening.
  void Stop();

  std::vector<FakePrintCall> Calls() const;
  std::size_t CallCount() const;
  // Waits until `count` calls have arrived in all.
  bool WaitForCalls(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  FakePrinter() = default;
  class Service;

  struct Answer {
    std::string replyStatus;
    grpc::Status status;
    std::chrono::milliseconds delay{0};
  };
  Answer record(FakePrintCall call);
  bool stopping() const;

  std::string address_;
  std::unique_ptr<Service> service_;
  std::unique_ptr<grpc::Server> server_;

  mutable std::mutex mu_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;            // GUARDED_BY(mu_)
  Answer answer_;                    // GUARDED_BY(mu_)
  std::vector<FakePrintCall> calls_;  // GUARDED_BY(mu_)
  std::once_flag stopOnce_;
};

}  // namespace fake_printer
