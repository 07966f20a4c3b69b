// Cashless wallet payments on bills: the "/kastrel_cashless" rows of "/payment_integrations".
#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

RouteRows Controller::kastrelCashlessRows() { return {}; }

}  // namespace HTTP_API
