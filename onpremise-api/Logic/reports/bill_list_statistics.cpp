// The bill-list statistics (reversals, notes, discounts, tips) and the tip totals, with their orders, and
// the order of warehouse stock lists.
#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "onpremise-api/DB/report_scans.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/Logic/reports/statistic_frame.h"
#include "onpremise-api/foundation/Localization/collation.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using platform::Fail;
using platform::Result;
using platform::Time;

// Rows by bill number; a number that does not read goes after every readable one, and such rows keep
// their order among themselves (so the order is a strict weak one, as a stable sort needs).
template <class Rows>
void sortByBillNumber(Rows& rows, bool descending) {
  // The direction is consulted only when both numbers can be read, so unreadable rows come last in
  // both orders. For A-10, A-x, A-2 the ascending result is A-2, A-10, A-x and the descending one
  // A-10, A-2, A-x. Testing a first also makes two unreadable rows compare as equal.
  std::stable_sort(rows.begin(), rows.end(), [descending](const auto& a, const auto& b) {
    const auto keyA = Reports::billNumberOf(a.BillIdentifier);
    if (!keyA) return false;
    const auto keyB = Reports::billNumberOf(b.BillIdentifier);
    if (!keyB) return true;
    // Only the number counts, not the text before the dash. A-7 and B-7 tie and keep the order in
    // which the scan returned them. The comparison must stay strict: with >= or <= equal rows
    // would each precede the other, which std::stable_sort does not allow.
    return descending ? *keyA > *keyB : *keyA < *keyB;
  });
}

// Groups by their name in byte order, then each group's tips by amount and, at equal amounts, by the
// payment type's name in Slovenian order.
template <class Groups, class Name>
void sortTips(Groups& groups, Name name) {
  // Groups with the same name are not merged; they stay next to each other in their scan order.
  std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) { return name(a) < name(b); });
  for (auto& group : groups) {
    std::stable_sort(group.PaymentTypes.begin(), group.PaymentTypes.end(),
                     [](const DataStructures::TipObject& a, const DataStructures::TipObject& b) {
                       // Smaller amounts come first. Tips of 5, 3 and 3 end up as 3, 3, 5, and the
                       // name decides only between the two threes.
                       if (a.Amount != b.Amount) return a.Amount < b.Amount;
                       return Localization::CompareSlovenian(a.PaymentType, b.PaymentType) < 0;
                     });
  }
}

}  // namespace

// Reads the number after the last dash, or the whole text if there is no dash: P1-K2-1024 gives
// 1024 and 57 gives 57. The last dash is always taken as a separator, so the result is never
// negative; -5 reads as 5. It returns nullopt where no number can be read, which sortByBillNumber
// relies on to place such rows.
std::optional<std::int64_t> Reports::billNumberOf(const std::string& billIdentifier) {
  const auto dash = billIdentifier.rfind('-');
  // Both branches are views into billIdentifier, so nothing is copied, and the view is valid only
  // as long as the parameter is.
  const std::string_view digits =
      dash == std::string::npos ? std::string_view(billIdentifier) : std::string_view(billIdentifier).substr(dash + 1);
  std::int64_t number = 0;
  const char* last = digits.data() + digits.size();
  // from_chars skips no leading spaces and accepts no plus sign. It stops without an error at the
  // first character that is not a digit.
  const auto [end, failure] = std::from_chars(digits.data(), last, number);
  // Comparing end with last rejects partly numeric text: 12a parses as 12 but stops before the a.
  // An empty tail, as in A-, and a number too large for 64 bits also give nullopt.
  if (digits.empty() || failure != std::errc() || end != last) return std::nullopt;
  return number;
}

void Reports::sortReversalBill(platform::List<DataStructures::ReversalBillsTurnover>& rows) {
  sortByBillNumber(rows, false);
}
// The one bill list sorted downwards, highest number first. Both note statistics use it, so a
// change here reorders both.
void Reports::sortIssuedBill(platform::List<DataStructures::IssuedBillsWithNotes>& rows) {
  sortByBillNumber(rows, true);
}
void Reports::sortBillsWithDiscount(platform::List<DataStructures::BillsWithDiscounts>& rows) {
  sortByBillNumber(rows, false);
}
void Reports::sortBillsTips(platform::List<DataStructures::BillsWithTips>& rows) { sortByBillNumber(rows, false); }

