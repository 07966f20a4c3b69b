// A fake APM server for tests and benches: the intake API the tracer posts to (POST "/intake/v2/events",
// newline-delimited JSON, Content-Type "application/x-ndjson", a metadata line first and then one
// transaction or span per line) on a loopback port, built on the HTTP fake.
//
// It keeps every transaction and span of the posts it accepts, in arrival order, and answers as an
// intake does: 202 with an empty body. A post it cannot read gets the intake's refusals: 404 for another
// path, 405 for another method, 400 for another content type, a compressed body (the fake reads none), a
// first line that is not the metadata, or a line that is not an event; a 400 body lists the errors,
// {"accepted":N,"errors":[{"message":"...","document":"..."}]}, and the events of the post that were read
// are kept, as an intake keeps what it accepted. Lines of kinds it does not keep (errors, metric sets)
// are accepted and dropped. A test may make it fail every post with 503 (nothing kept) or stall every
// post past any time-out of the sender (until Stop; nothing kept).
//
// Thread safety: every member may be called from any thread while it serves.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "testing/http_fake/http_fake.h"

namespace fake_apm {

inline constexpr std::string_view kIntakePath = "/intake/v2/events";

// A transaction or a span as the intake read it.
struct Event {
  bool Transaction = false;  // else a span
  std::string Id;
  std::string TraceId;
  std::string TransactionId;  // a span's transaction; "" for a transaction
  std::string ParentId;       // "" for a transaction
  std::string Name;
  std::string Type;
  std::string Result;             // transactions only, "" when absent
  std::int64_t Timestamp = 0;     // the start, microseconds since the Unix epoch
  double Duration = 0;            // milliseconds
  std::int64_t SpansStarted = 0;  // transactions only
  std::int64_t SpansDropped = 0;  // transactions only

  // The end, microseconds since the Unix epoch.
  double End() const { return static_cast<double>(Timestamp) + Duration * 1000; }
};

// The metadata line of an accepted post.
struct Metadata {
  std::string ServiceName;
  std::string ServiceVersion;
  std::string Environment;
  std::string AgentName;
};

enum class Mode { Accept, Fail, Stall };

class Server {
 public:
  Server();
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // "http://127.0.0.1:<port>": the server address the tracer takes (ELASTIC_APM_SERVER_URL).
  std::string Url() const;

  void SetMode(Mode mode);

  // Every transaction and span kept so far, in arrival order; the ones from position `first` on.
  std::vector<Event> Events() const;
  std::vector<Event> EventsSince(std::size_t first) const;
  std::size_t EventCount() const;
  // The metadata of every accepted post, in order.
  std::vector<Metadata> Metadatas() const;
  // Every request that arrived, whatever its answer.
  std::vector<http_fake::Request> Requests() const;
  // Blocks until at least `n` events are kept or `timeout` passed; true when they are.
  bool WaitForEvents(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

  // Closes the port and every connection, ending stalled posts; idempotent, also done by the destructor.
  void Stop();

 private:
  http_fake::Reply serve(const http_fake::Request& request);

  mutable std::mutex mu_;
  mutable std::condition_variable arrived_;
  Mode mode_ = Mode::Accept;
  std::vector<Event> events_;
  std::vector<Metadata> metadatas_;
  http_fake::Server server_;
};

}  // namespace fake_apm
