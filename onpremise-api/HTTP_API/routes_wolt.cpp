// Delivery-platform orders, menu and venue.
#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

RouteGroup Controller::woltRoutes() { return {"/wolt", {}, {}}; }

}  // namespace HTTP_API