// The lambda spells out a reference as its return type; without that it would return a copy of the
// name at each comparison.
void Reports::sortTipAmountTurnover(platform::List<DataStructures::TipPrintouts>& groups) {
  sortTips(groups, [](const DataStructures::TipPrintouts& g) -> const std::string& { return g.EmployeeName; });
}
void Reports::sortTipAmountByCashRegistersTurnover(platform::List<DataStructures::TipCashRegisterPrintouts>& groups) {
  sortTips(groups, [](const DataStructures::TipCashRegisterPrintouts& g) -> const std::string& {
    return g.CashRegister;
  });
}

// Names are compared with plain <, not with the Slovenian collation sortTips uses for payment
// types. Groups are ordered first, then the items inside each group; items never move between
// groups.
void Reports::sortStock(platform::List<DataStructures::StockGroup>& groups) {
  std::stable_sort(groups.begin(), groups.end(),
                   [](const DataStructures::StockGroup& a, const DataStructures::StockGroup& b) {
                     return a.Name < b.Name;
                   });
  for (auto& group : groups) {
    std::stable_sort(group.Items.begin(), group.Items.end(),
                     [](const DataStructures::StockItems& a, const DataStructures::StockItems& b) {
                       return a.Name < b.Name;
                     });
  }
}

// The common path of the bill lists: permission, scan, sort, all inside runStatistic. Row is
// deduced from the sort function, so a caller passes only a ReportScans member pointer and a
// matching sorter. The sorter is a plain function pointer, which is why the sort methods have to
// be static.
template <class Row, class Scan>
Result<platform::List<Row>> Reports::billListStatistic(const platform::Context& ctx, std::string_view operation,
                                                       const Time& startTime, const Time& endTime, Scan scan,
                                                       void (*sort)(platform::List<Row>&)) {
  return runStatistic(ctx, operation, startTime, endTime, [&](const StatisticInputs& in) -> Result<platform::List<Row>> {
    // The check yields an employee id, not a yes or no, and the scan takes that id as an argument.
    // It runs first, so a failure returns before the scan reads anything.
    auto employee = permissions.canViewAllBills(in.Ctx);
    if (!employee) return Fail(employee.error());
    // The scan uses the bounds and context from in, which runStatistic supplies, not the outer
    // startTime, endTime and ctx.
    auto rows = (reportScans.*scan)(in.Ctx, *employee, in.Start, in.End);
    if (!rows) return Fail(rows.error());
    sort(*rows);
    return std::move(*rows);
  });
}

Result<platform::List<DataStructures::ReversalBillsTurnover>> Reports::GetReversalBillsTurnoverStatistic(
    const platform::Context& ctx, const Time& startTime, const Time& endTime) {
  return billListStatistic(ctx, "GetReversalBillsTurnoverStatistic", startTime, endTime,
                           &DB::ReportScans::GetReversalBillsTurnover, sortReversalBill);
}

Result<platform::List<DataStructures::IssuedBillsWithNotes>> Reports::getIssuedBillsWithNotesStatistic(
    const platform::Context& ctx, const Time& startTime, const Time& endTime) {
  return billListStatistic(ctx, "getIssuedBillsWithNotesStatistic", startTime, endTime,
                           &DB::ReportScans::GetIssuedBillsWithNotes, sortIssuedBill);
}

// Differs from getIssuedBillsWithNotesStatistic only in its operation name and scan; the sorter
// and row type are shared.
Result<platform::List<DataStructures::IssuedBillsWithNotes>> Reports::getIssuedBillsWithInvoiceNotesStatistic(
    const platform::Context& ctx, const Time& startTime, const Time& endTime) {
  return billListStatistic(ctx, "getIssuedBillsWithInvoiceNotesStatistic", startTime, endTime,
                           &DB::ReportScans::GetIssuedBillsWithInvoiceNotes, sortIssuedBill);
}

