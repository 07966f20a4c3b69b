// The wire side of the error tracker: the reporting address (DSN) and events as envelopes.
//
// A DSN reads "<scheme>://<public key>[:<secret key>]@<host>[:<port>]/[<path>/]<project id>"; events go
// by POST to "<scheme>://<host>[:<port>]/[<path>/]api/<project id>/envelope/" with the key in the
// "X-Sentry-Auth" header. The keys are credentials: they appear in no message and no log.
//
// Thread safety: pure functions over values.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/platform/errors/error.h"
#include "libs/platform/sentry/scope.h"
#include "libs/platform/time/time.h"

namespace platform::sentry {

struct Dsn {
  std::string EnvelopeUrl;
  std::string PublicKey;
  std::string SecretKey;  // empty unless the address carries one

  // Fails without repeating the text (it holds the key).
  static Result<Dsn> Parse(std::string_view text);
  std::string AuthHeader(std::string_view client) const;
};

struct Event {
  std::string EventId;  // 32 lower-case hex digits
  Time Timestamp;
  Level Severity = Level::Error;
  // An exception event carries the error chain, outermost first; a message event only Message.
  std::vector<std::string> Exception;
  std::string Message;
  std::string Release;
  std::string Environment;
  std::string ServerName;
  Scope Data;  // tags and breadcrumbs
};

// The event's JSON payload.
std::string EventJSON(const Event& event);
// One envelope with one event item: header line, item header line, payload.
std::string Envelope(const Event& event, std::string_view sdkName);

}  // namespace platform::sentry
