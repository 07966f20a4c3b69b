#include "onpremise-api/HTTP_API/middleware.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>

#include "libs/platform/log/log.h"
#include "libs/platform/sentry/client.h"
#include "libs/platform/time/time.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace HTTP_API {

namespace {

// The local wall-clock time as the log line writes it. Formatting it costs a time-zone lookup, so each
// thread keeps the text of the current second.
const char* logTime() {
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

Handler RequestLogger() {
  return [](Request& r) {
    const auto started = std::chrono::steady_clock::now();
    r.Next();
    const auto latency = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
    // The line is formatted whole before the console takes it, so that lines of concurrent requests never
    // mix; the console's writer thread writes it out (libs/platform/log).
    platform::log::Console().Printf(platform::log::Stream::Out, "[HTTP] %s | %3u | %12.3fms | %15s | %-7.*s \"%.*s\"",
                                    logTime(), r.StatusCode(), latency.count(), r.ClientIP().c_str(),
                                    static_cast<int>(r.MethodName().size()), r.MethodName().data(),
                                    static_cast<int>(r.Target().size()), r.Target().data());
  };
}

Handler TraceTransactions() {
  return [](Request& r) {
    std::string name(r.MethodName());
    name.push_back(' ');
    name.append(r.FullPath().empty() ? "unknown route" : r.FullPath());
    auto transaction = platform::tracing::StartTransaction(r.Ctx(), name, "request");
    r.SetCtx(transaction.Ctx());
    r.Next();
    transaction.SetResult("HTTP " + std::to_string(r.StatusCode() / 100) + "xx");
    transaction.End();
  };
}

namespace {

void reportFault(const Request& r, std::string_view what) {
  platform::sentry::Scope scope = platform::sentry::CurrentScope();
  std::string request(r.MethodName());
  request.push_back(' ');
  request.append(r.Path());
  scope.AddBreadcrumb({"http", "Request", request, platform::Time::Now()});
  CustomSentry::SetBreadcrumbs(r.Ctx(), scope);
  platform::sentry::CaptureException(platform::Error::New("fault in " + request + ": " + std::string(what)), scope);
}

}  // namespace

Handler CatchFaults() {
  return [](Request& r) {
    std::string what;
    try {
      r.Next();
      return;
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
      what = "unknown fault";
    }
    reportFault(r, what);
    r.Abort();
    if (!r.Written()) r.JSON(500, ErrorObject(what));
  };
}

Handler SetSentryEndpoint() {
  return [](Request& r) {
    r.SetCtx(r.Ctx().WithValue(usercontext::EndpointKey, r.Path()));
    r.Next();
  };
}

void UseEngineMiddleware(Router& router) {
  router.Use(RequestLogger());
  router.Use(TraceTransactions());
  router.Use(CatchFaults());
  router.Use(SetSentryEndpoint());
}

}  // namespace HTTP_API
