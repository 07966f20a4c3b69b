// The printouts of the bill lists, the tips, the tip withdrawal slip, the most-sold products and the
// employees' working time.
#include <memory>
#include <utility>

#include "onpremise-api/DataConversion/PrinterService/bill_lists.h"
#include "onpremise-api/DataConversion/PrinterService/stock_and_staff.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/Logic/reports/printed_message.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using reports_printing::Built;
using reports_printing::built;
using DataStructures::TimePeriod;
using Inputs = ReportPrintFrame::ReportPrintInputs;

}  // namespace

// The builder passed to printPeriodReport does two steps: fetch the sorted rows, then convert them
// for the printer. It works from in.Start and in.End, the Time values the statistic takes, not
// from the two date strings, which go to printPeriodReport as they came.
platform::Result<void> Reports::GetReversalBillsTurnover(const platform::Context& ctx, const std::string& dateStart,
                                                         const std::string& dateEnd) {
  return printPeriodReport(ctx, {"GetReversalBillsTurnover", DataStructures::ReversalBillsTurnoverConst}, dateStart,
                           dateEnd, [&](const Inputs& in, const TimePeriod& period) -> Built {
                             auto rows = GetReversalBillsTurnoverStatistic(in.Ctx, in.Start, in.End);
                             // The statistic's error goes back as the builder's result. The check
                             // has to come before the conversion, which dereferences rows.
                             if (!rows) return platform::Fail(rows.error());
                             return built(PrinterService::ConvertReversalBillsTurnover(*rows, in.Author, period));
                           });
}

// The rows arrive in ascending bill number from the statistic, so the order of the list is changed
// in sortBillsWithDiscount and not here.
platform::Result<void> Reports::GetBillsWithDiscounts(const platform::Context& ctx, const std::string& dateStart,
                                                      const std::string& dateEnd) {
  return printPeriodReport(ctx, {"GetBillsWithDiscounts", DataStructures::BillsWithDiscountsConst}, dateStart, dateEnd,
                           [&](const Inputs& in, const TimePeriod& period) -> Built {
                             auto rows = GetBillsWithDiscountsStatistic(in.Ctx, in.Start, in.End);
                             if (!rows) return platform::Fail(rows.error());
                             return built(PrinterService::ConverBillsWithDiscounts(*rows, in.Author, period));
                           });
}

// Shares its printout constant, its converter and its row type with
// GetIssuedBillsWithInvoiceNotes. Two things set them apart: the statistic that supplies the rows
// and the text key handed to the converter. A change to the shared converter therefore affects
// both printouts.
platform::Result<void> Reports::GetIssuedBillsWithNotes(const platform::Context& ctx, const std::string& dateStart,
                                                        const std::string& dateEnd) {
  return printPeriodReport(
      ctx,
      {"GetIssuedBillsWithNotes", DataStructures::IssuedBillsWithNotesPrintout, ReportPrintFrame::PrintAuthor::Name,
       false},
      dateStart, dateEnd, [&](const Inputs& in, const TimePeriod& period) -> Built {
        auto rows = getIssuedBillsWithNotesStatistic(in.Ctx, in.Start, in.End);
        if (!rows) return platform::Fail(rows.error());
        // The last argument tells the shared converter which of the two note lists it is building.
        // It has to match the statistic called above, because the row type is the same for both
        // and the compiler would not notice a mix-up.
        return built(
            PrinterService::ConvertIssuedBillsWithNotes(*rows, in.Author, period, "issued_bills_with_order_notes"));
      });
}

// The counterpart of GetIssuedBillsWithNotes for notes on the invoice, with the same frame
// settings. Only the operation name, the statistic and the converter's key differ.
platform::Result<void> Reports::GetIssuedBillsWithInvoiceNotes(const platform::Context& ctx,
                                                               const std::string& dateStart,
                                                               const std::string& dateEnd) {
  return printPeriodReport(
      ctx,
      {"GetIssuedBillsWithInvoiceNotes", DataStructures::IssuedBillsWithNotesPrintout,
       ReportPrintFrame::PrintAuthor::Name, false},
      dateStart, dateEnd, [&](const Inputs& in, const TimePeriod& period) -> Built {
        // This statistic returns the same row type as getIssuedBillsWithNotesStatistic, so
        // swapping the two would still compile and print the wrong notes under this key.
        auto rows = getIssuedBillsWithInvoiceNotesStatistic(in.Ctx, in.Start, in.End);
        if (!rows) return platform::Fail(rows.error());
        return built(PrinterService::ConvertIssuedBillsWithNotes(*rows, in.Author, period, "issued_bills_with_notes"));
      });
}

