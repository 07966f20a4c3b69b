#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

// The catalogue with the prices that hold now, in its three shapes.
RouteGroup Controller::productsRoutes() {
  using L = Logic::Backoffice;
  const Failures fails{500};
  return {"/products",
          {},
          {
              Route{http::verb::get, "/", {}, call(&L::GetProducts, fails)},
              Route{http::verb::get, "/display_groups", {}, call(&L::GetProductDisplayGroups, fails)},
              Route{http::verb::get, "/supergroup_display_groups", {}, call(&L::GetSupergroupDisplayGroups, fails)},
          }};
}

// The barcode is looked up as the path holds it, unchecked.
RouteGroup Controller::barcodeScannerRoutes() {
  return {"/barcode_scanner",
          {},
          {Route{http::verb::get, "/:barcode", {},
                 call(&Logic::Backoffice::CheckIfProductWithBarcodeExists, {500}, Text{"barcode"})}}};
}

}  // namespace HTTP_API
