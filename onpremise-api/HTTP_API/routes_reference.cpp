#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/tabs/tabs.h"

namespace HTTP_API {

// Reference data of the catalogue set in use, one small group each, as the index places them.

RouteGroup ApiServer::roomsRoutes() {
  return {"/rooms", {}, {Route{http::verb::get, "/", {}, call(&Logic::Tabs::GetWorkPremises, {500})}}};
}

RouteGroup ApiServer::predefinedDiscountRoutes() {
  return {"", {}, {Route{http::verb::get, "/predefined_discounts/", {},
                         call(&Logic::Backoffice::GetPredefinedDiscounts, {500})}}};
}

RouteGroup ApiServer::vatGroupsRoutes() {
  return {"", {}, {Route{http::verb::get, "/vat_groups/", {}, call(&Logic::Backoffice::GetVATGroups, {500})}}};
}

RouteGroup ApiServer::warehousesRoutes() {
  return {"", {}, {Route{http::verb::get, "/warehouses/", {}, call(&Logic::Backoffice::GetWarehouses, {500})}}};
}

// Answers null: the operation returns no configurations.
RouteGroup ApiServer::webConfigRoutes() {
  return {"", {}, {Route{http::verb::get, "/web_config/", {}, call(&Logic::Backoffice::GetWebConfigs, {500})}}};
}

RouteGroup ApiServer::hotelRoomsRoutes() {
  return {"/hotel_rooms", {}, {Route{http::verb::get, "/", {}, call(&Logic::Backoffice::GetHotelRooms, {500})}}};
}

}  // namespace HTTP_API
