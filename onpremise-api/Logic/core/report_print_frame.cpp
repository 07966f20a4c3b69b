/*
 * Takes a report from its spec to a print request in one pass: configuration, author, register,
 * dates, message, encoding, print. Steps feed later ones, so their order matters: the database
 * name is needed for the employee and register reads, and the register for the business-day range
 * and the printer id. The caller supplies the report's own part as a callback, which runs once,
 * after these reads have succeeded.
 */
#include "onpremise-api/Logic/core/report_print_frame.h"

#include <google/protobuf/message.h>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/encode.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/DataConversion/time_period.h"
#include "onpremise-api/DataStructures/business_unit.h"
#include "onpremise-api/DataStructures/installation.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/Logic/core/business_day.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {

platform::Result<void> ReportPrintFrame::runReportPrintFrame(const platform::Context& outer,
                                                             const ReportPrintSpec& spec,
                                                             const ReportMessageBuilder& build) {
  auto span = platform::tracing::StartSpan(outer, spec.Operation, kSpanType);
  const platform::Context& ctx = span.Ctx();

  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) {
    if (spec.ReportConfigFailure) CustomSentry::CaptureError(ctx, config.error());
    return platform::Fail(config.error());
  }
  // A reference into config, which therefore has to stay alive and unchanged until the message is
  // built.
  const std::string& database = config->CurrentlyUsedDatabase;

  std::string author;
  if (spec.Author != PrintAuthor::None) {
    auto employee = configuration.GetEmployeeById(ctx, database, usercontext::GetUserId(ctx));
    if (!employee) return platform::Fail(employee.error());
    author = spec.Author == PrintAuthor::PrintName ? std::move(employee->PrintName) : std::move(employee->Name);
  }

  auto cashRegister = configuration.GetCashRegister(ctx, database);
  if (!cashRegister) return platform::Fail(cashRegister.error());

  platform::Time start;
  platform::Time end;
  DataStructures::TimePeriod period;
  if (spec.Period) {
    // The data see the business days; the printout shows the dates as they were asked for.
    auto range = businessDay.ParseStartEndDate(ctx, spec.Period->first, spec.Period->second, *cashRegister);
    if (!range) return platform::Fail(range.error());
    start = range->first;
    end = range->second;
    auto texts = DataConversion::GetTimePeriod(spec.Period->first, spec.Period->second);
    if (!texts) return platform::Fail(texts.error());
    period = std::move(*texts);
  }

  // The inputs refer to this call's locals, so the builder may use them only until it returns;
  // anything kept longer needs a copy.
  auto message = build(ReportPrintInputs{ctx, database, author, *cashRegister, start, end, period});
  if (!message) return platform::Fail(message.error());
  // A builder can succeed and still hand back a null pointer, which the encoding below would
  // dereference.
  if (!*message) return platform::Fail("report printout " + std::string(spec.Operation) + ": no message built");

  auto payload = PrinterService_gRPC::Encode(**message);
  if (!payload) {
    CustomSentry::CaptureError(ctx, payload.error());
    return platform::Fail(payload.error());
  }
  // The printer id comes from the register read above, the locale from the request.
  return printer.Print(ctx, *payload, spec.ReportType, usercontext::GetLocaleCode(ctx), cashRegister->PrinterId);
}

}  // namespace Logic
