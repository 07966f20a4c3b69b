/*
 * Records timed spans and sends them in batches to an APM server over HTTP. Init installs a
 * sender, Starter::Start creates a span and a context that carries it, and ActiveSpan::End fixes
 * the duration and queues the span; the sender's callback later turns each batch into JSON lines
 * and posts them. A span started from a context without one, or while tracing is off, is an empty
 * ActiveSpan on which SetResult and End do nothing. Init, End and Flush share one process-wide
 * Tracer and hold its mutex just long enough to swap or copy the sender pointer.
 */
#include "libs/platform/tracing/tracer.h"

#include <cstdlib>
#include <mutex>
#include <random>

#include "libs/platform/http/batch_sender.h"
#include "libs/platform/http/client.h"
#include "libs/platform/json/writer.h"

namespace platform::tracing {
namespace {

constexpr std::size_t kMaxBatch = 500;
using Sender = http::BatchSender<std::shared_ptr<const Span>>;

// `mu` guards options and sender. `enabled` is atomic so that starting a span needs no lock; Init
// changes it together with sender.
struct Tracer {
  std::atomic<bool> enabled{false};
  std::mutex mu;
  Options options;
  std::shared_ptr<Sender> sender;
};

Tracer& tracer() {
  // Never destroyed: spans may end on threads that outlive static destruction.
  static Tracer* t = new Tracer;
  return *t;
}

// A variable that is present counts as set, even when empty (as the service's other settings are read).
std::string envOr(const char* name, std::string fallback) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::move(fallback);
}

// Returns two hex digits per byte, so 16 bytes make a 32-character trace id. Each 64-bit draw
// serves up to eight bytes, and every thread has its own generator, so no lock is needed.
std::string randomHex(int bytes) {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (int i = 0; i < bytes; i += 8) {
    std::uint64_t v = rng();
    for (int j = 0; j < 8 && i + j < bytes; ++j, v >>= 8) {
      out += digits[(v >> 4) & 0xf];
      out += digits[v & 0xf];
    }
  }
  return out;
}

// The first line of every request body: who is sending. An empty version or environment is left
// out. The four closing braces at the end close language, service, metadata and the outer object.
std::string metadataJSON(const Options& o) {
  std::string out;
  {
    json::Writer w(out);
    w.Raw("{\"metadata\":{\"service\":{\"name\":");
    w.String(o.ServiceName);
    if (!o.ServiceVersion.empty()) {
      w.Raw(",\"version\":");
      w.String(o.ServiceVersion);
    }
    if (!o.Environment.empty()) {
      w.Raw(",\"environment\":");
      w.String(o.Environment);
    }
    w.Raw(",\"agent\":{\"name\":\"onpremise-native\",\"version\":\"1.0\"},\"language\":{\"name\":\"C++\"}}}}");
  }
  return out;
}

std::shared_ptr<Sender> startSender(const Options& options) {
  const std::string url = [&] {
    // Trailing slashes are dropped so that the path appended below does not start with two.
    std::string base = options.ServerUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/intake/v2/events";
  }();
  const std::string metadata = metadataJSON(options);
  return Sender::Start(options.QueueSize, kMaxBatch,
                       [options, url, metadata](std::vector<std::shared_ptr<const Span>>& batch, const Sender& sender) {
                         http::Request req;
                         req.Method = "POST";
                         req.Url = url;
                         // One JSON document per line, metadata first: a batch of three spans
                         // makes four lines.
                         std::string body = metadata;
                         body += '\n';
                         for (const auto& span : batch) {
                           body += span->IntakeJSON();
                           body += '\n';
                         }
                         req.Body = std::move(body);
                         req.Headers = {{"Content-Type", "application/x-ndjson"}};
                         req.Timeout = options.SendTimeout;
                         // Gives an error once the sender is stopping, so that a request in
                         // progress can be given up when Init replaces the tracer.
                         req.Interrupted = [&sender] {
                           return sender.Stopping() ? Error::New("tracing: tracer replaced") : Error();
                         };
                         // A lost batch only thins out the traces; there is nobody to tell.
                         (void)http::Do(req);
                       });
}

}  // namespace

// Builds spans; a friend of Span and ActiveSpan so that their state stays closed to callers.
class Starter {
 public:
  static ActiveSpan Start(const Context& ctx, std::string_view name, std::string_view type, bool transaction) {
    // A stale value read here does little harm: End fetches the sender under the lock and drops
    // the span when there is none.
    if (!tracer().enabled.load(std::memory_order_relaxed)) return ActiveSpan(nullptr, ctx);
    auto span = std::make_shared<Span>();
    if (transaction) {
      span->traceId_ = randomHex(16);
    } else {
      const std::shared_ptr<Span>& parent = ctx.Span();
      if (!parent) return ActiveSpan(nullptr, ctx);
      // However deep the nesting, a span points at its transaction, while parentId_ keeps the
      // direct parent.
      std::shared_ptr<Span> tx = parent->IsTransaction() ? parent : parent->transaction_;
      // The slot is claimed first and given back if it was one too many, so two threads cannot
      // both take the last one. A refused span counts as dropped, and the unchanged context makes
      // its children attach to the parent.
      if (tx->spansStarted_.fetch_add(1) >= kMaxSpansPerTransaction) {
        tx->spansStarted_.fetch_sub(1);
        tx->spansDropped_.fetch_add(1);
        return ActiveSpan(nullptr, ctx);
      }
      // The shared pointer keeps the transaction alive until its spans have been written, since
      // IntakeJSON reads its id.
      span->transaction_ = std::move(tx);
      span->traceId_ = parent->traceId_;
      span->parentId_ = parent->id_;
    }
    span->id_ = randomHex(8);
    span->name_ = name;
    span->type_ = type;
    span->startMicros_ = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count();
    // The wall clock gives the timestamp; the duration is measured on the steady clock, which a
    // change of the system time does not disturb.
    span->started_ = std::chrono::steady_clock::now();
    // Must come before the return, which moves `span` away.
    Context derived = ctx.WithSpan(span);
    return ActiveSpan(std::move(span), std::move(derived));
  }
};

