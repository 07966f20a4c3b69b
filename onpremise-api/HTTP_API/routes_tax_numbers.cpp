#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

RouteGroup Controller::taxNumbersRoutes() { return {"/tax_numbers", {}, {}}; }

RouteGroup Controller::ujpRecipientsRoutes() { return {"/ujp_recipients", {}, {}}; }

}  // namespace HTTP_API
