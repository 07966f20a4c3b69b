#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"

namespace HTTP_API {

// The tables reserved now or soon.
RouteGroup ApiServer::resvoRoutes() {
  return {"/resvo",
          {},
          {Route{http::verb::get, "/reserved_tables", {}, call(&Logic::Backoffice::GetResvoReservedTables, {500})}}};
}

}  // namespace HTTP_API
