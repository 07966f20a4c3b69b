// The printer-service messages of the bill lists (reversals, order and invoice notes, discounts, tips),
// the tip totals by employee and by cash register, the tip withdrawal slip and the card terminal's
// reconciliation.
//
// Rows keep their input order (the statistics sort them) and are flat lists of cell texts with a fixed
// number of cells per row: money as two-decimal texts (half to even), times on the wall clock of the
// zone the value carries. Titles come translated from the caller.
//
// Thread safety: pure functions; safe from any thread.
#pragma once

#include <string>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "onpremise-api/DataStructures/report_period.h"
#include "onpremise-api/DataStructures/report_turnovers.h"
#include "onpremise-api/DataStructures/terminal_responses.h"

namespace PrinterService {

// Rows of 4 cells: bill identifier, employee, hours:minutes:seconds, total.
PrintService::ReversalBillsTurnover ConvertReversalBillsTurnover(
    const platform::List<DataStructures::ReversalBillsTurnover>& rows, const std::string& employeeName,
    const DataStructures::TimePeriod& timePeriod);
// Rows of 5 cells: bill identifier, employee, date and time, total, note; `title` unchanged.
PrintService::IssuedBillsWithNotes ConvertIssuedBillsWithNotes(
    const platform::List<DataStructures::IssuedBillsWithNotes>& rows, const std::string& employeeName,
    const DataStructures::TimePeriod& timePeriod, const std::string& title);
// Rows of 3 cells: bill identifier, employee, discount.
PrintService::BillsWithDiscounts ConverBillsWithDiscounts(const platform::List<DataStructures::BillsWithDiscounts>& rows,
                                                          const std::string& employeeName,
                                                          const DataStructures::TimePeriod& timePeriod);
// Rows of 4 cells: bill identifier, employee, date and time, tip.
PrintService::BillsWithTips ConverBillsWithTips(const platform::List<DataStructures::BillsWithTips>& rows,
                                                const std::string& employeeName,
                                                const DataStructures::TimePeriod& timePeriod);

// One entry per group, named by the employee or the cash register, rows of 2 cells (payment type, amount).
PrintService::TipsPerPaymentTypesByCashRegisterTurnover ConvertTipsAmountTurnover(
    const platform::List<DataStructures::TipPrintouts>& groups, const DataStructures::TimePeriod& timePeriod,
    bool printOnlyForThisCashRegister, const std::string& title, const std::string& author);
PrintService::TipsPerPaymentTypesByCashRegisterTurnover ConvertTipsAmountByCashRegisterTurnover(
    const platform::List<DataStructures::TipCashRegisterPrintouts>& groups,
    const DataStructures::TimePeriod& timePeriod, bool printOnlyForThisCashRegister, const std::string& title,
    const std::string& author);

// One line per payment type ("name: amount", summed over every group, in no fixed order), the sum of all
// tips, and the group names in order unless `printOnlyThisCashRegister`.
PrintService::TipWithdrawalSlip ConvertTipWithdrawalSlip(const platform::List<DataStructures::TipPrintouts>& groups,
                                                         const std::string& author, bool printOnlyThisCashRegister);

// Rows of 3 cells per payment total of every transaction total: type, amount ("%.2f"), count.
PrintService::Reconciliation ConvertReconciliation(const DataStructures::ReconciliationPOIResponse& reconciliation,
                                                   const std::string& reconciliationType);

}  // namespace PrinterService
