// The staff schedules of a week, fetched from the cloud when asked (they are not kept in the store), and
// their printouts: the calling employee's own week or everybody's.
#include <memory>
#include <utility>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/encode.h"
#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/DataConversion/PrinterService/stock_and_staff.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {

// Reads the store first and asks the cloud last, so a missing employee or register ends the call
// without a cloud request. The stock printout works the other way round.
platform::Result<Reports::EmployeeScheduleData> Reports::getEmployeeScheduleData(const platform::Context& ctx,
                                                                                 const std::string& weekStart,
                                                                                 bool onlyCurrentEmployee) {
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) {
    // Only this failure is captured here; the later ones are returned to the caller without a
    // report.
    CustomSentry::CaptureError(ctx, config.error());
    return platform::Fail(config.error());
  }
  // A reference into config, which must therefore stay alive until the last store read below.
  const std::string& database = config->CurrentlyUsedDatabase;
  EmployeeScheduleData data;
  auto employee = configuration.GetEmployeeById(ctx, database, usercontext::GetUserId(ctx));
  if (!employee) return platform::Fail(employee.error());
  data.Employee = std::move(*employee);
  auto cashRegister = configuration.GetCashRegister(ctx, database);
  if (!cashRegister) return platform::Fail(cashRegister.error());
  data.CashRegister = std::move(*cashRegister);
  // The caller's id is sent even when everybody's week is asked for; the flag alone says which of
  // the two is wanted.
  auto week = reportsCloud.GetEmployeesSchedules(ctx, weekStart, onlyCurrentEmployee, data.Employee.Id.Hex());
  if (!week) return platform::Fail(week.error());
  // Shared and const, so copies of the result point at the same schedules and none of them can
  // change the message.
  data.Schedules = std::make_shared<const TarnoEndpointAPI_gRPC::EmployeesSchedules>(std::move(*week));
  return data;
}

platform::Result<void> Reports::printEmployeeSchedule(const platform::Context& ctx, const std::string& weekStart,
                                                     bool onlyCurrentEmployee, std::int64_t reportType) {
  auto data = getEmployeeScheduleData(ctx, weekStart, onlyCurrentEmployee);
  if (!data) return platform::Fail(data.error());
  // The converter gets a bare pointer, so data has to hold the schedules until the payload is
  // encoded. The caller's id and name go along in both variants.
  auto payload = PrinterService_gRPC::Encode(PrinterService::ConvertEmployeeScheduleReport(
      data->Schedules.get(), data->Employee.Id.Hex(), data->Employee.Name, onlyCurrentEmployee));
  if (!payload) {
    // An encoding failure is captured here, while a failed print is returned as it is.
    CustomSentry::CaptureError(ctx, payload.error());
    return platform::Fail(payload.error());
  }
  // Prints on the printer assigned to the register, in the language of the caller's context.
  return printer.Print(ctx, *payload, reportType, usercontext::GetLocaleCode(ctx), data->CashRegister.PrinterId);
}

platform::Result<void> Reports::PrintEmployeeSchedule(const platform::Context& ctx, const std::string& weekStart) {
  auto span = platform::tracing::StartSpan(ctx, "PrintEmployeeSchedule", kSpanType);
  // The span's context is passed on, not ctx, so the work below is traced under this span, which
  // ends when the method returns.
  return printEmployeeSchedule(span.Ctx(), weekStart, true, DataStructures::EmployeeSchedulePrintout);
}

platform::Result<void> Reports::PrintAllEmployeesSchedule(const platform::Context& ctx, const std::string& weekStart) {
  auto span = platform::tracing::StartSpan(ctx, "PrintAllEmployeesSchedule", kSpanType);
  return printEmployeeSchedule(span.Ctx(), weekStart, false, DataStructures::AllEmployeesSchedulePrintout);
}

}  // namespace Logic
