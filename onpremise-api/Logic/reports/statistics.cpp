// The turnover statistics: end of day, tax rates of the cash register, payment types and categories,
// and the report period they all count.
#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/report_scans.h"
#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/Logic/core/business_day.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/Logic/reports/statistic_frame.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using DataStructures::CashRegisterTurnover;
using DataStructures::CategoriesTurnover;
using DataStructures::PaymentTypesGroupTurnover;
using DataStructures::PaymentTypesGroupTurnoverPrintout2;
using DataStructures::TogetherPayments;
using platform::Fail;
using platform::Result;
using platform::Time;

// Rows with equal keys keep the order they came in, which a plain std::sort would not promise.
// String keys compare byte by byte and without regard to locale, so "Zebra" comes before "apple".
// The key functions for names return references, which saves two string copies per comparison.
template <class Rows, class Key>
void stableSortBy(Rows& rows, Key key) {
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
}

}  // namespace

// Copies the bundle of collaborators into the base, so the methods use them by bare name. The
// collaborators themselves are not copied and must outlive this object.
Reports::Reports(const ReportsUses& uses) : ReportsUses(uses) {}

// runStatistic calls this first, with the name of the catalogue set in use; an error here ends the
// statistic before the period is worked out or a scan runs.
Result<DataStructures::CashRegisterWithBusinessUnit> Reports::cashRegisterIn(const platform::Context& ctx,
                                                                            const std::string& database) {
  return configuration.GetCashRegister(ctx, database);
}

// Without the right to the history the asked times are dropped silently, not refused. With a
// closing time of 05:00 and a clock at 03:00 on 15 June, such a caller gets 14 June 05:00 to 15
// June 05:00, whatever was asked. This right is independent of the one to all bills: an employee
// may have the full period and still see only their own bills.
std::pair<Time, Time> Reports::reportPeriod(const platform::Context& ctx,
                                            const DataStructures::CashRegisterWithBusinessUnit& cashRegister,
                                            const Time& startTime, const Time& endTime) {
  if (permissions.canViewHistory(ctx)) return {startTime, endTime};
  return businessDay.GetStartEndTime(cashRegister);
}

Result<Reports::EndOfDayStatistic> Reports::GetEndOfDayTurnoverStatistic(const platform::Context& ctx,
                                                                         const Time& startTime, const Time& endTime) {
  // The body returns either Fail or a statistic, so its return type has to be spelled out;
  // runStatistic takes its own return type from it. Capturing by reference is fine because the
  // body runs before runStatistic returns.
  return runStatistic(ctx, "GetEndOfDayTurnoverStatistic", startTime, endTime,
                      [&](const StatisticInputs& in) -> Result<EndOfDayStatistic> {
                        // Despite its name this yields an employee filter and not a yes or no: the
                        // empty id for someone who may see every bill, otherwise the acting
                        // employee's own id. Testing the result therefore asks only whether the
                        // lookup worked.
                        auto employee = permissions.canViewAllBills(in.Ctx);
                        if (!employee) return Fail(employee.error());
                        // The text is looked up here, in the locale of the request, and handed to
                        // the scan as an argument.
                        const std::string taxCertified =
                            localization.GetLocale(usercontext::GetLocaleCode(in.Ctx), "general.tax_certified");
                        auto scan = reportScans.GetEndOfDayTurnover(in.Ctx, *employee, in.Start, in.End, "", taxCertified);
                        // This scan carries its error in a member instead of being a Result.
                        // Failure is dereferenced only once Complete() has said no, and a partly
                        // filled turnover is never passed on.
                        if (!scan.Complete()) return Fail(*scan.Failure);
                        // Only Turnover is moved from, so reading the tax flag from the same scan
                        // afterwards is valid.
                        EndOfDayStatistic statistic{std::move(scan.Turnover), scan.HasConsumptionTax};
                        sortEndOfDay(statistic.Turnover);
                        return statistic;
                      });
}

Result<Reports::CashRegisterTurnoverStatistic> Reports::GetCashRegisterTurnoverStatistic(
    const platform::Context& ctx, bool printOnlyForThisCashRegister, const Time& startTime, const Time& endTime) {
  return runStatistic(ctx, "GetCashRegisterTurnoverStatistic", startTime, endTime,
                      [&](const StatisticInputs& in) -> Result<CashRegisterTurnoverStatistic> {
                        // The flag becomes the register's own id or an empty string. For register
                        // "K1" the scan gets "K1" with the flag on and "" with it off, which
                        // stands for every register.
                        const std::string registerFilter =
                            printOnlyForThisCashRegister ? in.CashRegister.CashRegisterId : std::string();
                        auto employee = permissions.canViewAllBills(in.Ctx);
                        if (!employee) return Fail(employee.error());
                        // Start and End come from the frame. Using the startTime and endTime
                        // parameters here would bypass the history rule.
                        auto scan = reportScans.GetCashRegisterTurnover(in.Ctx, *employee, in.Start, in.End, registerFilter);
                        if (!scan) return Fail(scan.error());
                        CashRegisterTurnoverStatistic statistic{std::move(scan->Rows), scan->HasConsumptionTax};
                        sortCashRegisterTurnover(statistic.Rows);
                        return statistic;
                      });
}

