// CaptureError: the service's one way to report an error where it arises. The report carries the tags
// of the process-wide scope as they stand and, as breadcrumbs, what the request context knows of the
// call: the request path (context text "endpoint", category "Endpoint") and the request body (context
// text "payload", category "Payload"), both of type "info".
//
// Each report works on its own copy of the process-wide scope, so concurrent reports never see each
// other's breadcrumbs and nothing of a report stays behind. Reporting never fails and never changes
// the error or the caller's flow; a tracker that is unreachable or not configured loses the report.
//
// Secrets never reach a report: before the body becomes a breadcrumb, the value of every key that holds
// a secret (PINs, passwords, tokens, card codes and numbers, RFIDs, private and device keys), at any
// depth and whatever the case of the key, is replaced by "[redacted]"; a body that is not JSON is
// replaced whole.
//
// A failure the stop caused (platform::EndedByTheStop: a peer call the stop of the HTTP server, the
// command stream or the scheduler cancelled, work it refused) is not reported: the stop ended that work,
// and what it left undone is taken up again as after any failed call. Any other failure of that work (a
// store write that failed while the requests finish) is reported as ever.
//
// Thread safety: every function may be called from any thread at any time.
#pragma once

#include <string>
#include <string_view>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/sentry/scope.h"

namespace CustomSentry {

void CaptureError(const platform::Context& ctx, const platform::Error& err);

// Adds the "Endpoint" and "Payload" breadcrumbs that the context holds as text; a key that is absent or
// holds something else adds nothing. The endpoint also becomes the scope's, which the client's limit
// on repeated reports keys on.
void SetBreadcrumbs(const platform::Context& ctx, platform::sentry::Scope& scope);

// `json` with the values of secret keys replaced by "[redacted]", its layout otherwise kept.
std::string RedactSecrets(std::string_view json);
// True for a key name that holds a secret ("pin", "access_pin", "AccessPIN", "device_key", "rfid", ...).
bool IsSecretKey(std::string_view key);

}  // namespace CustomSentry
