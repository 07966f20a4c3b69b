/*
 * Turns an error and its context into a report: CaptureError drops failures the stop caused,
 * copies the current scope, lets SetBreadcrumbs fill the copy and hands both to the client.
 */
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"

#include "libs/platform/context/stop.h"
#include "libs/platform/sentry/client.h"

namespace CustomSentry {
namespace {

void addCrumb(const platform::Context& ctx, std::string_view key, std::string category, bool redact,
              platform::sentry::Scope& scope) {
  const auto* text = ctx.ValueAs<std::string>(key);
  if (text == nullptr) return;
  scope.AddBreadcrumb({"info", std::move(category), redact ? RedactSecrets(*text) : *text, platform::Time::Now()});
}

}  // namespace

void SetBreadcrumbs(const platform::Context& ctx, platform::sentry::Scope& scope) {
  if (const auto* endpoint = ctx.ValueAs<std::string>("endpoint")) scope.SetEndpoint(*endpoint);
  // The endpoint goes in before the payload, and only the payload passes through RedactSecrets.
  addCrumb(ctx, "endpoint", "Endpoint", false, scope);
  addCrumb(ctx, "payload", "Payload", true, scope);
}

void CaptureError(const platform::Context& ctx, const platform::Error& err) {
  // Checked first, so a failure left out costs no scope copy or redaction.
  if (platform::EndedByTheStop(ctx, err)) return;
  platform::sentry::Scope scope = platform::sentry::CurrentScope();
  SetBreadcrumbs(ctx, scope);
  platform::sentry::CaptureException(err, scope);
}

}  // namespace CustomSentry
