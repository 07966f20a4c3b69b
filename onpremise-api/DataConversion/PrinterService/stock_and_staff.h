// The printer-service messages of the warehouse stock and the inventory sheet, the employees' working
// time, the week's staff schedules, the day's cash-up, the most-sold products per employee
// and an employee's open tables.
//
// Tables are flat lists of cell texts with a fixed number of cells per row, in input order: money as
// two-decimal texts (half to even), times on the wall clock of the zone the value carries, durations as
// hours (unbounded), minutes and seconds. Deposit amounts stay integers with 6 implied decimals.
//
// Thread safety: pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/deposit_specification.h"
#include "onpremise-api/DataStructures/report_period.h"
#include "onpremise-api/DataStructures/report_stock.h"
#include "onpremise-api/DataStructures/report_turnovers.h"
#include "onpremise-api/DataStructures/working_time.h"

namespace TarnoEndpointAPI_gRPC {
class EmployeesSchedules;
class EmployeeScheduleEntry;
}  // namespace TarnoEndpointAPI_gRPC

namespace PrinterService {

// A unit of stock on the printouts: `Factor` base units (grams, millilitres, millimetres, millionths of
// a euro, hundredths of a piece) make one `Type`, printed as `Format`.
struct StockType {
  std::string Type;
  std::string Format;
  std::int64_t Factor = 0;
  friend bool operator==(const StockType&, const StockType&) = default;
};

// The twelve units in their fixed order: g, dag, kg, mL, dL, L, mm, cm, dm, m, EUR and Kos (printed
// "kos"); a fresh list on every call.
std::vector<StockType> GetStockTypes();

// `stock` (base units) in the first unit whose Type is `convertUnit` exactly, with as many decimals as
// the factor has powers of ten, and the unit's printed form; "0" and "/" for a unit not in the list.
std::pair<std::string, std::string> convertFromDefaultToUnit(std::int64_t stock, const std::string& convertUnit);

// Per group a "stock_array" entry, rows of 4 cells: product code, name, stock, unit.
PrintService::Stock ConvertStock(const platform::List<DataStructures::StockGroup>& groups,
                                 const std::string& employeeName, bool current);
// Rows of 3 cells: name, 48 underscores for the counted amount, unit.
PrintService::Stock ConvertInventorySheet(const platform::List<DataStructures::StockGroup>& groups,
                                          const std::string& employeeName);

// Per employee the totals and a row of 6 cells for each day with events: date, work, lunch, first event,
// last event (empty with a single event), total. `endTime` is not printed.
PrintService::EmployeeTime ConvertEmployeeTime(const platform::List<DataStructures::EmployeeTimePerDay>& employees,
                                               const std::string& employeeName,
                                               const DataStructures::TimePeriod& timePeriod,
                                               const platform::Time& endTime);

// The cloud's week copied field by field; without a week (null) only the author, its id and the flag.
PrintService::EmployeeScheduleReport ConvertEmployeeScheduleReport(
    const TarnoEndpointAPI_gRPC::EmployeesSchedules* schedules, const std::string& authorId,
    const std::string& author, bool onlyCurrentEmployee);
PrintService::EmployeeScheduleEntry convertScheduleEntry(const TarnoEndpointAPI_gRPC::EmployeeScheduleEntry& entry);

// Nil payment-type ids are left out of the configuration; each final amount carries its difference
// (counted minus expected).
PrintService::DepositSpecification ConvertDepositSpecification(const DataStructures::DepositSpecification& deposit,
                                                               const DataStructures::DepositSpecificationConfig& config,
                                                               const std::string& employeeName);

// "employee_name" and "author" both the given name; per employee its products (code, name, whole
// pieces, total).
PrintService::MostSoldProductByEmployee ConvertMostSoldProductByEmployee(
    const platform::List<DataStructures::MostSoldProductByEmployee>& employees, const std::string& employeeName,
    const DataStructures::TimePeriod& timePeriod);

// Rows of 5 cells: table, open bills, opening date and time, employee, total.
PrintService::OpenTablesEmployeePrintout ConvertOpenTablesEmployeePrintout(
    const platform::List<DataStructures::OpenTablePrintout>& tables, const std::string& employee,
    const std::string& author);

}  // namespace PrinterService
