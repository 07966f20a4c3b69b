// The tracer: transactions (one unit of work: an HTTP request, a scheduler tick, a cloud command) and the
// spans inside them (a store operation of type "BoltDB", an outbound call of type "Http", ...).
//
// Started spans travel in the Context: StartTransaction and StartSpan return an ActiveSpan whose Ctx()
// carries the new span, and the next StartSpan on that context becomes its child. A span is recorded only
// inside a transaction, at most kMaxSpansPerTransaction of them per transaction (further ones are counted
// as dropped), and only while the tracer is on.
//
// With an APM server address (setting ELASTIC_APM_SERVER_URL) finished transactions and spans are queued
// and a sender thread posts them to the server's intake API (v2, newline-delimited JSON). The queue is
// bounded and a full queue drops; a failed post loses its batch. Without an address the tracer is off and
// starting a span costs a flag test and a context copy.
//
// Thread safety: every function may be called from any thread. An ActiveSpan belongs to one owner; End
// may be called once from any thread (later calls do nothing). Span objects are immutable to callers.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/time/duration.h"

namespace platform::tracing {

inline constexpr std::size_t kMaxSpansPerTransaction = 500;

struct Options {
  std::string ServerUrl;  // empty: the tracer is off
  std::string ServiceName = "onpremise-api";
  std::string ServiceVersion;
  std::string Environment;
  std::size_t QueueSize = 2000;
  Duration SendTimeout = std::chrono::seconds(10);
};

// ServerUrl from ELASTIC_APM_SERVER_URL, version from VERSION and environment from ENVIRONMENT (both
// "dev" when unset; a variable that is present counts, even empty, and an empty one is left out of the
// metadata).
Options OptionsFromEnvironment();

// Fails, leaving the tracer off, when the server address does not parse as http or https.
Result<void> Init(const Options& options);
bool Enabled();
// Blocks until every finished span queued so far was posted (or given up) or `timeout` passed.
bool Flush(Duration timeout);

// A transaction or a span, as recorded.
class Span {
 public:
  bool IsTransaction() const { return transaction_ == nullptr; }
  const std::string& Name() const { return name_; }
  const std::string& Type() const { return type_; }
  const std::string& Id() const { return id_; }
  const std::string& TraceId() const { return traceId_; }
  const std::string& ParentId() const { return parentId_; }  // "" for a transaction

  // For the sender: the JSON line of a finished span.
  std::string IntakeJSON() const;

 private:
  friend class ActiveSpan;
  friend class Starter;

  std::shared_ptr<Span> transaction_;  // nullptr for a transaction itself
  std::string name_, type_, id_, traceId_, parentId_, result_;
  std::int64_t startMicros_ = 0;  // wall clock, microseconds since the Unix epoch
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::duration duration_{};
  std::atomic<bool> ended_{false};
  std::atomic<std::uint32_t> spansStarted_{0};  // transactions only
  std::atomic<std::uint32_t> spansDropped_{0};  // transactions only
};

class ActiveSpan {
 public:
  ActiveSpan(ActiveSpan&& other) noexcept = default;
  ActiveSpan& operator=(ActiveSpan&&) = delete;
  ActiveSpan(const ActiveSpan&) = delete;
  ~ActiveSpan() { End(); }

  // The context to pass on: it carries this span when it is recorded, else the caller's span.
  const Context& Ctx() const { return ctx_; }
  bool Recording() const { return span_ != nullptr; }
  // The result of a transaction ("HTTP 2xx", "success"); ignored on spans. Set before End.
  void SetResult(std::string result);
  // Records the duration and queues the span for the server; later calls do nothing.
  void End();

 private:
  friend class Starter;
  ActiveSpan(std::shared_ptr<Span> span, Context ctx) : span_(std::move(span)), ctx_(std::move(ctx)) {}
  std::shared_ptr<Span> span_;
  Context ctx_;
};

ActiveSpan StartTransaction(const Context& ctx, std::string_view name, std::string_view type);
ActiveSpan StartSpan(const Context& ctx, std::string_view name, std::string_view type);

}  // namespace platform::tracing
