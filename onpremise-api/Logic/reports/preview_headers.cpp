// The header lines of the previews: who the report is for, its period or date, the branch office, who
// generated it and which cash registers it covers.
#include <utility>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/reports/preview_format.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using platform::Context;
using platform::Fail;
using platform::Result;

// With "general.date" and "10.05.2024" this gives "general.date: 10.05.2024".
std::string labelled(const std::string& label, const std::string& value) { return preview::join(label, ": ", value); }

// The generated-by line; a failed look-up of the employee fails the header.
template <class Lookup>
Result<std::string> generatedBy(Result<std::string> name, const Lookup& lookup) {
  // The look-up's result is taken whole, so the three header builders pass the error on in the
  // same way instead of writing a line without a name.
  if (!name) return Fail(name.error());
  return labelled(lookup("headers.generated_by"), *name);
}

}  // namespace

// The employee is the user whose id the request context carries, looked up in the currently used
// database. A user the store does not know is an error, not an empty name, and through generatedBy
// it fails whichever header is being built.
Result<std::string> Reports::GetEmployeeHeaderText(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "GetEmployeeHeaderText", kSpanType);
  const Context& ctx = span.Ctx();
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  auto employee = configuration.GetEmployeeById(ctx, config->CurrentlyUsedDatabase, usercontext::GetUserId(ctx));
  if (!employee) return Fail(employee.error());
  return std::move(employee->Name);
}

// Dates are those of the cash register's zone carried by the context, not of the zone in which the
// times arrive. The same two instants can therefore show one date on a register in Ljubljana and
// two on a register in UTC.
Result<HTMLGenerator::ReportHeader> Reports::GenerateReportHeader(const Context& outer,
                                                                  const std::string& bussinessUnitName,
                                                                  const std::string& clientName,
                                                                  const std::string& /*cashRegisterId*/,
                                                                  const platform::Time& startTime,
                                                                  const platform::Time& endTime,
                                                                  const platform::ObjectId& bussinessUnitId,
                                                                  bool forOne) {
  auto span = platform::tracing::StartSpan(outer, "GenerateReportHeader", kSpanType);
  const Context& ctx = span.Ctx();
  const std::string language = usercontext::GetLocaleCode(ctx);
  // The lambda holds language by reference, so it must not outlive this call; it is only used here
  // and in generatedBy.
  const auto lookup = [&](std::string_view key) { return localization.GetLocale(language, key); };
  const auto zone = usercontext::GetCashRegisterTimezone(ctx);

  HTMLGenerator::ReportHeader header;
  // The end of a period is exclusive: a period from one midnight to the next shows one date.
  const std::string first = preview::dayMonthYear(startTime.In(zone));
  // One nanosecond is taken off before the date is read. From 10 May 00:00 to 11 May 00:00 the
  // last instant is 10 May 23:59:59.999999999, so both dates read 10.05.2024. From 05:00 to 05:00
  // the next day it is still 11 May, and both dates are shown.
  const std::string last = preview::dayMonthYear(endTime.Add(platform::Duration(-1)).In(zone));
  // The written dates are compared, not the instants, so any period inside one calendar day takes
  // the short form.
  if (first == last) {
    header.TimeFrame = labelled(lookup("general.date"), first);
  } else {
    // This form ends in two line breaks and the one-date form has none; the tests compare both
    // texts exactly.
    header.TimeFrame = preview::join(lookup("general.date"), ": ", lookup("general.from"), " ", first, " ",
                                     lookup("general.to"), " ", last, "\n\n");
  }
  // A zero id stands for all branch offices, and the name passed in is then ignored.
  header.BusinessUnit = labelled(lookup("headers.branch_office"),
                                 bussinessUnitId.IsZero() ? lookup("headers.all_branch_offices") : bussinessUnitName);
  // For a single register the line stays empty; no register name or id is put in its place.
  if (!forOne) header.CashRegister = labelled(lookup("general.cash_register"), lookup("headers.all_cash_registers"));
  header.ClientName = clientName;
  auto employee = generatedBy(GetEmployeeHeaderText(ctx), lookup);
  if (!employee) return Fail(employee.error());
  header.Employee = std::move(*employee);
  return header;
}

// The stock header describes the present moment rather than a period, so it takes no times from
// the caller and reads the clock itself.
Result<HTMLGenerator::StockReportHeader> Reports::GenerateStockReportHeader(const Context& outer,
                                                                            const std::string& clientName,
                                                                            std::int64_t stockType,
                                                                            const platform::ObjectId& businessUnitId,
                                                                            const std::string& businessUnitName) {
  auto span = platform::tracing::StartSpan(outer, "GenerateStockReportHeader", kSpanType);
  const Context& ctx = span.Ctx();
  const std::string language = usercontext::GetLocaleCode(ctx);
  const auto lookup = [&](std::string_view key) { return localization.GetLocale(language, key); };
  // One reading serves both the date and the clock text, so the two cannot fall on different sides
  // of midnight.
  const auto present = clock.now().In(usercontext::GetCashRegisterTimezone(ctx));

  HTMLGenerator::StockReportHeader header;
  std::string date = preview::dayMonthYear(present);
  // Type 1 adds hours and minutes, as in "15.06.2024 14:00"; for every other value the date stands
  // alone.
  if (stockType == 1) date = preview::join(date, " ", preview::clockText(present, false));
  header.EndTime = labelled(lookup("general.date"), date);
  // As in the report header, a zero id selects the text for all branch offices over the given
  // name.
  header.WarehouseName = labelled(lookup("headers.branch_office"),
                                  businessUnitId.IsZero() ? lookup("headers.all_branch_offices") : businessUnitName);
  header.ClientName = clientName;
  auto employee = generatedBy(GetEmployeeHeaderText(ctx), lookup);
  if (!employee) return Fail(employee.error());
  header.Employee = std::move(*employee);
  return header;
}

// Unlike GenerateReportHeader, this writes both dates in every case and takes the end as it is.
// Midnight on 10 May to midnight on 11 May reads from 10.05.2024 to 11.05.2024, so callers should
// not expect the exclusive-end rule here.
Result<HTMLGenerator::EmployeesTime> Reports::GenerateEmployeesTimeHeader(const Context& outer,
                                                                          const platform::Time& startTime,
                                                                          const platform::Time& endTime,
                                                                          const std::string& clientName) {
  auto span = platform::tracing::StartSpan(outer, "GenerateEmployeesTimeHeader", kSpanType);
  const Context& ctx = span.Ctx();
  const std::string language = usercontext::GetLocaleCode(ctx);
  const auto lookup = [&](std::string_view key) { return localization.GetLocale(language, key); };
  const auto zone = usercontext::GetCashRegisterTimezone(ctx);

  HTMLGenerator::EmployeesTime header;
  header.TimeFrame = preview::join(lookup("general.date"), ": ", lookup("general.from"), " ",
                                   preview::dayMonthYear(startTime.In(zone)), " ", lookup("general.to"), " ",
                                   preview::dayMonthYear(endTime.In(zone)), "\n\n");
  header.ClientName = clientName;
  // The name look-up is the only step that can fail; its error discards the lines already filled
  // in.
  auto employee = generatedBy(GetEmployeeHeaderText(ctx), lookup);
  if (!employee) return Fail(employee.error());
  header.Employee = std::move(*employee);
  return header;
}

}  // namespace Logic
