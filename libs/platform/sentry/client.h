// The process-wide error-tracking client: the process-wide scope, event capture with a scope of the
// caller's, and the background sender.
//
// Init decides where events go: with an empty DSN nothing is sent (events are only echoed), otherwise a
// sender thread posts each event as an envelope over HTTPS. Capture never blocks and never fails: an
// event waits in a bounded queue and is dropped when the queue is full; a failed send loses the event
// silently. Events of level error and info are echoed on standard output as
// "[SENTRY CONSOLE] <local time>: <message>" whether or not they are sent.
//
// One recurring fault must not flood the tracker or the console: of the reports with the same message
// and endpoint (Scope::Endpoint; none for process-wide reports), at most 5 a minute are echoed and
// sent; the rest are dropped and counted, and a console line says now and then how many were dropped
// (at once for the first drop, then at most once a minute). At most 256 distinct reports a minute are
// tracked: beyond that, reports with new messages are dropped the same way. Init gives every report its
// whole allowance again. See repeat_limit.h.
//
// A caller that says a failure in a console line of its own (start-up: "start-up failed: ...") holds the
// echoes of the reports made on its thread meanwhile (HeldEchoes) and drops the echo of that failure, so
// that the failure is said once; the report itself is sent all the same.
//
// Thread safety: every function may be called from any thread at any time, Init included (a second Init
// replaces the first; events still queued for the first are dropped). A HeldEchoes belongs to the thread
// that made it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/platform/errors/error.h"
#include "libs/platform/sentry/scope.h"
#include "libs/platform/time/duration.h"

namespace platform::sentry {

struct Options {
  std::string Dsn;  // empty: send nothing
  std::string Release;
  std::string Environment;
  std::string ServerName;
  std::size_t QueueSize = 100;
  Duration SendTimeout = std::chrono::seconds(10);
};

// The settings: DSN from SENTRY_DSN, release from VERSION and environment from ENVIRONMENT (both "dev"
// when unset; a variable that is present counts, even empty, and an empty one is left out of the event),
// server name from the host name.
Options OptionsFromEnvironment();

// Fails, sending nothing, when the DSN is not empty and does not parse.
Result<void> Init(const Options& options);

// The process-wide scope: its tags label every later report.
void SetTag(std::string name, std::string value);
// A copy of the process-wide scope, for one report.
Scope CurrentScope();

// An exception event of level error for `err` (with its chain of causes) and the scope's tags and
// breadcrumbs.
void CaptureException(const Error& err, const Scope& scope);
void CaptureMessage(std::string_view message, Level level, const Scope& scope);

// Reports dropped by the repeat limit since the process started.
std::uint64_t DroppedRepeats();

// Blocks until every queued event was sent (or given up) or `timeout` passed; true when none is left.
bool Flush(Duration timeout);

// While one lives, the console echoes of the reports this thread makes wait in it instead of being
// printed. Drop forgets the waiting echoes of `err`'s message; the others are printed, in order, when
// it ends. One inside another holds for the inner one's life.
class HeldEchoes {
 public:
  HeldEchoes();
  ~HeldEchoes();
  HeldEchoes(const HeldEchoes&) = delete;
  HeldEchoes& operator=(const HeldEchoes&) = delete;

  void Drop(const Error& err);

  // For the client: keeps the echo of `message` as `line`.
  void Hold(std::string message, std::string line);

 private:
  struct Echo {
    std::string message;
    std::string line;
  };
  std::vector<Echo> echoes;
  HeldEchoes* outer;
};

}  // namespace platform::sentry
