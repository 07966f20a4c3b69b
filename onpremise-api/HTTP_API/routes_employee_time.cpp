/*
 * Serves the working-time clock: reading an employee's status, listing the open tables that stand
 * in the way of ending work, and logging a clock event. A front end can fetch that list to show
 * what must be closed before it logs the end of work.
 */
#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace HTTP_API {
namespace {

// {"open_tables": [...]}
struct OpenTablesToClose {
  platform::List<DataStructures::OpenTable> OpenTables;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&OpenTablesToClose::OpenTables>("open_tables"));
  }
};

platform::Result<OpenTablesToClose> openTablesToClose(Logic::Tabs& c, const platform::Context& ctx) {
  auto tables = c.GetOpenTablesRequiringClosure(ctx);
  if (!tables) return platform::Fail(tables.error());
  return OpenTablesToClose{std::move(*tables)};
}

}  // namespace

// The acting employee's working-time clock. No route takes the sync lock: they touch no open bill.
RouteGroup ApiServer::employeeTimeRoutes() {
  using L = Logic::Backoffice;
  // ErrTablesRequireClosure is singled out as 409, so that a front end can tell "close your tables
  // first" from a real failure, which gets 500.
  return {"/employee_time",
          {},
          {
              Route{http::verb::get, "/status", {}, call(&L::GetEmployeeTimeEventStatus, {500})},
              Route{http::verb::get, "/open_tables_to_close", {}, call(openTablesToClose, {500})},
              Route{http::verb::post, "/log_event/:event_type", {},
                    call(&L::LogEmployeeTimeEvent, {500, {{InternalErrors::ErrTablesRequireClosure, 409}}},
                         UInt{"event_type"})},
          }};
}

}  // namespace HTTP_API