// Lists tips bill by bill, in ascending bill number. The other tip reports below work from groups
// of tips per payment type instead.
platform::Result<void> Reports::GetBillsWithTips(const platform::Context& ctx, const std::string& dateStart,
                                                 const std::string& dateEnd) {
  return printPeriodReport(ctx, {"GetBillsWithTips", DataStructures::BillsWithTipsConst}, dateStart, dateEnd,
                           [&](const Inputs& in, const TimePeriod& period) -> Built {
                             auto rows = GetBillsWithTipsStatistic(in.Ctx, in.Start, in.End);
                             if (!rows) return platform::Fail(rows.error());
                             return built(PrinterService::ConverBillsWithTips(*rows, in.Author, period));
                           });
}

// Prints tips grouped by cash register. printOnlyForThisCashRegister is used twice: the statistic
// narrows its scan with it, and the converter receives it too, so both must get the same value.
platform::Result<void> Reports::GetTipAmountByCashRegisterTurnover(const platform::Context& ctx,
                                                                   bool printOnlyForThisCashRegister,
                                                                   const std::string& dateStart,
                                                                   const std::string& dateEnd) {
  // The lambda captures the flag by reference, so it may only run while this call is active. It
  // must not be stored for later.
  return printPeriodReport(
      ctx,
      {"GetTipAmountByCashRegisterTurnover", DataStructures::TipsPerPaymentTypesPrintout,
       ReportPrintFrame::PrintAuthor::PrintName},
      dateStart, dateEnd, [&](const Inputs& in, const TimePeriod& period) -> Built {
        // The title is looked up for each print in the locale carried by in.Ctx, so two users with
        // different locales can get different titles for the same report.
        const std::string title = localization.GetLocale(usercontext::GetLocaleCode(in.Ctx), "general.together_tips");
        auto groups =
            GetTipAmountByCashRegistersTurnoverStatistic(in.Ctx, printOnlyForThisCashRegister, true, in.Start, in.End);
        // The literal true above asks for all employees. The statistic then takes its employee
        // filter from the permission check instead of using the caller's own id directly.
        if (!groups) return platform::Fail(groups.error());
        return built(PrinterService::ConvertTipsAmountByCashRegisterTurnover(*groups, period,
                                                                             printOnlyForThisCashRegister, title,
                                                                             in.Author));
      });
}

// Prints tips grouped by employee. It uses the same printout constant, statistic and converter as
// GetMyTip; the title and the all-employees argument make the difference.
platform::Result<void> Reports::GetTipAmountByEmployeeTurnover(const platform::Context& ctx,
                                                               bool printOnlyForThisCashRegister,
                                                               const std::string& dateStart,
                                                               const std::string& dateEnd) {
  return printPeriodReport(
      ctx, {"GetTipAmountByEmployeeTurnover", DataStructures::TipsPerPaymentTypesPrintout, ReportPrintFrame::PrintAuthor::PrintName},
      dateStart, dateEnd, [&](const Inputs& in, const TimePeriod& period) -> Built {
        const std::string title = localization.GetLocale(usercontext::GetLocaleCode(in.Ctx), "general.employee_tip");
        auto groups =
            GetTipAmountByEmployeesTurnoverStatistic(in.Ctx, printOnlyForThisCashRegister, true, in.Start, in.End);
        // As the statistic was called with true for all employees, an error here can come from the
        // permission check as well as from the scan.
        if (!groups) return platform::Fail(groups.error());
        return built(PrinterService::ConvertTipsAmountTurnover(*groups, period, printOnlyForThisCashRegister, title,
                                                               in.Author));
      });
}