// The steps shared by the three payment type statistics, which differ only in the operation name
// and the scan. The callable gets the frame's inputs, the employee filter and the register filter,
// and returns a Result whose value is a list of payment type groups.
template <class Scan>
Result<Reports::PaymentTypesStatistic> Reports::paymentTypesStatistic(const platform::Context& ctx,
                                                                      std::string_view operation,
                                                                      bool printOnlyForThisCashRegister,
                                                                      const Time& startTime, const Time& endTime,
                                                                      Scan scan) {
  return runStatistic(ctx, operation, startTime, endTime, [&](const StatisticInputs& in) -> Result<PaymentTypesStatistic> {
    const std::string registerFilter = printOnlyForThisCashRegister ? in.CashRegister.CashRegisterId : std::string();
    auto employee = permissions.canViewAllBills(in.Ctx);
    if (!employee) return Fail(employee.error());
    auto scanned = scan(in, *employee, registerFilter);
    if (!scanned) return Fail(scanned.error());
    // Merging comes before sorting, since the merge lists its entries by id and the rows to be
    // sorted exist only afterwards.
    auto statistic = handlePaymentTypeTurnoverData(*scanned);
    sortPaymentTypesTurnover(statistic.Groups);
    return statistic;
  });
}

Result<Reports::PaymentTypesStatistic> Reports::GetPaymentTypesTurnoverStatistic(const platform::Context& ctx,
                                                                                 bool printOnlyForThisCashRegister,
                                                                                 const Time& startTime,
                                                                                 const Time& endTime) {
  return paymentTypesStatistic(ctx, "GetPaymentTypesTurnoverStatistic", printOnlyForThisCashRegister, startTime,
                               endTime, [&](const StatisticInputs& in, const platform::ObjectId& employee,
                                            const std::string& registerFilter) {
                                 return reportScans.GetPaymentTypesTurnover(in.Ctx, employee, in.Start, in.End, registerFilter);
                               });
}

Result<Reports::PaymentTypesStatistic> Reports::GetPaymentTypesEmployeeTurnoverStatistic(
    const platform::Context& ctx, bool printOnlyForThisCashRegister, const Time& startTime, const Time& endTime) {
  return paymentTypesStatistic(
      ctx, "GetPaymentTypesEmployeeTurnoverStatistic", printOnlyForThisCashRegister, startTime, endTime,
      [&](const StatisticInputs& in, const platform::ObjectId& employee, const std::string& registerFilter) {
        return reportScans.GetPaymentTypesEmployeeTurnover(in.Ctx, employee, in.Start, in.End, registerFilter);
      });
}

// Over every register: the flag stays off.
Result<Reports::PaymentTypesStatistic> Reports::GetPaymentTypesTogetherStatistic(const platform::Context& ctx,
                                                                                 const Time& startTime,
                                                                                 const Time& endTime) {
  return paymentTypesStatistic(ctx, "GetPaymentTypesTogetherStatistic", false, startTime, endTime,
                               [&](const StatisticInputs& in, const platform::ObjectId& employee, const std::string&) {
                                 // The scan takes no register, so the filter parameter stays
                                 // unnamed; it is there only to fit the shape
                                 // paymentTypesStatistic calls.
                                 return reportScans.GetPaymentTypesTogether(in.Ctx, employee, in.Start, in.End);
                               });
}

Result<platform::List<CategoriesTurnover>> Reports::GetCategoriesTurnoverStatistic(const platform::Context& ctx,
                                                                                   const Time& startTime,
                                                                                   const Time& endTime) {
  return runStatistic(
      ctx, "GetCategoriesTurnoverStatistic", startTime, endTime,
      [&](const StatisticInputs& in) -> Result<platform::List<CategoriesTurnover>> {
        // Read directly instead of through canViewAllBills, because the scan also needs the
        // categories enabled in the employee's permission group. An unknown employee ends the
        // statistic here.
        auto employee = configuration.GetEmployeeById(in.Ctx, in.Database, usercontext::GetUserId(in.Ctx));
        if (!employee) return Fail(employee.error());
        const auto& group = employee->EmployeePermissionGroup;
        const bool viewsAllBills = DataStructures::HoldsPermission(group, DataStructures::PermissionViewAllBills);
        // The same rule as canViewAllBills gives the other statistics: the empty id for all bills,
        // otherwise the employee's own.
        const platform::ObjectId filter = viewsAllBills ? platform::ObjectId() : employee->Id;
        // A right of its own, apart from the one to all bills. It goes to the scan next to the
        // enabled categories, so the two limits can combine freely.
        const bool allCategories = permissions.canViewAllCategories(in.Ctx);
        auto scan = reportScans.GetCategoriesTurnover(in.Ctx, filter, group.EnabledCategories, allCategories, in.Start, in.End);
        if (!scan) return Fail(scan.error());
        sortCategoriesTurnover(*scan);
        // The list is moved out of the local result, which is not used again.
        return std::move(*scan);
      });
}

