// The printer-service messages of the turnover reports: tax rates of the cash register, categories, end
// of day, payment types (by group and all together) and returnable packaging by payment type.
//
// Each table is one flat list of cell texts, row after row, with a fixed number of cells per row and no
// headings: money as two-decimal texts (half to even), quantities of pieces as plain decimals, rate
// labels as the scans wrote them. The author text goes unchanged into "author". Rows keep their input
// order, except the categories and their products, which come out in Slovenian alphabetical order.
//
// Thread safety: pure functions; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "onpremise-api/DataStructures/report_period.h"
#include "onpremise-api/DataStructures/report_turnovers.h"
#include "onpremise-api/DataStructures/returnable_packaging.h"

namespace PrinterService {

// Rows of 4 cells (rate, net, tax, total), or 6 with consumption tax (rate, consumption rate, net, tax,
// consumption — 0.00 for the rate "/" — total).
PrintService::CashRegisterTurnover ConvertCashRegisterTurnover(
    const platform::List<DataStructures::CashRegisterTurnover>& rows, const std::string& employeeName,
    bool printOnlyForThisCashRegister, const DataStructures::TimePeriod& timePeriod, bool hasConsumptionTax);

// One "categories" entry per category, rows of 3 cells (product, pieces, total).
PrintService::CategoriesTurnover ConvertCategoriesTurnover(platform::List<DataStructures::CategoriesTurnover> categories,
                                                           const std::string& employeeName,
                                                           const DataStructures::TimePeriod& timePeriod);
// Stable sorts by name with the Slovenian collator (c, č, d).
void sortCategories(platform::List<DataStructures::CategoriesTurnover>& categories);
void sortProducts(platform::List<DataStructures::CategoriesProducts>& products);

// The sections in their input order; "print_only_cash_register" is always false and the copy number is
// the one given.
PrintService::EndOfDayTurnover ConvertEndOfDayTurnover(const DataStructures::EndOfDayTurnover& turnover,
                                                       const std::string& employeeName, std::int64_t copyNumber,
                                                       const DataStructures::TimePeriod& timePeriod,
                                                       bool hasConsumptionTax);

// One named object per group, rows of 2 cells (payment type, total), "type" "BLAGAJNA: ".
PrintService::PaymentTypesTurnover ConvertPaymentTypeTurnover(
    const platform::List<DataStructures::PaymentTypesGroupTurnoverPrintout2>& groups, const std::string& employeeName,
    bool printOnlyThisCashRegister, const DataStructures::TimePeriod& timePeriod, const std::string& reportTitleKey);
// One unnamed object holding every group's rows, group after group, none merged.
PrintService::PaymentTypesTurnover ConvertPaymentTypeTurnoverTogether(
    const platform::List<DataStructures::PaymentTypesGroupTurnoverPrintout2>& groups,
    const DataStructures::TimePeriod& timePeriod, const std::string& author);

// "payment_types" rows of 2 cells (name, price); per entry its packaging rows of 3 cells (name, issued
// quantity as a money text, issued total).
PrintService::ReturnablePackagingTurnover ConvertReturnablePackagingTurnover(
    const platform::List<DataStructures::ReturnablePackagingTurnover>& turnover, const std::string& author,
    bool printOnlyForThisCashRegister);

}  // namespace PrinterService
