/*
 * Translates a local report number to the wire number by using it as an index into a constant
 * table. The compiler checks that the row at each index carries that same local number, which is
 * what allows FromLocal to skip a search and read only the second half of the row. Numbers outside
 * the table are turned away before the access. A new local type needs its row at the position of
 * its number and a larger array size.
 */
#include "onpremise-api/services/PrintRequest/PrintRequestReportType/report_type.h"

#include <array>
#include <utility>

#include "onpremise-api/DataStructures/report_types.h"

namespace PrintRequestReportType {
namespace {

namespace ds = DataStructures;
namespace ps = PrintService;

// Local type to wire type, by name; indexed by the local number once sorted.
constexpr std::array<std::pair<std::int64_t, ps::ReportType>, 40> kTable = {{
    {ds::InvoiceConst, ps::InvoicePrintout},
    {ds::PrintedOrderConst, ps::PrintedOrderPrintout},
    {ds::ProductsByEmployeeConst, ps::ProductsByEmployeePrintout},
    {ds::EmployeeTurnoverConst, ps::EmployeeTurnoverPrintout},
    {ds::ProductsTurnoverConst, ps::ProductsTurnoverPrintout},
    {ds::CategoriesTurnoverConst, ps::CategoriesTurnoverPrintout},
    {ds::CashRegisterTurnoverConst, ps::CashRegisterTurnoverPrintout},
    {ds::PaymentTypesTurnoverConst, ps::PaymentTypesTurnoverPrintout},
    {ds::ReversalBillsTurnoverConst, ps::ReversalBillsTurnoverPrintout},
    {ds::BillsWithDiscountsConst, ps::BillsWithDiscountsPrintout},
    {ds::StockConst, ps::StockPrintout},
    {ds::EndOfDayTurnoverConst, ps::EndOfDayTurnoverPrintout},
    {ds::RawTextConst, ps::RawTextPrintout},
    {ds::OpenCashDrawerConst, ps::OpenCashDrawerPrintout},
    {ds::TestPrintout, ps::TestPrintout},
    {ds::InformativePrintout, ps::InformativeInvoicePrintout},
    {ds::PrintChangedProducts, ps::PrintChangedProducts},
    {ds::InventorySheetPrintout, ps::InventorySheetPrintout},
    {ds::SlipPrintout, ps::SlipPrintout},
    {ds::EmployeeTime, ps::EmployeeTimePrintout},
    {ds::TipsPerPaymentTypesPrintout, ps::TipsPerPaymentTypesPrintout},
    {ds::TipWithdrawalSlipPrintout, ps::TipWithdrawalSlipPrintout},
    {ds::BillsWithTipsConst, ps::BillsWithTipsPrintout},
    {ds::MojeKarteSlipPrintout, ps::MojeKarteSlipPrintout},
    {ds::ReconciliationPrintout, ps::ReconciliationPrintout},
    {ds::ReturnablePackagingPrintout, ps::ReturnablePackagingPrintout},
    {ds::ReturnablePackagingStatePrintout, ps::ReturnablePackagingStatePrintout},
    {ds::ReturnablePackagingTurnoverPrintout, ps::ReturnablePackagingTurnoverPrintout},
    {ds::WoltPrintOrder, ps::WoltPrintOrderPrintout},
    {ds::PrinterBeep, ps::PrinterBeep},
    {ds::MostSoldProductByEmployeePrintout, ps::MostSoldProductByEmployeePrintout},
    {ds::IssuedBillsWithNotesPrintout, ps::IssuedBillsWithNotesPrintout},
    {ds::OpenTables, ps::OpenTablesPrint},
    {ds::OpenTablesEmployee, ps::OpenTablesEmployeePrint},
    {ds::DepositSpecificationPrintout, ps::DepositSpecificationPrintout},
    {ds::BillDetailsPrintout, ps::BillDetailsPrintout},
    {ds::BillDetailsIngredientsPrintout, ps::BillDetailsIngredientsPrintout},
    {ds::EmployeeSchedulePrintout, ps::EmployeeSchedulePrintout},
    {ds::AllEmployeesSchedulePrintout, ps::AllEmployeesSchedulePrintout},
    {ds::OrderNumberSlipPrintout, ps::OrderNumberSlipPrintout},
}};

// The table lists every local type once, in local order, so a local type is its own index.
constexpr bool denseInLocalOrder() {
  // Compares each row's local number with its position. Rows swapped by mistake fail here, and so
  // does a table with fewer rows than its declared 40: the missing ones are filled with zeros, and
  // 0 is not the index of a last row.
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    if (kTable[i].first != static_cast<std::int64_t>(i)) return false;
  }
  return true;
}
// Makes a misplaced row a build error instead of a wrong printout. Only the local half is checked;
// the wire half is held by the list of numbers in report_type_test.cpp.
static_assert(denseInLocalOrder());

}  // namespace

PrintService::ReportType FromLocal(std::int64_t localReportType) {
  // Both bounds are tested on the signed value, before the cast below: as a std::size_t, -1 would
  // become a huge index. The size is cast to signed for the same reason, so that the comparison
  // does not convert a negative number.
  if (localReportType < 0 || localReportType >= static_cast<std::int64_t>(kTable.size())) {
    return ps::InvalidPrintout;
  }
  // For example 17, the inventory sheet, reads row 17 and gives wire number 19, while 18, the
  // slip, gives 18.
  return kTable[static_cast<std::size_t>(localReportType)].second;
}

}  // namespace PrintRequestReportType