// The caller's own tips, built like GetTipAmountByEmployeeTurnover. The literal false passed to
// the statistic makes it filter by the caller's user id, so even someone allowed to view all bills
// sees only their own tips here.
platform::Result<void> Reports::GetMyTip(const platform::Context& ctx, bool printOnlyForThisCashRegister,
                                         const std::string& dateStart, const std::string& dateEnd) {
  return printPeriodReport(
      ctx, {"GetMyTip", DataStructures::TipsPerPaymentTypesPrintout, ReportPrintFrame::PrintAuthor::PrintName}, dateStart, dateEnd,
      [&](const Inputs& in, const TimePeriod& period) -> Built {
        const std::string title = localization.GetLocale(usercontext::GetLocaleCode(in.Ctx), "general.my_tip");
        auto groups =
            GetTipAmountByEmployeesTurnoverStatistic(in.Ctx, printOnlyForThisCashRegister, false, in.Start, in.End);
        if (!groups) return platform::Fail(groups.error());
        return built(PrinterService::ConvertTipsAmountTurnover(*groups, period, printOnlyForThisCashRegister, title,
                                                               in.Author));
      });
}

// printAllEmployees has two effects: it selects whose tips are scanned, and it decides whether the
// employee entries stay on the slip. The period parameter is left unnamed because the slip's
// converter does not take it.
platform::Result<void> Reports::GetTipWithdrawal(const platform::Context& ctx, bool printOnlyForThisCashRegister,
                                                 bool printAllEmployees, const std::string& dateStart,
                                                 const std::string& dateEnd) {
  return printPeriodReport(
      ctx, {"GetTipWithdrawal", DataStructures::TipWithdrawalSlipPrintout, ReportPrintFrame::PrintAuthor::PrintName}, dateStart,
      dateEnd, [&](const Inputs& in, const TimePeriod&) -> Built {
        // With printAllEmployees false the groups hold the caller's tips alone. With true, the
        // permission check supplies the employee filter.
        auto groups = GetTipAmountByEmployeesTurnoverStatistic(in.Ctx, printOnlyForThisCashRegister, printAllEmployees,
                                                               in.Start, in.End);
        if (!groups) return platform::Fail(groups.error());
        auto slip = PrinterService::ConvertTipWithdrawalSlip(*groups, in.Author, printOnlyForThisCashRegister);
        // For a single person's slip the entries are removed after the conversion, not before it.
        // The converter thus still sees the groups, and whatever else it derived from them remains
        // on the slip.
        if (!printAllEmployees) slip.clear_employees();
        // The slip is a local that nothing reads afterwards, so it is moved instead of copied.
        return built(std::move(slip));
      });
}

// The braces give just the operation and the printout, so the remaining frame settings keep their
// defaults. The statistic's name differs from this method's by one letter:
// GetMostSoldProductsByEmployee fetches, GetMostSoldProductByEmployee prints.
platform::Result<void> Reports::GetMostSoldProductByEmployee(const platform::Context& ctx, const std::string& dateStart,
                                                             const std::string& dateEnd) {
  return printPeriodReport(ctx, {"GetMostSoldProductByEmployee", DataStructures::MostSoldProductByEmployeePrintout},
                           dateStart, dateEnd, [&](const Inputs& in, const TimePeriod& period) -> Built {
                             auto groups = GetMostSoldProductsByEmployee(in.Ctx, in.Start, in.End);
                             if (!groups) return platform::Fail(groups.error());
                             return built(PrinterService::ConvertMostSoldProductByEmployee(*groups, in.Author, period));
                           });
}

// Prints working time for the given employeeId, which goes to the query unchanged. This is the one
// report here that sets HistoryRule explicitly; the others leave it at its default.
platform::Result<void> Reports::GetEmployeesTime(const platform::Context& ctx, const std::string& dateStart,
                                                 const std::string& dateEnd, const platform::ObjectId& employeeId) {
  return printPeriodReport(
      ctx,
      {"GetEmployeesTime", DataStructures::EmployeeTime, ReportPrintFrame::PrintAuthor::Name, true, /*HistoryRule=*/false},
      dateStart, dateEnd, [&](const Inputs& in, const TimePeriod& period) -> Built {
        // Unlike the other builders here, this one also passes on the cash register that the frame
        // supplies in its inputs.
        auto employees = GetTimeEventsPerDay(in.Ctx, in.Start, in.End, employeeId, in.CashRegister);
        if (!employees) return platform::Fail(employees.error());
        // The converter gets in.End beside the period, as the exact Time value that also bounded
        // the query.
        return built(PrinterService::ConvertEmployeeTime(*employees, in.Author, period, in.End));
      });
}

}  // namespace Logic
