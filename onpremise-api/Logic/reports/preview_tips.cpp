// The tip previews: tips per employee, per cash register and the caller's own, by payment type, and the
// list of bills with a tip.
#include <vector>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "onpremise-api/Logic/core/report_columns.h"
#include "onpremise-api/Logic/reports/preview_format.h"
#include "onpremise-api/Logic/reports/reports.h"

namespace Logic {
namespace {

using HTMLGenerator::Header;
using HTMLGenerator::Html;
using NumberRounding::Round;

// The body of the three grouped tip previews: the extra breaks after the title, then either the empty
// report's heading and table, or per group its heading, the table heading and its table.
template <class Group, class GroupHeading>
void writeTipGroups(HTMLGenerator::Writer& w, const std::vector<Header>& columns, int breaksAfterTitle,
                    const platform::List<Group>& groups, const std::string& emptyHeading,
                    const std::string& tableHeading, GroupHeading groupHeading) {
  // The employee previews pass 1 and the cash register preview 2, so the spacing under the title
  // stays the caller's choice.
  w.WriteNL(breaksAfterTitle);
  // The empty report still shows a heading and a table with no cells, so the reader sees the
  // columns. No else is needed, as the loop below does nothing for an empty list.
  if (groups.empty()) {
    w.WriteStringOptionsNL(emptyHeading, HTMLGenerator::MiniTitle);
    w.WriteTable({}, columns, true);
    w.WriteNL(1);
  }
  for (const auto& group : groups) {
    // The group types differ in which field names them, so the caller supplies the heading as a
    // function. PaymentTypes is read directly and must exist on any type used here.
    w.WriteStringOptionsNL(groupHeading(group), HTMLGenerator::Title);
    w.WriteStringOptionsNL(tableHeading, HTMLGenerator::MiniTitle);
    // Started anew per group so tables don't mix. Two cells are pushed per tip, which fits the two
    // columns that both callers hand in.
    std::vector<Html> cells;
    for (const auto& tip : group.PaymentTypes) {
      cells.emplace_back(tip.PaymentType);
      cells.emplace_back(Round(tip.Amount));
    }
    w.WriteTable(cells, columns, true);
    w.WriteNL(1);
  }
}

// Passed to writeTipGroups as the group heading: the bare name, without the label that the cash
// register preview puts in front.
std::string employeeName(const DataStructures::TipPrintouts& group) { return group.EmployeeName; }

}  // namespace

// The shared body of GetTipAmountByEmployeePreview and GetMyTipPreview. printAllEmployees decides
// three things together: what the statistic is asked for, the title, and the heading over each
// table. The operation name is a view, which holds because both callers pass string literals.
Reports::Preview Reports::tipsByEmployeePreview(const platform::Context& ctx, std::string_view operation,
                                                bool printOnlyForThisCashRegister, bool printAllEmployees,
                                                const std::string& dateStart, const std::string& dateEnd) {
  return runPreviewFrame(ctx, {operation, true, {{dateStart, dateEnd}}}, [&](const PreviewInputs& in) -> Preview {
    auto groups = GetTipAmountByEmployeesTurnoverStatistic(in.Ctx, printOnlyForThisCashRegister, printAllEmployees,
                                                           in.Start, in.End);
    if (!groups) return platform::Fail(groups.error());
    // One set of columns serves each table of the page; the payment type column also carries the
    // total's footer label.
    const std::vector<Header> columns{preview::column(label(in, "general.payment_type"), totalFooter(in)),
                                      reportColumns.GetAmountHeader(in.Ctx)};
    auto w = openPeriodPreview(in, printOnlyForThisCashRegister,
                               printAllEmployees ? "general.employee_tip" : "general.my_tip");
    if (!w) return platform::Fail(w.error());
    // Everyone's tips head each table with the employee label, the caller's own with the payment type's.
    const std::string tableHeading =
        HTMLGenerator::UpperCase(label(in, printAllEmployees ? "general.employee" : "general.payment_type"));
    // The heading for an empty report is the payment type label in both modes, so with
    // printAllEmployees it differs from the heading used over filled tables.
    writeTipGroups(*w, columns, 1, *groups, HTMLGenerator::UpperCase(label(in, "general.payment_type")),
                   tableHeading, employeeName);
    return w->GenerateHTML();
  });
}

// Fixes printAllEmployees to true, so the page is titled and headed as the tips of employees.
Reports::Preview Reports::GetTipAmountByEmployeePreview(const platform::Context& ctx,
                                                        bool printOnlyForThisCashRegister,
                                                        const std::string& dateStart, const std::string& dateEnd) {
  return tipsByEmployeePreview(ctx, "GetTipAmountByEmployeePreview", printOnlyForThisCashRegister, true, dateStart,
                               dateEnd);
}

// Fixes printAllEmployees to false. No employee id is passed on, so the context is what the
// statistic is given to tell whose tips are meant.
Reports::Preview Reports::GetMyTipPreview(const platform::Context& ctx, bool printOnlyForThisCashRegister,
                                          const std::string& dateStart, const std::string& dateEnd) {
  return tipsByEmployeePreview(ctx, "GetMyTipPreview", printOnlyForThisCashRegister, false, dateStart, dateEnd);
}

// The same layout as the employee tips with cash registers as the groups. It doesn't go through
// tipsByEmployeePreview because the statistic returns another group type, with its own heading.
Reports::Preview Reports::GetTipsTurnoverByCashRegistersPreview(const platform::Context& ctx,
                                                                bool printOnlyForThisCashRegister,
                                                                const std::string& dateStart,
                                                                const std::string& dateEnd) {
  return runPreviewFrame(ctx, {"GetTipsTurnoverByCashRegistersPreview", true, {{dateStart, dateEnd}}},
                         [&](const PreviewInputs& in) -> Preview {
    auto groups = GetTipAmountByCashRegistersTurnoverStatistic(in.Ctx, printOnlyForThisCashRegister, true, in.Start,
                                                               in.End);
    if (!groups) return platform::Fail(groups.error());
    const std::vector<Header> columns{preview::column(label(in, "general.payment_type"), totalFooter(in)),
                                      reportColumns.GetAmountHeader(in.Ctx)};
    auto w = openPeriodPreview(in, printOnlyForThisCashRegister, "general.payment_by_cash_register");
    if (!w) return platform::Fail(w.error());
    // Used twice below, as the empty report's heading and over each filled table, so here both
    // read the same.
    const std::string paymentTypes = HTMLGenerator::UpperCase(label(in, "payment_types_turnover.payment_types"));
    const std::string registerLabel = HTMLGenerator::UpperCase(label(in, "general.cash_register"));
    // The heading function holds registerLabel by reference. That works because writeTipGroups
    // calls it right away and doesn't keep it. A register named Bar is headed by the upper-case
    // label, a colon and Bar.
    writeTipGroups(*w, columns, 2, *groups, paymentTypes, paymentTypes,
                   [&](const DataStructures::TipCashRegisterPrintouts& group) {
                     return preview::join(registerLabel, ": ", group.CashRegister);
                   });
    return w->GenerateHTML();
  });
}

// Unlike the grouped previews this is one flat table with a row per bill, so it doesn't use
// writeTipGroups.
Reports::Preview Reports::GetBillsWithTipsPreview(const platform::Context& ctx, const std::string& dateStart,
                                                  const std::string& dateEnd) {
  return runPreviewFrame(ctx, {"GetBillsWithTipsPreview", true, {{dateStart, dateEnd}}},
                         [&](const PreviewInputs& in) -> Preview {
    auto bills = GetBillsWithTipsStatistic(in.Ctx, in.Start, in.End);
    if (!bills) return platform::Fail(bills.error());
    // Four columns for the four cells pushed per bill: identifier, employee, time, tip. The order
    // has to stay the same on both sides.
    const std::vector<Header> columns{preview::column(label(in, "general.bill"), totalFooter(in)),
                                      preview::column(label(in, "general.employee")),
                                      preview::column(label(in, "general.timestamp")),
                                      reportColumns.GetHeader(in.Ctx, label(in, "general.tip"), "SUM")};
    auto w = openPeriodPreview(in, true, "invoice.bills_with_tips");
    if (!w) return platform::Fail(w.error());
    std::vector<Html> cells;
    for (const auto& bill : *bills) {
      cells.emplace_back(bill.BillIdentifier);
      cells.emplace_back(bill.Employee);
      // In the zone the bill was stored with.
      cells.emplace_back(preview::dateAndClock(bill.Timestamp, false));
      cells.emplace_back(Round(bill.TipValue));
    }
    // Written even when there are no bills. The table then has its columns but no rows, and no
    // message or placeholder takes their place.
    w->WriteTable(cells, columns, true);
    w->WriteNL(2);
    return w->GenerateHTML();
  });
}

}  // namespace Logic
