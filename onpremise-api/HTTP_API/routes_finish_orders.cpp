#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/HTTP_API/path_texts.h"
#include "onpremise-api/Logic/issuing/issuing.h"

namespace HTTP_API {
namespace {

using platform::Context;
using platform::Result;

// {"error": text, "new_uuid": uuid}: the issue route's answer, success ("success") or not.
struct IssueAnswer {
  std::string Error;
  std::string NewUuid;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&IssueAnswer::Error>("error"), Field<&IssueAnswer::NewUuid>("new_uuid"));
  }
};

// The register's standing with the tax authority.
struct FursAnswer {
  bool Valid = false;
  std::int64_t ValidUntil = 0;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&FursAnswer::Valid>("valid"), Field<&FursAnswer::ValidUntil>("valid_until"));
  }
};

Result<void> printBillWithSlip(Logic::Issuing& c, const Context& ctx, const std::string& billUuid,
                               const std::string& hasSlip) {
  return PrintedUnlessMissing(c.PrintPrintoutBill(ctx, billUuid, false, hasSlip == "true", true));
}

Result<void> printSlip(Logic::Issuing& c, const Context& ctx, const std::string& slipUuid) {
  return PrintedUnlessMissing(c.PrintSlip(ctx, slipUuid, true, false, true));
}

Result<FursAnswer> fursConfirmation(Logic::Issuing& c, const Context& ctx) {
  auto state = c.FURSConfirmation(ctx);
  if (!state) return platform::Fail(state.error());
  return FursAnswer{state->Valid, state->ValidUntil};
}

}  // namespace

// Issuing, reversing, finding and changing issued bills, then the two reprints. Issuing holds the sync
// lock while it closes the open bill it issues and gives it back once the bill is stored and closed: the
// answer still waits for the cloud and the printer, other waiters do not. The runs of rows live beside
// the work they serve.
RouteGroup ApiServer::finishOrdersRoutes() {
  auto issue = [c = c](Request& r) {
    auto employeeId = platform::ObjectId::FromHex(r.Param("employee_id"));
    if (!employeeId) return r.AbortWithError(400, employeeId.error().Message());
    auto billUuid = TextParam(r, "bill_uuid");
    if (!billUuid) return;
    auto outcome = Logic::AreaOf<Logic::Issuing>(*c).CreateIssuedBill(r.Ctx(), *billUuid, *employeeId);
    const bool ok = outcome.Err.Empty();
    auto json = platform::json::Encode(IssueAnswer{ok ? "success" : outcome.Err.Message(), outcome.Uuid});
    if (!json) return r.AbortWithError(500, json.error().Message());
    r.JSON(ok ? 200 : 500, *json);
    if (!ok) r.Abort();
  };
  RouteRows rows = futureBillsRows();
  // The caller issues as well as the employee named in the path: an employee barred from issuing can't
  // issue in a colleague's name.
  rows.emplace_back(Route{http::verb::post,
                          "/:bill_uuid/:employee_id",
                          {LockParallelExecutionHandingOver(), refusePermission(DataStructures::PermissionNoIssuing)},
                          Custom(issue, {"bill_uuid", "employee_id"})});
  for (RouteRows run : {reversalRows(), issuedBillQueryRows(), issuedBillChangeRows()}) {
    for (auto& row : run) rows.push_back(std::move(row));
  }
  rows.emplace_back(Route{http::verb::get, "/print_bill_slip/:bill_uuid/:has_slip", {},
                          call(printBillWithSlip, {500}, Text{"bill_uuid"}, Text{"has_slip"})});
  rows.emplace_back(Route{http::verb::get, "/print_slip/:slip_uuid", {}, call(printSlip, {500}, Text{"slip_uuid"})});
  return {"/finish_orders", {}, std::move(rows)};
}

RouteGroup ApiServer::fursRoutes() {
  return {"/furs", {}, {Route{http::verb::get, "/confirmation", {}, call(fursConfirmation, {500})}}};
}

}  // namespace HTTP_API
