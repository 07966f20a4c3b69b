#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

RouteRows Controller::issuedBillChangeRows() { return {}; }

}  // namespace HTTP_API
