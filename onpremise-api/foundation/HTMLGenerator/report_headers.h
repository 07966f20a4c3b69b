// The three header records of the previews: each field is one finished line (label included), written
// right-aligned by the writer's header operations (writer.h). They are built by the business logic in the
// request's language and never stored or sent elsewhere.
//
// Thread safety: plain values.
#pragma once

#include <string>

namespace HTMLGenerator {

// The header of every preview of a period.
struct ReportHeader {
  std::string BusinessUnit;  // branch office line
  std::string CashRegister;  // cash-register line, or empty
  std::string TimeFrame;     // period line
  std::string ClientName;    // the client's name, without label
  std::string Employee;      // generated-by line

  friend bool operator==(const ReportHeader&, const ReportHeader&) = default;
};

// The header of the stock and inventory-sheet previews.
struct StockReportHeader {
  std::string WarehouseName;  // branch office line
  std::string EndTime;        // date line
  std::string ClientName;
  std::string Employee;

  friend bool operator==(const StockReportHeader&, const StockReportHeader&) = default;
};

// The header of the employees' time preview.
struct EmployeesTime {
  std::string ClientName;
  std::string TimeFrame;
  std::string Employee;

  friend bool operator==(const EmployeesTime&, const EmployeesTime&) = default;
};

}  // namespace HTMLGenerator
