// ConvertBillDetails: the printer-service message of one open bill's history — its header, every line
// with who added it and when, the lines deleted from it with who deleted them, and its ingredient totals.
// The same message goes out for the full details and for the header-and-ingredients printout; the report
// type alone picks the layout.
//
// Amounts and quantities stay integers (money with 6 implied decimals, quantities with 2); times become
// Unix seconds. A line's adder is looked up in `employeesMap` by the employee id written as 24 lower-case
// hexadecimal digits; an id the map lacks gives an empty name.
//
// Thread safety: a pure function; safe from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/report_stock.h"

namespace PrinterService {

PrintService::BillDetails ConvertBillDetails(const DataStructures::OrderBill& bill,
                                             const platform::List<DataStructures::DeletedProduct>& deletedProducts,
                                             const std::string& businessUnitName, const std::string& tableName,
                                             std::int64_t tableOpenedAt, const std::string& createdByEmployeeName,
                                             const std::string& author,
                                             const std::map<std::string, std::string>& employeesMap,
                                             const platform::List<DataStructures::BillDetailsIngredient>& ingredients);

}  // namespace PrinterService
