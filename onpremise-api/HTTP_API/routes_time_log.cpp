#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace HTTP_API {
namespace {

using platform::Context;
using platform::Result;

// One time-log step for the PIN of the body. The body carries a credential, so it is never kept as the
// payload of error reports.
template <const char* LogType>
Result<void> logStep(Logic::Backoffice& c, const Context& ctx, DataStructures::Login body) {
  auto logged = c.LogTime(ctx, body.AccessPin, LogType);
  if (!logged) return platform::Fail(logged.error());
  return {};
}

constexpr char kStartWork[] = "StartWork";
constexpr char kStartLunchBreak[] = "StartLunchBreak";
constexpr char kEndLunchBreak[] = "EndLunchBreak";

Result<DataStructures::EndWork> endWork(Logic::Backoffice& c, const Context& ctx, DataStructures::Login body) {
  return c.LogTime(ctx, body.AccessPin, "EndWork");
}

Result<DataStructures::TimeLogData> timeLogData(Logic::Backoffice& c, const Context& ctx,
                                                DataStructures::Login body) {
  return c.GetTimeLogData(ctx, body.AccessPin);
}

}  // namespace

// The PIN time log. A refused step answers 405 and, on starting work only, a PIN nobody has 401; any
// other failure 500 (a PIN nobody has included, elsewhere).
RouteGroup ApiServer::timeLogRoutes() {
  namespace E = InternalErrors;
  using Login = Body<DataStructures::Login>;
  return {"/time_log",
          {},
          {
              Route{http::verb::post, "/start_work", {},
                    call(logStep<kStartWork>, {500, {{E::ErrTimeLogWorkStarted, 405}, {E::ErrTimeLogUnknownPin, 401}}},
                         Login{})},
              Route{http::verb::post, "/end_work", {},
                    call(endWork, {500, {{E::ErrTimeLogWorkNotStarted, 405}, {E::ErrTimeLogLunchNotEnded, 405}}},
                         Login{})},
              Route{http::verb::post, "/start_lunch", {},
                    call(logStep<kStartLunchBreak>,
                         {500, {{E::ErrTimeLogNotAtWork, 405}, {E::ErrTimeLogLunchStarted, 405}}}, Login{})},
              Route{http::verb::post, "/end_lunch", {},
                    call(logStep<kEndLunchBreak>, {500, {{E::ErrTimeLogLunchNotStarted, 405}}}, Login{})},
              Route{http::verb::post, "/data", {}, call(timeLogData, {500}, Login{})},
          }};
}

}  // namespace HTTP_API
