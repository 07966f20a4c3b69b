// ReportsCloud: what the reports read from the cloud because the store does not keep it: the staff
// schedules of a week and the stock of the business unit's warehouse.
//
// One call each, nothing stored here. A failed call is returned with its gRPC status (code 14 when the
// cloud can't be reached) and reported by the link unless said otherwise.
//
// Absent form (AbsentReportsCloud): every call answers "cloud link: <operation>: not available".
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/report.h"

// The cloud message of the schedules. Only declared here: the generated schema header is very large, and
// the units that read this message include it themselves.
namespace TarnoEndpointAPI_gRPC {
class EmployeesSchedules;
}  // namespace TarnoEndpointAPI_gRPC

namespace Seams {

class ReportsCloud {
 public:
  virtual ~ReportsCloud() = default;

  // The staff schedules of the week that holds `weekStart`, as the cloud's message; with the flag only
  // those of `requestingEmployeeId` (24 hex digits). While the link is not connected: ErrNoConnection at
  // once, nothing asked, nothing reported.
  virtual platform::Result<TarnoEndpointAPI_gRPC::EmployeesSchedules> GetEmployeesSchedules(
      const platform::Context& ctx, const std::string& weekStart, bool onlyCurrentEmployee,
      const std::string& requestingEmployeeId) = 0;
  // The stock of the business unit's warehouse by group, as booked and in real time.
  virtual platform::Result<platform::List<DataStructures::StockGroup>> GetWarehouseStockGrpc(
      const platform::Context& ctx) = 0;
  virtual platform::Result<platform::List<DataStructures::StockGroup>> GetWarehouseStockCurrentGrpc(
      const platform::Context& ctx) = 0;
};

class AbsentReportsCloud : public virtual ReportsCloud {
 public:
  platform::Result<TarnoEndpointAPI_gRPC::EmployeesSchedules> GetEmployeesSchedules(
      const platform::Context& ctx, const std::string& weekStart, bool onlyCurrentEmployee,
      const std::string& requestingEmployeeId) override;
  platform::Result<platform::List<DataStructures::StockGroup>> GetWarehouseStockGrpc(
      const platform::Context& ctx) override;
  platform::Result<platform::List<DataStructures::StockGroup>> GetWarehouseStockCurrentGrpc(
      const platform::Context& ctx) override;
};

}  // namespace Seams
