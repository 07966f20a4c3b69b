#include "onpremise-api/HTTP_API/access_log.h"

#include <cstdint>

#include "libs/platform/log/log.h"
#include "libs/platform/time/time.h"

namespace HTTP_API {

namespace {

// The local wall-clock time as the access line writes it. Formatting it costs a time-zone lookup, so each
// thread keeps the text of the current second.
const char* accessTime() {
  thread_local std::int64_t second = -1;
  thread_local char text[32] = {};
  const platform::Time now = platform::Time::Now();
  if (now.Unix() != second) {
    now.Strftime(text, sizeof text, "%Y/%m/%d - %H:%M:%S");
    second = now.Unix();
  }
  return text;
}

}  // namespace

void LogAccess(unsigned status, std::chrono::duration<double, std::milli> latency, std::string_view client,
               std::string_view method, std::string_view target) {
  // The console's writer thread writes the line out (libs/platform/log).
  platform::log::Console().Printf(platform::log::Stream::Out, "[HTTP] %s | %3u | %12.3fms | %15.*s | %-7.*s \"%.*s\"",
                                  accessTime(), status, latency.count(), static_cast<int>(client.size()),
                                  client.data(), static_cast<int>(method.size()), method.data(),
                                  static_cast<int>(target.size()), target.data());
}

}  // namespace HTTP_API
