#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

// The tables reserved now or soon.
RouteGroup Controller::resvoRoutes() {
  return {"/resvo",
          {},
          {Route{http::verb::get, "/reserved_tables", {}, call(&Logic::Backoffice::GetResvoReservedTables, {500})}}};
}

}  // namespace HTTP_API
