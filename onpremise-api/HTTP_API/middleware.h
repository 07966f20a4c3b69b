// The engine-level middleware of the HTTP API, in the order the router runs them on every request:
//
//   RequestLogger      one console line per finished request: time, status, latency, client, method, path
//   TraceTransactions  one trace transaction per request, named by method and route pattern
//   CatchFaults        a fault (exception) of any later handler is reported to the error tracker with the
//                      request's data and answered 500 with the JSON error object when nothing was written
//   SetSentryEndpoint  the request's path under the context text "endpoint", for error reports
//
// Each runs the rest of the chain inside itself and holds no lock.
//
// Thread safety: the handlers may run on any number of threads at once.
#pragma once

#include "onpremise-api/HTTP_API/router.h"

namespace HTTP_API {

Handler RequestLogger();
Handler TraceTransactions();
Handler CatchFaults();
Handler SetSentryEndpoint();

// All four, in their order.
void UseEngineMiddleware(Router& router);

}  // namespace HTTP_API
