#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

RouteRows Controller::issuedBillQueryRows() { return {}; }

}  // namespace HTTP_API
