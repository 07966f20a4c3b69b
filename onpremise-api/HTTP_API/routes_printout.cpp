/*
 * Builds the "/printout" route table, which ties each path to an operation that prints, or beeps,
 * on the register's printer. A request passes the permission checks in force for its route, then
 * call() hands the path's texts to the bound function as arguments. Operations whose signature
 * already fits are bound directly. The small functions in the unnamed namespace adapt the others:
 * they turn a type word into the value the report expects, or supply the caller's own id. They
 * keep no state, and a failure travels back as a Result to be answered with the status given in
 * the route's failures.
 */
#include <string>

#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/HTTP_API/printout_handlers.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace HTTP_API {
namespace {

using Logic::Reports;
using platform::Context;
using platform::Result;

// A printout of a period by print type.
template <Result<void> (Reports::*Print)(const Context&, bool, const std::string&, const std::string&)>
Result<void> byPrintType(Reports& c, const Context& ctx, const std::string& type, const std::string& dateStart,
                         const std::string& dateEnd) {
  // The type word from the path becomes the bool that the report takes. A word that cannot be
  // converted ends the request here with its own error, before the report is called, so nothing is
  // printed.
  auto flag = PrintOnlyForThisCashRegister(type);
  if (!flag) return platform::Fail(flag.error());
  // The report is a template argument, so each instantiation is an ordinary function with the same
  // parameters, which call() can bind like any other. A new report with this signature needs only
  // a route, not another wrapper.
  return (c.*Print)(ctx, *flag, dateStart, dateEnd);
}

// The tip withdrawal of the caller alone, or of every employee the caller may see.
template <bool PrintAllEmployees>
Result<void> tipWithdrawal(Reports& c, const Context& ctx, const std::string& type, const std::string& dateStart,
                           const std::string& dateEnd) {
  // The scope, own tips or all employees, is fixed at compile time by the route and cannot be
  // chosen in the request. That matters for permissions: the <true> form is bound behind 212,
  // while the "/only_me" route with <false> has no check of its own beyond the group's 200 and
  // 210.
  auto flag = PrintOnlyForThisCashRegister(type);
  if (!flag) return platform::Fail(flag.error());
  return c.GetTipWithdrawal(ctx, *flag, PrintAllEmployees, dateStart, dateEnd);
}

// Separate from byPrintType because this report takes no dates, so its signature does not fit the
// template's parameter. The type word is handled the same way, with the error returned before
// anything is printed.
Result<void> packagingTurnover(Reports& c, const Context& ctx, const std::string& type) {
  auto flag = PrintOnlyForThisCashRegister(type);
  if (!flag) return platform::Fail(flag.error());
  return c.GetReturnablePackagingPaymentTypesTurnoverPrintout(ctx, *flag);
}

// "current": the current stock; any other word: the stock on the day.
Result<void> stock(Reports& c, const Context& ctx, const std::string& type) {
  // There is no failure branch, unlike the print type above: an unknown word is not refused but
  // falls to the second meaning.
  return c.GetStock(ctx, StockType(type));
}

// "sale_reconciliation" asks the terminal for a sale reconciliation; any other word prints the acquirer's.
Result<void> reconciliation(Reports& c, const Context& ctx, const std::string& type) {
  // The two outcomes differ in effect, not just in layout, as one of them makes the terminal act.
  // A misspelt word is accepted and takes the other branch.
  return c.PrintReconciliation(ctx, ReconciliationType(type));
}

// The employee id comes from the request's context and not from the path, so callers can only ask
// for their own time. "/employees_time" calls the same report with a default-constructed id
// instead, and therefore carries permission 117.
Result<void> ownEmployeeTime(Reports& c, const Context& ctx, const std::string& dateStart, const std::string& dateEnd) {
  return c.GetEmployeesTime(ctx, dateStart, dateEnd, usercontext::GetUserId(ctx));
}

// Passes the caller's id, which limits the printout to that employee's tables. "/open_tables/all"
// gives the same operation a default-constructed id and requires permission 103.
Result<void> ownOpenTables(Reports& c, const Context& ctx) {
  return c.PrintOpenTablesPrintout(ctx, usercontext::GetUserId(ctx));
}

}  // namespace

