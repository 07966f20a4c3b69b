// Card-terminal payments on bills: the "/pos" rows of "/payment_integrations".
#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

RouteRows Controller::posIntegrationRows() { return {}; }

}  // namespace HTTP_API
