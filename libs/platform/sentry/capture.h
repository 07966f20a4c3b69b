// The process-wide entry to the error tracker for code without a request context (the shared library,
// start-up). Request-scoped reports with breadcrumbs go through the service's error-capture helper.
//
// Every captured error is echoed on standard output as "[SENTRY CONSOLE] <local time>: <message>".
// Shipping events to a tracking server is not wired yet; until it is, the console line is the report.
//
// Thread safety: all functions may be called from any thread.
#pragma once

#include <functional>

#include "libs/platform/errors/error.h"

namespace platform::sentry {

// Reports `err` as an exception event without request breadcrumbs.
void CaptureException(const Error& err);

// Tests observe reports through this hook; an empty function removes it. Returns the previous hook.
using CaptureHook = std::function<void(const Error&)>;
CaptureHook SetCaptureHookForTesting(CaptureHook hook);

}  // namespace platform::sentry
