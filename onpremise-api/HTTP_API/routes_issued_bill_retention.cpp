#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

RouteRows Controller::futureBillsRows() { return {}; }

RouteGroup Controller::syncRoutes() { return {"/sync", {}, {}}; }

}  // namespace HTTP_API
