// The frame every preview runs in: span, catalogue set, cash register, period, then the preview's own
// data and sections.
#include <utility>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/business_day.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {

// Each look-up ends the frame on failure, so the body runs only with a configuration, a cash
// register and, where asked, a parsed period. The body's own result or error is returned
// unchanged, and the span stays open until then.
Reports::Preview Reports::runPreviewFrame(const platform::Context& outer, const PreviewSpec& spec,
                                          const PreviewBody& body) {
  auto span = platform::tracing::StartSpan(outer, spec.Operation, kSpanType);
  const platform::Context& ctx = span.Ctx();
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) {
    // Only a failed configuration look-up is captured here, and only when the spec asks for it;
    // the later failures are just returned.
    if (spec.ReportConfigFailure) CustomSentry::CaptureError(ctx, config.error());
    return platform::Fail(config.error());
  }
  // A reference into config, which therefore has to outlive the body's run.
  const std::string& database = config->CurrentlyUsedDatabase;
  auto cashRegister = configuration.GetCashRegister(ctx, database);
  if (!cashRegister) return platform::Fail(cashRegister.error());

  // Without a period, start and end are one and the same clock reading, so a preview of a current
  // state still has a moment to put in its header.
  platform::Time start = clock.now();
  platform::Time end = start;
  if (spec.Period) {
    auto period = businessDay.ParseStartEndDate(ctx, spec.Period->first, spec.Period->second, *cashRegister);
    if (!period) return platform::Fail(period.error());
    // As asked: the statistics narrow it to the current business day themselves for a caller without
    // the history right, and each preview decides what its header shows.
    std::tie(start, end) = *period;
  }
  return body(PreviewInputs{ctx, database, *cashRegister, start, end, usercontext::GetLocaleCode(ctx)});
}

// The shared top of a preview: header lines, then the centred title. The writer is handed back
// open, so the caller adds its sections and calls GenerateHTML itself. It fails when the header
// does, for example when the caller is not found as an employee.
platform::Result<HTMLGenerator::Writer> Reports::openPeriodPreview(const PreviewInputs& in, bool forOne,
                                                                       std::string_view titleKey) {
  const auto& businessUnit = in.CashRegister.BusinessUnit;
  auto header = GenerateReportHeader(in.Ctx, businessUnit.Name, in.CashRegister.ClientName,
                                     in.CashRegister.CashRegisterId, in.Start, in.End, businessUnit.Id, forOne);
  if (!header) return platform::Fail(header.error());
  auto writer = HTMLGenerator::New();
  writer.GenerateReportHeader(*header);
  writer.WriteStringOptionsNL(label(in, titleKey), HTMLGenerator::TitleCenter);
  return writer;
}

// The language comes from the inputs, fixed once by the frame, so the texts a preview looks up
// here are all in one language.
std::string Reports::label(const PreviewInputs& in, std::string_view key) const {
  return localization.GetLocale(in.Language, key);
}

}  // namespace Logic