// Folds the tax rate level away: within a group, the amounts of one payment type are added up over
// all its rates. If type A has 10 under one rate and 5 under another, and type B has 3, the group
// comes out with two rows, A with 15 and B with 3. Groups are not merged with each other, and no
// groups in gives no groups out.
Reports::PaymentTypesStatistic Reports::handlePaymentTypeTurnoverData(
    const platform::List<PaymentTypesGroupTurnover>& groups) {
  PaymentTypesStatistic merged;
  for (const auto& group : groups) {
    // Per group, so two employees (or payment types) of one name keep their own sums; entries come out
    // in id order, which the sort that follows replaces.
    std::map<platform::ObjectId, TogetherPayments> byPaymentType;
    for (const auto& perRates : group.PaymentTypes) {
      for (const auto& object : perRates.PaymentTypes) {
        // The entry is created on the first sight of an id and found again later, so the sum below
        // works for both cases.
        auto [entry, fresh] = byPaymentType.try_emplace(object.PaymentTypeId);
        // The name is taken from the first row of the id; a differing name in a later row is
        // ignored.
        if (fresh) entry->second.PaymentType = object.PaymentType;
        entry->second.TotalPrice += object.TotalPrice;
        // One row with a rate other than "/" switches the flag on for the whole statistic, and
        // nothing switches it off again.
        if (object.ConsumptionRate != "/") merged.HasConsumptionTax = true;
      }
    }
    PaymentTypesGroupTurnoverPrintout2 out;
    out.GroupName = group.GroupName;
    // A group without payments is kept and comes out with an empty body.
    out.Body = platform::List<TogetherPayments>::Empty();
    for (auto& [id, total] : byPaymentType) out.Body.push_back(std::move(total));
    merged.Groups.push_back(std::move(out));
  }
  return merged;
}

void Reports::sortPaymentTypesTurnover(platform::List<PaymentTypesGroupTurnoverPrintout2>& groups) {
  stableSortBy(groups, [](const PaymentTypesGroupTurnoverPrintout2& g) -> const std::string& { return g.GroupName; });
  for (auto& group : groups) {
    // Payment types of the same name but different ids stay separate rows, and the stable sort
    // leaves them in the id order of the merge.
    stableSortBy(group.Body, [](const TogetherPayments& row) -> const std::string& { return row.PaymentType; });
  }
}

// Orders the categories by name, then the products within each; the order of one level does not
// affect the other.
void Reports::sortCategoriesTurnover(platform::List<CategoriesTurnover>& categories) {
  stableSortBy(categories, [](const CategoriesTurnover& c) -> const std::string& { return c.Category; });
  for (auto& category : categories) {
    stableSortBy(category.Products,
                 [](const DataStructures::CategoriesProducts& p) -> const std::string& { return p.Product; });
  }
}

void Reports::sortCashRegisterTurnover(platform::List<CashRegisterTurnover>& rows) {
  // Compared as numbers, so 950 comes before 2200; as text it would be the other way round.
  stableSortBy(rows, [](const CashRegisterTurnover& row) { return row.TaxRateProcent; });
}

// Each list of the turnover is sorted on its own and in place, so the order of these calls does
// not matter. A new list in the turnover keeps the scan's order unless it is added here.
void Reports::sortEndOfDay(DataStructures::EndOfDayTurnover& turnover) {
  stableSortBy(turnover.CategoriesTurnover,
               [](const DataStructures::CategoriesProducts& c) -> const std::string& { return c.Product; });
  stableSortBy(turnover.OpenTablesTurnover,
               [](const DataStructures::OpenTable& t) -> const std::string& { return t.TableName; });
  stableSortBy(turnover.PaymentTypes, [](const TogetherPayments& p) -> const std::string& { return p.PaymentType; });
  stableSortBy(turnover.ReceiptReversalCounts,
               [](const DataStructures::PaymentTypeReceiptReversalCount& c) -> const std::string& {
                 return c.PaymentType;
               });
  // By the numeric rate, unlike the employee groups below, whose rows have the same type but are
  // ordered by text.
  stableSortBy(turnover.VatGroupsTurnover,
               [](const DataStructures::PaymentTypesSeparate& row) { return row.TaxRateProcent; });
  stableSortBy(turnover.PaymentTypeEmployeeGroups,
               [](const DataStructures::PaymentTypeTurnoverArray2& g) -> const std::string& { return g.Text; });
  for (auto& group : turnover.PaymentTypeEmployeeGroups) {
    // In these rows the payment type's name sits in TaxRate.
    stableSortBy(group.Body, [](const DataStructures::PaymentTypesSeparate& row) -> const std::string& {
      return row.TaxRate;
    });
  }
}

}  // namespace Logic
