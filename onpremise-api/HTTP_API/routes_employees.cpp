#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"

namespace HTTP_API {

// The employees of the catalogue set in use, access PINs included: the front ends log staff in from them.
RouteGroup ApiServer::employeesRoutes() {
  return {"/employees", {}, {Route{http::verb::get, "/", {}, call(&Logic::Backoffice::GetEmployees, {500})}}};
}

}  // namespace HTTP_API