// Printouts on the register's printer; every route answers a bare status. No route takes the sync lock.
// The permission middleware rows reach only the routes after them.
RouteGroup ApiServer::printoutRoutes() {
  // The name in each Text has to match the ":name" segment of the path it is used with. Two
  // spellings are in use: the tip routes below say ":dateStart" and ":dateEnd", the other dated
  // routes ":date_start" and ":date_end", so a route moved or copied between them needs the
  // matching pair.
  const Text dateStart{"date_start"};
  const Text dateEnd{"date_end"};
  const Text tipStart{"dateStart"};
  const Text tipEnd{"dateEnd"};
  const Text type{"type"};
  // Order matters in this list. The first three routes stand before the check for 200 and do not
  // need it, those after it do, and those after the check for 210 need both. A route's own check
  // comes on top: "/tip_withdrawal/:type/:dateStart/:dateEnd" needs 200, 210 and 212, while
  // "/my_tip" needs only 200 and 210. Moving a row across one of the Use lines changes who may
  // call it. The schedule routes pass kScheduleFailures where the others give a plain 500.
  return {"/printout",
          {},
          {
              Route{http::verb::get, "/informative_invoice/:bill_uuid",
                    {checkPermissions(119)},
                    call(PrintInformativeInvoice, {500}, Text{"bill_uuid"})},
              Route{http::verb::get, "/print/:bill_uuid", {}, call(ReprintBill, {500}, Text{"bill_uuid"})},
              Route{http::verb::get, "/beep", {}, call(&Logic::Issuing::PrinterBeep, {500})},
              Use{checkPermissions(200)},
              Route{http::verb::get, "/end_of_day_turnover/:date_start/:date_end",
                    {checkPermissions(208)},
                    call(&Reports::GetEndOfDayTurnover, {500}, dateStart, dateEnd)},
              Route{http::verb::get, "/cash_register_turnover/:type/:date_start/:date_end",
                    {checkPermissions(207)},
                    call(byPrintType<&Reports::GetCashRegisterTurnover>, {500}, type, dateStart, dateEnd)},
              Route{http::verb::get, "/payment_types_turnover/:type/:date_start/:date_end",
                    {checkPermissions(205)},
                    call(byPrintType<&Reports::GetPaymentTypesTurnover>, {500}, type, dateStart, dateEnd)},
              Route{http::verb::get, "/payment_types_employee_turnover/:type/:date_start/:date_end",
                    {checkPermissions(201)},
                    call(byPrintType<&Reports::GetPaymentTypesEmployeeTurnover>, {500}, type, dateStart, dateEnd)},
              Route{http::verb::get, "/reversal_bills_turnover/:date_start/:date_end",
                    {checkPermissions(203)},
                    call(&Reports::GetReversalBillsTurnover, {500}, dateStart, dateEnd)},
              Route{http::verb::get, "/issued_bills_with_notes/:date_start/:date_end", {},
                    call(&Reports::GetIssuedBillsWithNotes, {500}, dateStart, dateEnd)},
              Route{http::verb::get, "/issued_bills_with_invoice_notes/:date_start/:date_end", {},
                    call(&Reports::GetIssuedBillsWithInvoiceNotes, {500}, dateStart, dateEnd)},
              Route{http::verb::get, "/bills_with_discounts/:date_start/:date_end",
                    {checkPermissions(204)},
                    call(&Reports::GetBillsWithDiscounts, {500}, dateStart, dateEnd)},
              Route{http::verb::get, "/categories_turnover/:date_start/:date_end",
                    {checkPermissions(202)},
                    call(&Reports::GetCategoriesTurnover, {500}, dateStart, dateEnd)},
              Route{http::verb::get, "/stock/:type", {checkPermissions(206)}, call(stock, {500}, type)},
              Route{http::verb::get, "/inventory_sheet", {checkPermissions(206)},
                    call(&Reports::GetInventorySheet, {500})},
              Route{http::verb::get, "/employee_time/:date_start/:date_end", {},
                    call(ownEmployeeTime, {500}, dateStart, dateEnd)},
              Route{http::verb::get, "/employees_time/:date_start/:date_end",
                    {checkPermissions(117)},
                    call(&Reports::GetEmployeesTime, {500}, dateStart, dateEnd, Value<platform::ObjectId>{})},
              Route{http::verb::get, "/test_printout", {}, call(&Logic::RegisterSettings::GetTestPrintout, {500})},
              Route{http::verb::get, "/payment_types_together/:date_start/:date_end",
                    {checkPermissions(205)},
                    call(&Reports::GetPaymentTypesTogether, {500}, dateStart, dateEnd)},
              Route{http::verb::get, "/reconciliation/:type", {}, call(reconciliation, {500}, type)},
              Route{http::verb::get, "/returnable_packaging_payment_types_turnover/:type", {},
                    call(packagingTurnover, {500}, type)},
              Route{http::verb::get, "/returnable_packaging_status", {},
                    call(&Reports::GetReturnablePackagingStatusesPrintout, {500})},
              Route{http::verb::get, "/open_tables/all",
                    {checkPermissions(103)},
                    call(&Reports::PrintOpenTablesPrintout, {500}, Value<platform::ObjectId>{})},
              Route{http::verb::get, "/open_tables", {}, call(ownOpenTables, {500})},
              Route{http::verb::get, "/most_sold_product_by_employee/:date_start/:date_end",
                    {checkPermissions(213)},
                    call(&Reports::GetMostSoldProductByEmployee, {500}, dateStart, dateEnd)},
              Route{http::verb::get, "/employee_schedule/:week_start", {},
                    call(&Reports::PrintEmployeeSchedule, kScheduleFailures, Text{"week_start"})},
              Route{http::verb::get, "/all_employees_schedule/:week_start",
                    {checkPermissions(214)},
                    call(&Reports::PrintAllEmployeesSchedule, kScheduleFailures, Text{"week_start"})},
              Use{checkPermissions(210)},
              Route{http::verb::get, "/tip_amount_by_cash_register_turnover/:type/:dateStart/:dateEnd",
                    {checkPermissions(211)},
                    call(byPrintType<&Reports::GetTipAmountByCashRegisterTurnover>, {500}, type, tipStart, tipEnd)},
              Route{http::verb::get, "/tip_amount_by_employee_turnover/:type/:dateStart/:dateEnd",
                    {checkPermissions(211)},
                    call(byPrintType<&Reports::GetTipAmountByEmployeeTurnover>, {500}, type, tipStart, tipEnd)},
              Route{http::verb::get, "/my_tip/:type/:dateStart/:dateEnd", {},
                    call(byPrintType<&Reports::GetMyTip>, {500}, type, tipStart, tipEnd)},
              Route{http::verb::get, "/tip_withdrawal/:type/:dateStart/:dateEnd/only_me", {},
                    call(tipWithdrawal<false>, {500}, type, tipStart, tipEnd)},
              Route{http::verb::get, "/tip_withdrawal/:type/:dateStart/:dateEnd",
                    {checkPermissions(212)},
                    call(tipWithdrawal<true>, {500}, type, tipStart, tipEnd)},
              Route{http::verb::get, "/bills_with_tips/:dateStart/:dateEnd", {},
                    call(&Reports::GetBillsWithTips, {500}, tipStart, tipEnd)},
          }};
}

}  // namespace HTTP_API
