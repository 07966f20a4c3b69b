/*
 * Builds handlers that wrap the rest of a request's chain: each calls r.Next() in its middle, so
 * work placed after that call sees what the inner handlers left behind. State travels inward
 * through the request context, which the tracing and endpoint handlers replace before they go on.
 * The fault handler runs inside the logger and the tracer, so an exception from further in has
 * already become an answer when those two read the status.
 */
#include "onpremise-api/HTTP_API/middleware.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>

#include "libs/platform/sentry/client.h"
#include "libs/platform/time/time.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/HTTP_API/access_log.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace HTTP_API {

Handler RequestLogger() {
  return [](Request& r) {
    const auto started = std::chrono::steady_clock::now();
    r.Next();
    const auto latency = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
    LogAccess(r.StatusCode(), latency, r.ClientIP(), r.MethodName(), r.Target());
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
    // The status is known only after Next; 404 / 100 is 4, which gives "HTTP 4xx".
    transaction.SetResult("HTTP " + std::to_string(r.StatusCode() / 100) + "xx");
    transaction.End();
  };
}

namespace {

// Reads the request's context after the chain has unwound, so data that inner handlers stored
// there reaches the report.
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
    // An answer already begun keeps its status; a second one must not follow it.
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
