// Returnable packaging: types and settings, returns without a bill, the cloud's reports and the packaging
// bill. No route takes the sync lock or checks a permission code; every failure of an operation is 500.
#include <string>
#include <utility>

#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/delivery/delivery.h"
#include "onpremise-api/Logic/tabs/tabs.h"

namespace HTTP_API {
namespace {

// The front ends read the answer of a recorded return as a JSON value: the empty string, not an empty body.
platform::Result<std::string> issueReturn(Logic::Delivery& c, const platform::Context& ctx,
                                          DataStructures::ReturnablePackagingOnBill packaging) {
  if (auto returned = c.ReturnReturnablePackaging(ctx, std::move(packaging)); !returned) {
    return platform::Fail(returned.error());
  }
  return std::string();
}

}  // namespace

RouteGroup ApiServer::returnablePackagingRoutes() {
  using L = Logic::Delivery;
  return {"/returnable_packaging",
          {},
          {
              Route{http::verb::get, "/", {}, call(&Logic::Tabs::GetReturnablePackagingTypes, {500})},
              Route{http::verb::get, "/configuration", {},
                    call(&Logic::Tabs::GetReturnablePackagingConfiguration, {500})},
              Route{http::verb::post, "/issue_return", {},
                    call(issueReturn, {500}, Body<DataStructures::ReturnablePackagingOnBill>{})},
              Route{http::verb::get, "/statuses", {}, call(&L::GetReturnablePackagingStatuses, {500})},
              Route{http::verb::get, "/statistics", {}, call(&L::GetReturnablePackagingStatistics, {500})},
              // A cash register id that does not parse answers 500 (not 400) with the parser's message.
              Route{http::verb::get, "/details/:cash_register_id", {},
                    call(&L::GetReturnablePackagingDetailsByCashRegisterId, {500}, Id{"cash_register_id", 500})},
              Route{http::verb::get, "/check_if_can_issue_bill", {},
                    call(&L::CheckifReturnablePackagingBillCanBeIssued, {500})},
              Route{http::verb::post, "/issue_returnable_packaging_bill", {},
                    call(&L::IssueReturnablePackagingBill, {500})},
          }};
}

}  // namespace HTTP_API