std::string Span::IntakeJSON() const {
  std::string out;
  json::Writer w(out);
  w.Raw(IsTransaction() ? "{\"transaction\":{\"id\":" : "{\"span\":{\"id\":");
  w.String(id_);
  w.Raw(",\"trace_id\":");
  w.String(traceId_);
  if (!IsTransaction()) {
    w.Raw(",\"transaction_id\":");
    w.String(transaction_->id_);
    w.Raw(",\"parent_id\":");
    w.String(parentId_);
  }
  w.Raw(",\"name\":");
  w.String(name_);
  w.Raw(",\"type\":");
  w.String(type_.empty() ? "custom" : type_);
  w.Raw(",\"timestamp\":");
  w.Int(startMicros_);
  w.Raw(",\"duration\":");
  // The duration goes out in milliseconds with a fraction, the timestamp above in whole
  // microseconds.
  w.Double(std::chrono::duration<double, std::milli>(duration_).count());
  if (IsTransaction()) {
    if (!result_.empty()) {
      w.Raw(",\"result\":");
      w.String(result_);
    }
    w.Raw(",\"sampled\":true,\"span_count\":{\"started\":");
    // Read when the batch is built, not when the transaction ends, so spans started in between are
    // counted too.
    w.Uint(spansStarted_.load());
    w.Raw(",\"dropped\":");
    w.Uint(spansDropped_.load());
    w.Char('}');
  }
  w.Raw("}}");
  w.Flush();
  return out;
}

// Ignored after End, because the span may by then be in the sender's queue and be read by
// IntakeJSON.
void ActiveSpan::SetResult(std::string result) {
  if (span_ && span_->IsTransaction() && !span_->ended_.load()) span_->result_ = std::move(result);
}

void ActiveSpan::End() {
  // The exchange lets one call through, so a span ended twice is queued once and keeps its first
  // duration.
  if (!span_ || span_->ended_.exchange(true)) return;
  span_->duration_ = std::chrono::steady_clock::now() - span_->started_;
  std::shared_ptr<Sender> sender;
  {
    // Only the pointer is copied under the lock. The copy keeps the sender alive through Enqueue
    // even if Init replaces it meanwhile.
    std::lock_guard lock(tracer().mu);
    sender = tracer().sender;
  }
  if (sender) sender->Enqueue(span_);
}

ActiveSpan StartTransaction(const Context& ctx, std::string_view name, std::string_view type) {
  return Starter::Start(ctx, name, type, true);
}

ActiveSpan StartSpan(const Context& ctx, std::string_view name, std::string_view type) {
  return Starter::Start(ctx, name, type, false);
}

// Without a server address in the environment ServerUrl is empty, and Init then leaves tracing
// off.
Options OptionsFromEnvironment() {
  Options o;
  o.ServerUrl = envOr("ELASTIC_APM_SERVER_URL", "");
  o.ServiceVersion = envOr("VERSION", "dev");
  o.Environment = envOr("ENVIRONMENT", "dev");
  return o;
}

Result<void> Init(const Options& options) {
  std::shared_ptr<Sender> next;
  if (!options.ServerUrl.empty()) {
    http::Request probe;
    probe.Url = options.ServerUrl;
    // Checked before anything is changed: a bad address returns an error and the tracer installed
    // earlier goes on working.
    if (auto ok = http::Validate(probe); !ok) return Fail(Error::Wrap(ok.error(), "tracing: APM server address"));
    next = startSender(options);
  }
  Tracer& t = tracer();
  std::shared_ptr<Sender> previous;
  {
    std::lock_guard lock(t.mu);
    t.options = options;
    previous = std::exchange(t.sender, next);
    t.enabled.store(next != nullptr);
  }
  // Stopped after the lock is released, so threads in End or Flush do not wait for it; from the
  // swap on they already see the new sender.
  if (previous) previous->Stop();
  return {};
}

bool Enabled() { return tracer().enabled.load(); }

// With no sender there is nothing to wait for, and the answer is true.
bool Flush(Duration timeout) {
  std::shared_ptr<Sender> sender;
  {
    std::lock_guard lock(tracer().mu);
    sender = tracer().sender;
  }
  return !sender || sender->Flush(timeout);
}

}  // namespace platform::tracing
