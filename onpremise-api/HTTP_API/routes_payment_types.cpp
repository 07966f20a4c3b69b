#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

RouteGroup Controller::paymentTypesRoutes() { return {"/payment_types", {}, {}}; }

}  // namespace HTTP_API
