#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

RouteGroup Controller::paymentIntegrationsRoutes() { return {"/payment_integrations", {}, {}}; }

}  // namespace HTTP_API
