// Returnable packaging: returns, statuses and the packaging bill.
#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

RouteGroup Controller::returnablePackagingRoutes() { return {"/returnable_packaging", {}, {}}; }

}  // namespace HTTP_API
