#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"

namespace HTTP_API {
namespace {

platform::Result<platform::List<DataStructures::Buyer>> searchBuyers(Logic::Backoffice& c, const platform::Context& ctx,
                                                                     const DataStructures::BuyerSearch& search) {
  return c.GetBuyerDataFromSearchString(ctx, search.SearchString);
}

}  // namespace

// The buyer register. Only the two changes take the sync lock, so that they never interleave with the
// cloud's merge.
RouteGroup ApiServer::accountsRoutes() {
  return {"/accounts",
          {},
          {
              Route{http::verb::get, "/buyers", {}, call(&Logic::Backoffice::GetBuyers, {500})},
              Route{http::verb::post,
                    "/buyer",
                    {LockParallelExecution()},
                    call(&Logic::Backoffice::CreateBuyer, {500}, Body<DataStructures::Buyer>{Payload::Tabs})},
              Route{http::verb::put,
                    "/buyer",
                    {LockParallelExecution()},
                    call(&Logic::Backoffice::UpdateBuyer, {500}, Body<DataStructures::Buyer>{Payload::Tabs})},
          }};
}

// Answers null when no buyer matches.
RouteGroup ApiServer::buyersRoutes() {
  return {"/buyers",
          {},
          {Route{http::verb::post,
                 "/search",
                 {},
                 call(searchBuyers, {500}, Body<DataStructures::BuyerSearch>{Payload::Spaces})}}};
}

}  // namespace HTTP_API
