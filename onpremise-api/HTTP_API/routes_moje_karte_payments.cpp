// Card-scheme payments on bills: the "/moje_karte" rows of "/payment_integrations".
#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

RouteRows Controller::mojeKarteIntegrationRows() { return {}; }

}  // namespace HTTP_API
