// The steps the report printouts of this area share on top of the core's print frame: the printed
// period of a report whose data follow the history rule, and the stock printouts, which ask the cloud
// before they read the register.
#include <google/protobuf/message.h>

#include <memory>
#include <utility>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/encode.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/DataConversion/PrinterService/cells.h"
#include "onpremise-api/Logic/core/business_day.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/core/report_print_frame.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {

// Runs two kinds of printout, each taking its report-specific steps as callbacks. The period one
// delegates reading and printing to the shared frame and decides only which period the builder
// receives. The stock one goes through its own chain of configuration, employee, fetch, sort,
// register, encode and print, where the first failure ends the run, so nothing reaches the printer
// unless every earlier step succeeded.
platform::Result<void> Reports::printPeriodReport(const platform::Context& ctx, const PeriodPrintout& printout,
                                                  const std::string& dateStart, const std::string& dateEnd,
                                                  const PeriodMessageBuilder& build) {
  // The pair holds views into the caller's date strings, not copies, so both strings must outlive
  // the frame's run.
  ReportPrintFrame::ReportPrintSpec spec{printout.Operation, printout.ReportType, printout.Author,
                                         printout.ReportConfigFailure,
                                         std::make_pair(std::string_view(dateStart), std::string_view(dateEnd))};
  return reportPrintFrame.runReportPrintFrame(ctx, spec, [&](const ReportPrintFrame::ReportPrintInputs& in) {
    // With HistoryRule off the permission is not even asked, and the requested period is printed
    // for everyone.
    if (!printout.HistoryRule || permissions.canViewHistory(in.Ctx)) return build(in, in.Period);
    // The data cover the current business day, whatever was asked: the printout says so.
    const std::string day = PrinterService::cells::Date(businessDay.GetStartEndTime(in.CashRegister).first);
    // Both ends get the same text, so a request for a whole month prints as a single day, named by
    // the date on which the business day starts.
    return build(in, DataStructures::TimePeriod{day, day});
  });
}

platform::Result<void> Reports::printStockReport(const platform::Context& outer, std::string_view operation,
                                                 std::int64_t reportType, const StockFetch& fetch,
                                                 const StockMessage& message) {
  auto span = platform::tracing::StartSpan(outer, operation, kSpanType);
  // This reference comes from the span, so the span has to stay alive until the last call below.
  const platform::Context& ctx = span.Ctx();
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) {
    CustomSentry::CaptureError(ctx, config.error());
    return platform::Fail(config.error());
  }
  const std::string& database = config->CurrentlyUsedDatabase;
  auto employee = configuration.GetEmployeeById(ctx, database, usercontext::GetUserId(ctx));
  if (!employee) return platform::Fail(employee.error());
  // A failed fetch returns here, before the register is read.
  auto groups = fetch(ctx);
  if (!groups) return platform::Fail(groups.error());
  // Sorting has to come before the groups are moved into the message below.
  sortStock(*groups);
  auto cashRegister = configuration.GetCashRegister(ctx, database);
  if (!cashRegister) return platform::Fail(cashRegister.error());
  // The builder must return a non-null message; the temporary lives until Encode returns.
  auto payload = PrinterService_gRPC::Encode(*message(std::move(*groups), employee->Name));
  if (!payload) {
    CustomSentry::CaptureError(ctx, payload.error());
    return platform::Fail(payload.error());
  }
  return printer.Print(ctx, *payload, reportType, usercontext::GetLocaleCode(ctx), cashRegister->PrinterId);
}

}  // namespace Logic
