#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

RouteRows Controller::reversalRows() { return {}; }

}  // namespace HTTP_API
