/*
 * Builds the "/printout_preview" route table, which returns reports as content in the response
 * where "/printout" sends them to the printer. Preview routes share one path: previewEndpoint
 * checks the path texts, runs a PreviewCall against Reports, and writes either the content or a
 * JSON error. The lambdas in printoutPreviewRoutes adapt the differing report signatures to that
 * one call type. The permission numbers match those of the printing twins, so a change to one
 * table usually needs the same change in the other.
 */
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/HTTP_API/printout_handlers.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace HTTP_API {
namespace {

using Logic::Reports;
using Preview = Reports::Preview;

// Reads a preview's inputs from the request and calls it.
using PreviewCall = std::function<Preview(Reports&, Request&)>;

// The endpoint of a preview route: 200 with the fragment, its content type and "Content-Disposition:
// html"; a failure is the JSON error object with the status of `failures`. Its path parameters are texts
// that go on to the store and the cloud as its "/printout" twin's do, so they meet the same rule
// (path_texts.h) first, in the order the path names them, and are refused with the same 400.
Endpoint previewEndpoint(std::shared_ptr<Logic::Root> root, std::vector<std::string_view> params,
                         Failures failures, PreviewCall call) {
  // Looked up once, while the table is being built, and then kept by the handler for the requests
  // that follow.
  auto reports = endpoint_detail::areaOf<Reports>(std::move(root));
  // params is copied here, not moved, because Custom below still needs the list. Its elements are
  // views, so the names must outlive the endpoint; string literals do, while a view of a temporary
  // string would dangle by the time a request arrives.
  Handler run = [reports = std::move(reports), params, failures = std::move(failures),
                 call = std::move(call)](Request& r) {
    // A refused text has already been answered at this point, so the handler just stops and the
    // report is never run.
    if (!TextParamsPass(r, params)) return;
    const auto preview = call(*reports, r);
    // Covers errors from the report itself as well as those a PreviewCall returns before reaching
    // it, such as an unusable type word.
    if (!preview) {
      const auto a = AnswerFor(preview.error(), failures);
      r.AbortWithError(a.Status, a.Text);
      return;
    }
    // Set only once the preview has succeeded, so an error response does not carry this header.
    r.SetHeader("Content-Disposition", "html");
    r.Data(200, preview->ContentType, preview->Text);
  };
  // Custom gets the parameter names as well as the handler, so the endpoint declares the same
  // names that the handler checks.
  return Custom(std::move(run), std::move(params));
}

using DatesPreview = Preview (Reports::*)(const platform::Context&, const std::string&, const std::string&);
using TypedDatesPreview = Preview (Reports::*)(const platform::Context&, bool, const std::string&,
                                               const std::string&);

// For previews with no special statuses. The two schedule previews use kScheduleFailures instead,
// like their printing twins.
const Failures kPreviewFailures{500};

}  // namespace

// HTML previews of the reports, and three routes that print instead (served as in "/printout"). No
// route takes the sync lock: previews read the store as it stands.
RouteGroup ApiServer::printoutPreviewRoutes() {
  // For reports that take just a start and an end. The names serve both for the text check and for
  // reading the values, so they must be spelt as in the path: the tip routes override the defaults
  // with "dateStart" and "dateEnd". The inner lambda captures by value because it runs per
  // request, long after op, from and to have gone out of scope.
  const auto dates = [this](DatesPreview op, std::string_view from = "date_start", std::string_view to = "date_end") {
    return previewEndpoint(c, {from, to}, kPreviewFailures, [=](Reports& a, Request& r) {
      return (a.*op)(r.Ctx(), r.Param(from), r.Param(to));
    });
  };
  const auto typedDates = [this](TypedDatesPreview op, std::string_view from = "date_start",
                                 std::string_view to = "date_end") {
    // "type" is listed first because the path names it first, and that order decides which bad
    // text is reported. The explicit return type lets the failure and the report's result, two
    // different expressions, both convert to Preview.
    return previewEndpoint(c, {"type", from, to}, kPreviewFailures, [=](Reports& a, Request& r) -> Preview {
      const auto flag = PrintOnlyForThisCashRegister(r.Param("type"));
      // Returned as a failed preview, so previewEndpoint turns it into the JSON error and the
      // report is not called.
      if (!flag) return platform::Fail(flag.error());
      return (a.*op)(r.Ctx(), *flag, r.Param(from), r.Param(to));
    });
  };
  // For reports that fit neither helper above. The caller lists the parameters by hand, and each
  // one that op reads with Param has to be in the list, since only listed names go through the
  // text check.
  const auto plain = [this](std::vector<std::string_view> params, Failures failures, PreviewCall op) {
    return previewEndpoint(c, std::move(params), std::move(failures), std::move(op));
  };
  // Capturing by reference is fine for this outer lambda, which is used only while the table is
  // built. The inner one outlives this function, so it copies onlyMine.
  const auto employeesTime = [&](bool onlyMine) {
    return plain({"date_start", "date_end"}, kPreviewFailures, [onlyMine](Reports& a, Request& r) {
      // The caller's id limits the report to that employee; a default-constructed id is what the
      // "/printout" twin passes for all employees. Hence employeesTime(false) sits behind
      // permission 117 and employeesTime(true) does not.
      const auto employee = onlyMine ? usercontext::GetUserId(r.Ctx()) : platform::ObjectId();
      return a.GetEmployeesTimePreview(r.Ctx(), r.Param("date_start"), r.Param("date_end"), employee);
    });
  };
  // Same choice of id as in employeesTime, but with no path parameters, so the list of texts to
  // check is empty. openTables(false) is bound behind permission 103.
  const auto openTables = [&](bool onlyMine) {
    return plain({}, kPreviewFailures, [onlyMine](Reports& a, Request& r) {
      const auto employee = onlyMine ? usercontext::GetUserId(r.Ctx()) : platform::ObjectId();
      return a.GetOpenTablesPrintoutPreview(r.Ctx(), employee);
    });
  };
  using http::verb;
  return {"/printout_preview",
          {},
          {
              Route{verb::get, "/informative_invoice/:bill_uuid",
                    {checkPermissions(119)},
                    call(PrintInformativeInvoice, {500}, Text{"bill_uuid"})},
              Route{verb::get, "/print/:bill_uuid", {}, call(ReprintBill, {500}, Text{"bill_uuid"})},
              Use{checkPermissions(200)},
              Route{verb::get, "/end_of_day_turnover/:date_start/:date_end",
                    {checkPermissions(208)},
                    dates(&Reports::GetEndOfDayPreview)},
              Route{verb::get, "/payment_types_employee_turnover/:type/:date_start/:date_end",
                    {checkPermissions(201)},
                    typedDates(&Reports::GetPaymentTypesEmployeeTurnoverPreview)},
              Route{verb::get, "/categories_turnover/:date_start/:date_end",
                    {checkPermissions(202)},
                    dates(&Reports::GetCategoriesTurnoverPreview)},
              Route{verb::get, "/reversal_bills_turnover/:date_start/:date_end",
                    {checkPermissions(203)},
                    dates(&Reports::GetReversalBillsTurnoverPreview)},
              Route{verb::get, "/issued_bills_with_notes/:date_start/:date_end", {},
                    dates(&Reports::GetIssuedBillsWithNotesPreview)},
              Route{verb::get, "/issued_bills_with_invoice_notes/:date_start/:date_end", {},
                    dates(&Reports::GetIssuedBillsWithInvoiceNotesPreview)},
              Route{verb::get, "/bills_with_discounts/:date_start/:date_end",
                    {checkPermissions(204)},
                    dates(&Reports::GetBillsWithDiscountsPreview)},
              Route{verb::get, "/payment_types_turnover/:type/:date_start/:date_end",
                    {checkPermissions(205)},
                    typedDates(&Reports::GetPaymentTypesTurnoverPreview)},
              Route{verb::get, "/cash_register_turnover/:type/:date_start/:date_end",
                    {checkPermissions(207)},
                    typedDates(&Reports::GetCashRegisterTurnoverPreview)},
              Route{verb::get, "/inventory_sheet",
                    {checkPermissions(206)},
                    plain({}, kPreviewFailures,
                          [](Reports& a, Request& r) { return a.GetInventorySheetPreview(r.Ctx()); })},
              Route{verb::get, "/payment_types_together/:date_start/:date_end",
                    {checkPermissions(205)},
                    dates(&Reports::GetPaymentTypesTogetherPreview)},
              Route{verb::get, "/employee_time/:date_start/:date_end", {}, employeesTime(true)},
              Route{verb::get, "/employees_time/:date_start/:date_end", {checkPermissions(117)}, employeesTime(false)},
              Route{verb::get, "/stock/:type",
                    {checkPermissions(206)},
                    plain({"type"}, kPreviewFailures,
                          [](Reports& a, Request& r) {
                            // StockType yields a value for any word, so there is no error to pass
                            // on and the lambda needs no explicit return type.
                            return a.GetStockPreview(r.Ctx(), StockType(r.Param("type")));
                          })},
              Route{verb::get, "/test_printout", {}, call(&Logic::RegisterSettings::GetTestPrintout, {500})},
              Route{verb::get, "/reconciliation/:type", {},
                    plain({"type"}, kPreviewFailures,
                          [](Reports& a, Request& r) {
                            // Uses the same conversion as the printing route, so a given word
                            // selects the same kind of reconciliation in both.
                            return a.GetReconciliationPreview(r.Ctx(), ReconciliationType(r.Param("type")));
                          })},
              Route{verb::get, "/returnable_packaging_payment_types_turnover/:type", {},
                    plain({"type"}, kPreviewFailures,
                          [](Reports& a, Request& r) -> Preview {
                            // Written out here because typedDates would also demand two dates,
                            // which neither this path nor the report has.
                            const auto flag = PrintOnlyForThisCashRegister(r.Param("type"));
                            if (!flag) return platform::Fail(flag.error());
                            return a.GetReturnablePackagingByPaymentTypesTurnoverPreview(r.Ctx(), *flag);
                          })},
              Route{verb::get, "/returnable_packaging_status", {},
                    plain({}, kPreviewFailures,
                          [](Reports& a, Request& r) { return a.GetReturnablePackagingStatusPreview(r.Ctx()); })},
              Route{verb::get, "/most_sold_product_by_employee/:date_start/:date_end",
                    {checkPermissions(213)},
                    dates(&Reports::GetMostSoldProductByEmployeePreview)},
              Route{verb::get, "/employee_schedule/:week_start", {},
                    plain({"week_start"}, kScheduleFailures,
                          [](Reports& a, Request& r) {
                            // The week reaches the report as the text from the path; only the
                            // general text check has been applied to it by then.
                            return a.GetEmployeeSchedulePreview(r.Ctx(), r.Param("week_start"));
                          })},
              Route{verb::get, "/all_employees_schedule/:week_start",
                    {checkPermissions(214)},
                    plain({"week_start"}, kScheduleFailures,
                          [](Reports& a, Request& r) {
                            // Takes no employee argument to tell it apart from the route above:
                            // the wider scope lies in the operation itself, guarded by permission
                            // 214.
                            return a.GetAllEmployeesSchedulePreview(r.Ctx(), r.Param("week_start"));
                          })},
              Route{verb::get, "/open_tables/all", {checkPermissions(103)}, openTables(false)},
              Route{verb::get, "/open_tables", {}, openTables(true)},
              Use{checkPermissions(210)},
              Route{verb::get, "/tip_amount_by_cash_registers/:type/:dateStart/:dateEnd",
                    {checkPermissions(211)},
                    typedDates(&Reports::GetTipsTurnoverByCashRegistersPreview, "dateStart", "dateEnd")},
              Route{verb::get, "/tip_amount_by_employee/:type/:dateStart/:dateEnd",
                    {checkPermissions(211)},
                    typedDates(&Reports::GetTipAmountByEmployeePreview, "dateStart", "dateEnd")},
              Route{verb::get, "/my_tip/:type/:dateStart/:dateEnd", {},
                    typedDates(&Reports::GetMyTipPreview, "dateStart", "dateEnd")},
              Route{verb::get, "/bills_with_tips/:dateStart/:dateEnd", {},
                    dates(&Reports::GetBillsWithTipsPreview, "dateStart", "dateEnd")},
          }};
}

}  // namespace HTTP_API
