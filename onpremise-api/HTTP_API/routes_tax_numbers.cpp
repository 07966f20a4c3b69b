// Buyer and e-invoice recipient look-ups by tax number.
#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/HTTP_API/path_texts.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"

namespace HTTP_API {
namespace {

using platform::Context;
using platform::Result;

// Takes the number out of the decoded body and passes it on unchanged, so case and blanks count as
// part of the number.
Result<DataStructures::Buyer> buyerByTaxNumber(Logic::Backoffice& c, const Context& ctx,
                                               const DataStructures::TaxNumber& body) {
  return c.GetBuyerDataFromTaxNumber(ctx, body.TaxNumber);
}

}  // namespace

RouteGroup ApiServer::taxNumbersRoutes() {
  return {"/tax_numbers",
          {},
          {Route{http::verb::post, "/full", {},
                 call(buyerByTaxNumber, {500}, Body<DataStructures::TaxNumber>{Payload::Spaces})}}};
}

// The front ends read "no recipients" from a 404 without a body, never from an empty list.
RouteGroup ApiServer::ujpRecipientsRoutes() {
  // Keeps its own copy of c, because the handler runs on requests that arrive long after this
  // function has returned. The name "tax_number" must match the one in the route's path.
  auto recipients = [c = c](Request& r) {
    auto taxNumber = TextParam(r, "tax_number");
    if (!taxNumber) return;
    auto found = Logic::AreaOf<Logic::Backoffice>(*c).GetUjpRecipientsByTaxNumber(r.Ctx(), *taxNumber);
    if (!found) return r.AbortWithError(500, found.error().Message());
    if (found->empty()) {
      r.Status(404);
      r.Abort();
      return;
    }
    // Encoded before any status is set, so a failure here can still answer 500.
    auto json = platform::json::Encode(*found);
    if (!json) return r.AbortWithError(500, json.error().Message());
    r.JSON(200, *json);
  };
  return {"/ujp_recipients", {}, {Route{http::verb::get, "/:tax_number", {}, Custom(recipients, {"tax_number"})}}};
}

}  // namespace HTTP_API
