#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/tabs/tabs.h"

namespace HTTP_API {

// The floor: the open tables with their colours, one table with its bills, and a table's bills with their
// payment state. Reads only: no lock is taken, so a table may be read while a split is being saved.
RouteGroup ApiServer::tablesRoutes() {
  using L = Logic::Tabs;
  return {"/tables",
          {},
          {
              Route{http::verb::get, "/", {}, call(&L::GetOpenTables, {500})},
              Route{http::verb::get, "/:table_id", {}, call(&L::GetOpenTableById, {422}, Id{"table_id"})},
              Route{http::verb::get, "/:table_id/bills", {}, call(&L::GetBillsForOpenTable, {500}, Id{"table_id"})},
          }};
}

}  // namespace HTTP_API
