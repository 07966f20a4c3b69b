// The future-bill removal of "/finish_orders" and the resend the front end asks for ("/sync/").
#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/issuing/issuing.h"

namespace HTTP_API {
namespace {

using platform::Context;
using platform::Result;

Result<std::string> deleteAllFutureBills(Logic::Issuing& c, const Context& ctx) {
  if (auto removed = c.DeleteAllFutureBills(ctx); !removed) return platform::Fail(removed.error());
  return std::string("All future bills deleted");
}

// The buyers first: a bill may name a buyer the cloud must know before it takes the bill. Every unsent
// bill goes, however young; one that the cloud does not take leaves the answer at 200 and waits.
Result<void> syncIssuedBillsWithCloud(Logic::Root& c, const Context& ctx) {
  if (auto buyers = Logic::AreaOf<Logic::Backoffice>(c).CheckForUnsentBuyers(ctx); !buyers) return buyers;
  return Logic::AreaOf<Logic::Issuing>(c).CheckForUnsentIssuedBills(ctx, platform::Duration::zero());
}

}  // namespace

// The removal deletes issued bills: it needs the right to them, not only a seat at the register.
RouteRows ApiServer::futureBillsRows() {
  RouteRows rows;
  rows.emplace_back(Route{http::verb::get,
                          "/delete_all_future_bills",
                          {LockParallelExecution(), checkPermissions(DataStructures::PermissionIssuedBills)},
                          call(deleteAllFutureBills, {422})});
  return rows;
}

RouteGroup ApiServer::syncRoutes() {
  return {"/sync", {}, {Route{http::verb::get, "/", {}, call(syncIssuedBillsWithCloud, {500})}}};
}

}  // namespace HTTP_API
