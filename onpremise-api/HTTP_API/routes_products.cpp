#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"

namespace HTTP_API {
namespace {

// A listing answered in the form the catalogue keeps it encoded, as an operation's answer would be.
using EncodedListing = platform::Result<std::shared_ptr<const std::string>> (Logic::Backoffice::*)(
    const platform::Context&);

Endpoint encoded(std::shared_ptr<Logic::Root> root, EncodedListing op, Failures failures) {
  return Custom([root = std::move(root), op, failures = std::move(failures)](Request& r) {
    auto json = (Logic::AreaOf<Logic::Backoffice>(*root).*op)(r.Ctx());
    if (!json) {
      const auto a = AnswerFor(json.error(), failures);
      return r.AbortWithError(a.Status, a.Text);
    }
    r.JSON(200, **json);
  });
}

}  // namespace

// The catalogue with the prices that hold now, in its three shapes.
RouteGroup ApiServer::productsRoutes() {
  using L = Logic::Backoffice;
  const Failures fails{500};
  return {"/products",
          {},
          {
              Route{http::verb::get, "/", {}, encoded(c, &L::GetProductsEncoded, fails)},
              Route{http::verb::get, "/display_groups", {}, encoded(c, &L::GetProductDisplayGroupsEncoded, fails)},
              Route{http::verb::get, "/supergroup_display_groups", {},
                    encoded(c, &L::GetSupergroupDisplayGroupsEncoded, fails)},
          }};
}

// The barcode is looked up as the path holds it, unchecked.
RouteGroup ApiServer::barcodeScannerRoutes() {
  return {"/barcode_scanner",
          {},
          {Route{http::verb::get, "/:barcode", {},
                 call(&Logic::Backoffice::CheckIfProductWithBarcodeExists, {500}, Text{"barcode"})}}};
}

}  // namespace HTTP_API
