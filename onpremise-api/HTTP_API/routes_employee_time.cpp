#include "onpremise-api/HTTP_API/controller.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"

namespace HTTP_API {

// The acting employee's working-time clock. No route takes the sync lock: they touch no open bill.
RouteGroup Controller::employeeTimeRoutes() {
  using L = Logic::Controller;
  return {"/employee_time",
          {},
          {
              Route{http::verb::get, "/status", {}, call(&L::GetEmployeeTimeEventStatus, {500})},
              // [GET "/open_tables_to_close"]
              Route{http::verb::post, "/log_event/:event_type", {},
                    call(&L::LogEmployeeTimeEvent, {500, {{InternalErrors::ErrTablesRequireClosure, 409}}},
                         UInt{"event_type"})},
          }};
}

}  // namespace HTTP_API
