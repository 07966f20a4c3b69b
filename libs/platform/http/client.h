// One HTTP exchange over libcurl: the project's single outbound HTTP client, used by the error tracker,
// the tracer and the shared library's outbound call.
//
// TLS certificates and host names are always verified; only http and https are spoken, redirects
// included. Proxies come from the usual environment variables. The time-out covers the whole exchange,
// body included. Error texts name the method and the scheme, host and port of the address only: paths
// and queries may hold card or holder ids and never reach a message.
//
// Thread safety: Do may be called from any number of threads at once; each call has its own handle.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/platform/errors/error.h"
#include "libs/platform/time/duration.h"

namespace platform::http {

struct Request {
  std::string Method = "GET";
  std::string Url;
  std::optional<std::string> Body;
  // Sent as given, in order. A header that libcurl would add by itself (Content-Type of a body, Accept)
  // is replaced by one of the same name here.
  std::vector<std::pair<std::string, std::string>> Headers;
  Duration Timeout = std::chrono::seconds(30);
  // Polled while the exchange runs; a non-empty error ends it, and Do's error wraps that error.
  std::function<Error()> Interrupted;
  // Off: a redirect is answered as it came (a proxy passes it on) instead of being followed.
  bool FollowRedirects = true;
};

struct Response {
  // 0 when no answer arrived.
  int Status = 0;
  std::string Body;
  // The header fields of the answer (of the last one when redirects were followed), in order, names as
  // sent.
  std::vector<std::pair<std::string, std::string>> Headers;
  // Empty when the exchange completed. With Status 0 nothing was received (bad request, no connection,
  // TLS failure, time-out); with a status the answer's body was cut off and Body holds what came.
  Error Err;
};

// Answers larger than this end with an error instead of exhausting memory.
inline constexpr std::size_t kMaxBodyBytes = 64u << 20;

Response Do(const Request& request);

// Checks what Do would refuse before sending: a method that is no HTTP token, an address that does not
// parse or whose scheme is not http or https, a header name that is no token, a header value with a line
// break or NUL.
Result<void> Validate(const Request& request);

// "scheme://host[:port]" of an address, for messages; "" when it does not parse.
std::string Origin(std::string_view url);

}  // namespace platform::http
