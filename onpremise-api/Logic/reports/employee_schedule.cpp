// The staff schedules of a week, fetched from the cloud when asked (they are not kept in the store), and
// their printouts: the calling employee's own week or everybody's.
#include <memory>
#include <utility>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/pkg/CustomSentry/custom_sentry.h"
#include "onpremise-api/pkg/usercontext/usercontext.h"

namespace Logic {

platform::Result<Reports::EmployeeScheduleData> Reports::getEmployeeScheduleData(const platform::Context& ctx,
                                                                                 const std::string& weekStart,
                                                                                 bool onlyCurrentEmployee) {
  auto config = db->GetDatabaseConfig(ctx);
  if (!config) {
    CustomSentry::CaptureError(ctx, config.error());
    return platform::Fail(config.error());
  }
  const std::string& database = config->CurrentlyUsedDatabase;
  EmployeeScheduleData data;
  auto employee = db->GetEmployeeById(ctx, database, usercontext::GetUserId(ctx));
  if (!employee) return platform::Fail(employee.error());
  data.Employee = std::move(*employee);
  auto cashRegister = db->GetCashRegister(ctx, database);
  if (!cashRegister) return platform::Fail(cashRegister.error());
  data.CashRegister = std::move(*cashRegister);
  auto week = grpc->GetEmployeesSchedules(ctx, weekStart, onlyCurrentEmployee, data.Employee.Id.Hex());
  if (!week) return platform::Fail(week.error());
  data.Schedules = std::make_shared<const TarnoEndpointAPI_gRPC::EmployeesSchedules>(std::move(*week));
  return data;
}

}  // namespace Logic
