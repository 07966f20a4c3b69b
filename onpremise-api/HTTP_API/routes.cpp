#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

// The API's routes in registration order. A middleware added to the API group (Use) reaches only what
// comes after it: "/ping" answers before the installation has a cash register because it comes first.
//
// The groups of the front ends' API take their places in this order as their operations are built:
//   GET "/" (full refresh, sync lock), "/accounts", "/rooms", "/configs", GET "/employees/",
//   "/payment_types", GET "/predefined_discounts/", "/products", GET "/vat_groups/", GET "/warehouses/",
//   POST "/tax_numbers/full", GET "/ujp_recipients/:tax_number", GET "/web_config/", "/register",
//   "/printout", "/printout_preview", "/hotel_rooms", "/check_connection", GET "/sync/",
//   GET "/furs/confirmation", "/cash_registers", "/split_bills", POST "/cash_drawer/open",
//   POST "/buyers/search", GET "/server_time/", "/pos", "/payment_integrations", "/returnable_packaging",
//   GET "/barcode_scanner/:barcode", "/deposit_specification", "/notices", GET "/resvo/reserved_tables",
//   "/gas_station", "/time_log", "/employee_time", the WebSocket, "/bills", "/tables", "/finish_orders",
//   "/wolt".
std::vector<IndexEntry> Controller::routeIndex() {
  return {
      Route{http::verb::get, "/ping", {}, Custom([](Request& r) { r.Status(200); })},
      Use{setusercontext()},
      websocketRoutes(),
  };
}

}  // namespace HTTP_API
