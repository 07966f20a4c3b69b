#include "libs/platform/sentry/client.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <utility>
#include <thread>

#include "libs/platform/http/batch_sender.h"
#include "libs/platform/http/client.h"
#include "libs/platform/ids/uuid.h"
#include "libs/platform/log/log.h"
#include "libs/platform/sentry/capture.h"
#include "libs/platform/sentry/event.h"
#include "libs/platform/sentry/repeat_limit.h"

namespace platform::sentry {
namespace {

constexpr std::string_view kSdkName = "onpremise.native/1.0";

using Sender = http::BatchSender<Event>;

std::shared_ptr<Sender> startSender(const Options& options, Dsn dsn) {
  return Sender::Start(options.QueueSize, 1, [options, dsn](std::vector<Event>& batch, const Sender& sender) {
    for (const Event& event : batch) {
      http::Request req;
      req.Method = "POST";
      req.Url = dsn.EnvelopeUrl;
      req.Body = Envelope(event, kSdkName);
      req.Headers = {{"Content-Type", "application/x-sentry-envelope"},
                     {"X-Sentry-Auth", dsn.AuthHeader(kSdkName)}};
      req.Timeout = options.SendTimeout;
      req.Interrupted = [&sender] { return sender.Stopping() ? Error::New("sentry: client replaced") : Error(); };
      // An unreachable tracker loses the event: reporting the failure would only make another event.
      (void)http::Do(req);
    }
  });
}

struct Client {
  std::mutex scopeMu;
  Scope scope;

  std::mutex configMu;
  Options options;
  std::shared_ptr<Sender> sender;

  std::mutex hookMu;
  CaptureHook hook;

  RepeatLimit repeats;
};

Client& client() {
  // Never destroyed: captures may come from threads that outlive static destruction.
  static Client* c = new Client;
  return *c;
}

// A variable that is present counts as set, even when empty (as the service's other settings are read).
std::string envOr(const char* name, std::string fallback) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::move(fallback);
}

std::string newEventId() {
  std::string id;
  if (auto uuid = NewUUID()) {
    for (char c : *uuid) {
      if (c != '-') id += c;
    }
    return id;
  }
  char fallback[33];
  std::snprintf(fallback, sizeof fallback, "%016llx%016llx", static_cast<unsigned long long>(std::time(nullptr)),
                static_cast<unsigned long long>(std::hash<std::thread::id>{}(std::this_thread::get_id())));
  return fallback;
}

// The echoes this thread holds back (HeldEchoes), if any.
thread_local HeldEchoes* held = nullptr;

void echo(std::string_view message) {
  char stamp[32];
  Time::Now().Strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S");
  std::string line = "[SENTRY CONSOLE] ";
  line.append(stamp).append(": ").append(message);
  if (held != nullptr) return held->Hold(std::string(message), std::move(line));
  log::Out(line);
}

// Applies the repeat limit to a report of `message` and says on the console when it drops some; true
// when the report goes on.
bool admit(std::string_view message, const Scope& scope) {
  const auto decision = client().repeats.Admit(message, scope.Endpoint());
  if (decision.Announce != 0) {
    echo(std::to_string(decision.Announce) + " repeated error report" + (decision.Announce == 1 ? "" : "s") +
         " dropped (at most " + std::to_string(RepeatLimit::Options().PerKey) +
         " of one message and endpoint per minute are reported)");
  }
  return decision.Send;
}

void capture(Event event) {
  if (event.Severity == Level::Error || event.Severity == Level::Info) {
    echo(event.Exception.empty() ? event.Message : event.Exception.front());
  }
  Client& c = client();
  std::shared_ptr<Sender> sender;
  {
    std::lock_guard lock(c.configMu);
    if (!c.sender) return;
    sender = c.sender;
    event.Release = c.options.Release;
    event.Environment = c.options.Environment;
    event.ServerName = c.options.ServerName;
  }
  event.EventId = newEventId();
  event.Timestamp = Time::Now();
  sender->Enqueue(std::move(event));
}

}  // namespace

Options OptionsFromEnvironment() {
  Options o;
  o.Dsn = envOr("SENTRY_DSN", "");
  o.Release = envOr("VERSION", "dev");
  o.Environment = envOr("ENVIRONMENT", "dev");
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) o.ServerName = host;
  return o;
}

Result<void> Init(const Options& options) {
  std::shared_ptr<Sender> next;
  if (!options.Dsn.empty()) {
    auto dsn = Dsn::Parse(options.Dsn);
    if (!dsn) return Fail(dsn.error());
    next = startSender(options, *dsn);
  }
  Client& c = client();
  std::shared_ptr<Sender> previous;
  {
    std::lock_guard lock(c.configMu);
    c.options = options;
    previous = std::exchange(c.sender, next);
  }
  if (previous) previous->Stop();
  c.repeats.ForgetKeys();
  return {};
}

void SetTag(std::string name, std::string value) {
  Client& c = client();
  std::lock_guard lock(c.scopeMu);
  c.scope.SetTag(std::move(name), std::move(value));
}

Scope CurrentScope() {
  Client& c = client();
  std::lock_guard lock(c.scopeMu);
  return c.scope;
}

void CaptureException(const Error& err, const Scope& scope) {
  CaptureHook hook;
  {
    std::lock_guard lock(client().hookMu);
    hook = client().hook;
  }
  if (hook) hook(err);
  if (!admit(err.Message(), scope)) return;
  Event event;
  event.Severity = Level::Error;
  for (Error e = err; !e.Empty(); e = e.Cause()) event.Exception.push_back(e.Message());
  if (event.Exception.empty()) event.Exception.push_back("");
  event.Data = scope;
  capture(std::move(event));
}

void CaptureMessage(std::string_view message, Level level, const Scope& scope) {
  if (!admit(message, scope)) return;
  Event event;
  event.Severity = level;
  event.Message = message;
  event.Data = scope;
  capture(std::move(event));
}

bool Flush(Duration timeout) {
  std::shared_ptr<Sender> sender;
  {
    std::lock_guard lock(client().configMu);
    sender = client().sender;
  }
  return !sender || sender->Flush(timeout);
}

void CaptureException(const Error& err) { CaptureException(err, CurrentScope()); }

std::uint64_t DroppedRepeats() { return client().repeats.Dropped(); }

HeldEchoes::HeldEchoes() : outer(std::exchange(held, this)) {}

HeldEchoes::~HeldEchoes() {
  held = outer;
  for (const Echo& e : echoes) log::Out(e.line);
}

void HeldEchoes::Drop(const Error& err) {
  std::erase_if(echoes, [&](const Echo& e) { return e.message == err.Message(); });
}

void HeldEchoes::Hold(std::string message, std::string line) {
  echoes.push_back({std::move(message), std::move(line)});
}

CaptureHook SetCaptureHookForTesting(CaptureHook hook) {
  std::lock_guard lock(client().hookMu);
  std::swap(client().hook, hook);
  return hook;
}

}  // namespace platform::sentry
