#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/core/register_settings.h"

namespace HTTP_API {

// Opens the cash drawer on the register's printer; the pulse is always 100 and no body is read.
RouteGroup ApiServer::cashDrawerRoutes() {
  return {"/cash_drawer",
          {},
          {Route{http::verb::post, "/open", {},
                 call(&Logic::RegisterSettings::OpenCashDrawer, {500}, Value<std::int64_t>{100})}}};
}

}  // namespace HTTP_API
