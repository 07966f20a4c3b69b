// The access line: one console line on standard output for every request the server answers,
//
//   [HTTP] <local time> | <status> | <latency>ms | <client address> | <method> "<target>"
//
// written whole (libs/platform/log), so that lines of concurrent requests never mix. The router's chain
// writes it for every request it runs (RequestLogger, middleware.h); the server writes it for the
// requests it refuses itself, before or instead of any route (400, 413, 414, 431), with the method and
// the target as far as they were read (empty when the request line never came whole).
//
// Thread safety: may be called from any number of threads at once.
#pragma once

#include <chrono>
#include <string_view>

namespace HTTP_API {

void LogAccess(unsigned status, std::chrono::duration<double, std::milli> latency, std::string_view client,
               std::string_view method, std::string_view target);

}  // namespace HTTP_API