Result<platform::List<DataStructures::BillsWithDiscounts>> Reports::GetBillsWithDiscountsStatistic(
    const platform::Context& ctx, const Time& startTime, const Time& endTime) {
  return billListStatistic(ctx, "GetBillsWithDiscountsStatistic", startTime, endTime,
                           &DB::ReportScans::GetBillsWithDiscounts, sortBillsWithDiscount);
}

Result<platform::List<DataStructures::BillsWithTips>> Reports::GetBillsWithTipsStatistic(const platform::Context& ctx,
                                                                                         const Time& startTime,
                                                                                         const Time& endTime) {
  return billListStatistic(ctx, "GetBillsWithTipsStatistic", startTime, endTime, &DB::ReportScans::GetBillsWithTips,
                           sortBillsTips);
}

// The tip counterpart of billListStatistic, with a register filter and a choice of whose tips to
// read. Its scans take the arguments in another order: the period comes first, then the employee
// and the register, whereas the bill-list scans take the employee before the period. A scan of one
// kind therefore cannot be passed to the other template.
template <class Group, class Scan>
Result<platform::List<Group>> Reports::tipStatistic(const platform::Context& ctx, std::string_view operation,
                                                    bool printOnlyForThisCashRegister, bool printAllEmployees,
                                                    const Time& startTime, const Time& endTime, Scan scan,
                                                    void (*sort)(platform::List<Group>&)) {
  return runStatistic(ctx, operation, startTime, endTime, [&](const StatisticInputs& in) -> Result<platform::List<Group>> {
    // The scan receives this register's id when the flag is set and an empty string otherwise.
    const std::string registerFilter = printOnlyForThisCashRegister ? in.CashRegister.CashRegisterId : std::string();
    // Only the caller's own tips unless all employees are asked for, whatever the rights.
    auto employee = printAllEmployees ? permissions.canViewAllBills(in.Ctx) : Result<platform::ObjectId>(usercontext::GetUserId(in.Ctx));
    // The caller's own id is wrapped in a Result so that both branches have one type and this
    // single check covers them.
    if (!employee) return Fail(employee.error());
    auto groups = (reportScans.*scan)(in.Ctx, in.Start, in.End, *employee, registerFilter);
    if (!groups) return Fail(groups.error());
    sort(*groups);
    return std::move(*groups);
  });
}

// Serves several printouts: GetTipAmountByEmployeeTurnover passes true for all employees, GetMyTip
// passes false, and GetTipWithdrawal passes on its caller's choice. Groups come back by employee
// name.
Result<platform::List<DataStructures::TipPrintouts>> Reports::GetTipAmountByEmployeesTurnoverStatistic(
    const platform::Context& ctx, bool printOnlyForThisCashRegister, bool printAllEmployees, const Time& startTime,
    const Time& endTime) {
  return tipStatistic(ctx, "GetTipAmountByEmployeesTurnoverStatistic", printOnlyForThisCashRegister, printAllEmployees,
                      startTime, endTime, &DB::ReportScans::GetTipAmountTurnover, sortTipAmountTurnover);
}

// The same path with groups per cash register, ordered by the CashRegister text in place of the
// employee name.
Result<platform::List<DataStructures::TipCashRegisterPrintouts>> Reports::GetTipAmountByCashRegistersTurnoverStatistic(
    const platform::Context& ctx, bool printOnlyForThisCashRegister, bool printAllEmployees, const Time& startTime,
    const Time& endTime) {
  return tipStatistic(ctx, "GetTipAmountByCashRegistersTurnoverStatistic", printOnlyForThisCashRegister,
                      printAllEmployees, startTime, endTime, &DB::ReportScans::GetTipAmountByCashRegistersTurnover,
                      sortTipAmountByCashRegistersTurnover);
}

}  // namespace Logic
