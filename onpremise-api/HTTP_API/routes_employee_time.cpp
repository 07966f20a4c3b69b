#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {
namespace {

// {"open_tables": [...]}
struct OpenTablesToClose {
  platform::List<DataStructures::OpenTable> OpenTables;
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&OpenTablesToClose::OpenTables>("open_tables"));
  }
};

platform::Result<OpenTablesToClose> openTablesToClose(Logic::Controller& c, const platform::Context& ctx) {
  auto tables = c.GetOpenTablesRequiringClosure(ctx);
  if (!tables) return platform::Fail(tables.error());
  return OpenTablesToClose{std::move(*tables)};
}

}  // namespace

// Working time of the calling employee.
RouteGroup Controller::employeeTimeRoutes() {
  return {"/employee_time",
          {},
          {
              Route{http::verb::get, "/open_tables_to_close", {}, call(openTablesToClose, {500})},
          }};
}

}  // namespace HTTP_API
