// The process-wide entry to the error tracker for code without a request context (the shared library,
// start-up, background tasks): reports carry the process-wide scope's tags and no breadcrumbs.
// Request-scoped reports with breadcrumbs go through the service's error-capture helper, which builds
// a scope and calls CaptureException(err, scope) of client.h.
//
// Every captured error is echoed on standard output as "[SENTRY CONSOLE] <local time>: <message>" and
// sent when a reporting address is set, within the client's limit on repeats (see client.h).
//
// Thread safety: all functions may be called from any thread.
#pragma once

#include <functional>

#include "libs/platform/errors/error.h"

namespace platform::sentry {

// Reports `err` as an exception event without request breadcrumbs.
void CaptureException(const Error& err);

// Tests observe every exception report (with or without breadcrumbs) through this hook: what the code
// reports, including the repeats that the client's limit then keeps off the console and away from the
// tracker (client.h; DroppedRepeats counts those). An empty function removes it. Returns the previous
// hook.
using CaptureHook = std::function<void(const Error&)>;
CaptureHook SetCaptureHookForTesting(CaptureHook hook);

}  // namespace platform::sentry
