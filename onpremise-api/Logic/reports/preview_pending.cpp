// Previews whose statistics are not built yet: each answers "report statistics: <statistic>: not
// available" under its span until its statistic lands.
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/Logic/reports/reports.h"

namespace Logic {
namespace {

Reports::Preview pending(const platform::Context& ctx, std::string_view operation, std::string_view statistic) {
  auto span = platform::tracing::StartSpan(ctx, operation, Core::kSpanType);
  return platform::Fail(Seams::NotAvailable("report statistics", statistic));
}

}  // namespace

Reports::Preview Reports::GetEndOfDayPreview(const platform::Context& ctx, const std::string&, const std::string&) {
  return pending(ctx, "GetEndOfDayPreview", "GetEndOfDayTurnoverStatistic");
}
Reports::Preview Reports::GetPaymentTypesEmployeeTurnoverPreview(const platform::Context& ctx, bool, const std::string&, const std::string&) {
  return pending(ctx, "GetPaymentTypesEmployeeTurnoverPreview", "GetPaymentTypesEmployeeTurnoverStatistic");
}
Reports::Preview Reports::GetCategoriesTurnoverPreview(const platform::Context& ctx, const std::string&, const std::string&) {
  return pending(ctx, "GetCategoriesTurnoverPreview", "GetCategoriesTurnoverStatistic");
}
Reports::Preview Reports::GetPaymentTypesTurnoverPreview(const platform::Context& ctx, bool, const std::string&, const std::string&) {
  return pending(ctx, "GetPaymentTypesTurnoverPreview", "GetPaymentTypesTurnoverStatistic");
}
Reports::Preview Reports::GetCashRegisterTurnoverPreview(const platform::Context& ctx, bool, const std::string&, const std::string&) {
  return pending(ctx, "GetCashRegisterTurnoverPreview", "GetCashRegisterTurnoverStatistic");
}
Reports::Preview Reports::GetPaymentTypesTogetherPreview(const platform::Context& ctx, const std::string&, const std::string&) {
  return pending(ctx, "GetPaymentTypesTogetherPreview", "GetPaymentTypesTogetherStatistic");
}
Reports::Preview Reports::GetTipAmountByEmployeePreview(const platform::Context& ctx, bool, const std::string&, const std::string&) {
  return pending(ctx, "GetTipAmountByEmployeePreview", "GetTipAmountByEmployeesTurnoverStatistic");
}
Reports::Preview Reports::GetTipsTurnoverByCashRegistersPreview(const platform::Context& ctx, bool, const std::string&, const std::string&) {
  return pending(ctx, "GetTipsTurnoverByCashRegistersPreview", "GetTipAmountByCashRegistersTurnoverStatistic");
}
Reports::Preview Reports::GetMyTipPreview(const platform::Context& ctx, bool, const std::string&, const std::string&) {
  return pending(ctx, "GetMyTipPreview", "GetTipAmountByEmployeesTurnoverStatistic");
}
Reports::Preview Reports::GetBillsWithTipsPreview(const platform::Context& ctx, const std::string&, const std::string&) {
  return pending(ctx, "GetBillsWithTipsPreview", "GetBillsWithTipsStatistic");
}
Reports::Preview Reports::GetReversalBillsTurnoverPreview(const platform::Context& ctx, const std::string&, const std::string&) {
  return pending(ctx, "GetReversalBillsTurnoverPreview", "GetReversalBillsTurnoverStatistic");
}
Reports::Preview Reports::GetIssuedBillsWithNotesPreview(const platform::Context& ctx, const std::string&, const std::string&) {
  return pending(ctx, "GetIssuedBillsWithNotesPreview", "getIssuedBillsWithNotesStatistic");
}
Reports::Preview Reports::GetIssuedBillsWithInvoiceNotesPreview(const platform::Context& ctx, const std::string&, const std::string&) {
  return pending(ctx, "GetIssuedBillsWithInvoiceNotesPreview", "getIssuedBillsWithInvoiceNotesStatistic");
}
Reports::Preview Reports::GetBillsWithDiscountsPreview(const platform::Context& ctx, const std::string&, const std::string&) {
  return pending(ctx, "GetBillsWithDiscountsPreview", "GetBillsWithDiscountsStatistic");
}
Reports::Preview Reports::GetMostSoldProductByEmployeePreview(const platform::Context& ctx, const std::string&,
                                                              const std::string&) {
  return pending(ctx, "GetMostSoldProductByEmployeePreview", "GetMostSoldProductsByEmployee");
}

Reports::Preview Reports::GetStockPreview(const platform::Context& ctx, std::int64_t) {
  return pending(ctx, "GetStockPreview", "sortStock");
}

Reports::Preview Reports::GetInventorySheetPreview(const platform::Context& ctx) {
  return pending(ctx, "GetInventorySheetPreview", "sortStock");
}

Reports::Preview Reports::GetReconciliationPreview(const platform::Context& ctx, const std::string&) {
  return pending(ctx, "GetReconciliationPreview", "AcquirerReconciliation");
}

Reports::Preview Reports::GetOpenTablesPrintoutPreview(const platform::Context& ctx, const platform::ObjectId&) {
  return pending(ctx, "GetOpenTablesPrintoutPreview", "convertFromOpenTableToOpenTablePrintout");
}

Reports::Preview Reports::GetEmployeeSchedulePreview(const platform::Context& ctx, const std::string&) {
  return pending(ctx, "GetEmployeeSchedulePreview", "getEmployeeScheduleData");
}

Reports::Preview Reports::GetAllEmployeesSchedulePreview(const platform::Context& ctx, const std::string&) {
  return pending(ctx, "GetAllEmployeesSchedulePreview", "getEmployeeScheduleData");
}

}  // namespace Logic
