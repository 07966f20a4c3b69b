// Delivery-platform orders, menu and venue. No route takes the sync lock: the orders are the cloud's and
// never touch open bills.
#include <string>

#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/HTTP_API/path_texts.h"
#include "onpremise-api/Logic/delivery/delivery.h"

namespace HTTP_API {
namespace {

using DataStructures::WoltAcceptOrder;
using DataStructures::WoltOrderBill;
using platform::Context;
using platform::Result;

// The path names the order; a "wolt_id" in the body never does.
Result<WoltOrderBill> accept(Logic::Delivery& c, const Context& ctx, const std::string& woltId,
                             WoltAcceptOrder body) {
  // Set after the body has been decoded, so a body naming "Y" posted to /orders/X/accept still
  // accepts X. The body is taken by value to allow this.
  body.WoltId = woltId;
  return c.AcceptWoltOrder(ctx, body);
}

// Works as accept does, but through the logic layer's own self-delivery step. The two share the
// body type and the failure status 422, so the front end can treat them alike.
Result<WoltOrderBill> acceptSelfDelivery(Logic::Delivery& c, const Context& ctx, const std::string& woltId,
                                         WoltAcceptOrder body) {
  body.WoltId = woltId;
  return c.AcceptWoltOrderSelfDelivery(ctx, body);
}

// The body comes before the order's id here, unlike in accept, because the route lists Body before
// Text. The parameters after the context follow the order of the arguments given to call, so
// change both together.
Result<WoltOrderBill> confirmPreorder(Logic::Delivery& c, const Context& ctx,
                                      const DataStructures::WoltOrderChange& body, const std::string& woltId) {
  // Only the duration is taken from the body, and it is passed on without conversion: whatever
  // unit the client sends is the unit the logic layer gets.
  return c.ConfirmWoltPreorder(ctx, woltId, body.Duration);
}

// Splits the body into the two values the logic layer takes. The answer is the status object that
// layer returns, not an echo of the request.
Result<DataStructures::WoltVenueOpeningStatus> updateVenueStatus(Logic::Delivery& c, const Context& ctx,
                                                                 const DataStructures::WoltVenueOpeningStatus& body) {
  return c.UpdateWoltVenueOpeningStatus(ctx, body.Status, body.Until);
}

}  // namespace

// Binds each path to a step of the delivery logic. The number given to call is the status of a
// failed step: 422 for the two accept routes, 500 for the others. Rejecting is the one Custom
// handler, as its failure has a different body.
RouteGroup ApiServer::woltRoutes() {
  // The front ends read a failed rejection as a bare JSON string, not as the error object.
  auto reject = [c = c](Request& r) {
    auto woltId = TextParam(r, "wolt_id");
    if (!woltId) return;
    DataStructures::WoltRejectOrder body;
    // When this fails the request has already been answered, so the handler just returns:
    // {"reason": 5} gets a 400 with the usual error object. The bare string is kept for a
    // rejection that itself fails.
    if (!r.BindJSON(body)) return;
    // Must come after BindJSON, which could otherwise overwrite the path's id with a "wolt_id"
    // from the body. The text is moved out here, so later lines read body.WoltId.
    body.WoltId = std::move(*woltId);
    auto rejected = Logic::AreaOf<Logic::Delivery>(*c).RejectWoltOrder(r.Ctx(), body.WoltId, body.Reason, body.Code);
    if (!rejected) {
      // Encoding adds the quotes and escapes that make the message valid JSON: the error not found
      // goes out as "not found", quotes included. Should the encoding itself fail, the ordinary
      // error object is sent instead.
      auto message = platform::json::Encode(rejected.error().Message());
      if (!message) return r.AbortWithError(500, message.error().Message());
      r.JSON(500, *message);
      return r.Abort();
    }
    // Encoded before anything is written, so that a failure here can still answer 500.
    auto json = platform::json::Encode(*rejected);
    if (!json) return r.AbortWithError(500, json.error().Message());
    r.JSON(200, *json);
  };
  using MenuItems = platform::List<DataStructures::WoltMenuChangeItem>;
  using MenuOptions = platform::List<DataStructures::WoltMenuChangeOption>;
  // One order is read under "/order/", in the singular, while GET paths under "/orders" are fixed
  // words. An order id can therefore never be mistaken for "finished".
  return {"/wolt",
          {},
          {
              Route{http::verb::get, "/order/:wolt_id", {},
                    call(&Logic::Delivery::GetWoltOrderBillByWoltId, {500}, Text{"wolt_id"})},
              Route{http::verb::get, "/orders", {}, call(&Logic::Delivery::GetWoltOrderBills, {500})},
              Route{http::verb::post, "/orders/:wolt_id/accept", {},
                    call(accept, {422}, Text{"wolt_id"}, Body<WoltAcceptOrder>{})},
              Route{http::verb::post, "/orders/:wolt_id/accept-self-delivery", {},
                    call(acceptSelfDelivery, {422}, Text{"wolt_id"}, Body<WoltAcceptOrder>{})},
              Route{http::verb::post, "/orders/:wolt_id/reject", {}, Custom(reject, {"wolt_id"})},
              Route{http::verb::post, "/orders/:wolt_id/confirm-preorder", {},
                    call(confirmPreorder, {500}, Body<DataStructures::WoltOrderChange>{}, Text{"wolt_id"})},
              // Marking ready issues the order's fiscal bill: the caller may not be barred from issuing, as
              // the employee the path names may not be.
              Route{http::verb::post,
                    "/orders/:wolt_id/ready/:employee_id",
                    {refusePermission(DataStructures::PermissionNoIssuing)},
                    call(&Logic::Delivery::MarkWoltOrderAsReady, {500}, Text{"wolt_id"}, Id{"employee_id"})},
              Route{http::verb::post, "/orders/:wolt_id/delivered", {},
                    call(&Logic::Delivery::MarkWoltOrderAsDelivered, {500}, Text{"wolt_id"})},
              Route{http::verb::post, "/orders/:wolt_id/print", {},
                    call(&Logic::Delivery::PrintWoltOrder, {500}, Text{"wolt_id"})},
              Route{http::verb::get, "/venue/venue_status", {}, call(&Logic::Delivery::GetWoltVenueData, {500})},
              Route{http::verb::post, "/venue/update_status", {},
                    call(updateVenueStatus, {500}, Body<DataStructures::WoltVenueOpeningStatus>{})},
              Route{http::verb::get, "/config", {}, call(&Logic::Delivery::GetWoltConfiguration, {500})},
              Route{http::verb::get, "/orders/finished", {}, call(&Logic::Delivery::GetFinishedWoltOrders, {500})},
              Route{http::verb::get, "/menu", {}, call(&Logic::Delivery::GetWoltMenu, {500})},
              Route{http::verb::patch, "/menu/items", {},
                    call(&Logic::Delivery::UpdateWoltMenuItems, {500}, Body<MenuItems>{})},
              Route{http::verb::patch, "/menu/options", {},
                    call(&Logic::Delivery::UpdateWoltMenuOptions, {500}, Body<MenuOptions>{})},
          }};
}

}  // namespace HTTP_API
