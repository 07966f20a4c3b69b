#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

// Reference data of the catalogue set in use, one small group each, as the index places them.

RouteGroup Controller::roomsRoutes() {
  return {"/rooms", {}, {Route{http::verb::get, "/", {}, call(&Logic::Tabs::GetWorkPremises, {500})}}};
}

RouteGroup Controller::predefinedDiscountRoutes() {
  return {"", {}, {Route{http::verb::get, "/predefined_discounts/", {},
                         call(&Logic::Backoffice::GetPredefinedDiscounts, {500})}}};
}

RouteGroup Controller::vatGroupsRoutes() {
  return {"", {}, {Route{http::verb::get, "/vat_groups/", {}, call(&Logic::Backoffice::GetVATGroups, {500})}}};
}

RouteGroup Controller::warehousesRoutes() {
  return {"", {}, {Route{http::verb::get, "/warehouses/", {}, call(&Logic::Backoffice::GetWarehouses, {500})}}};
}

// Answers null: the operation returns no configurations.
RouteGroup Controller::webConfigRoutes() {
  return {"", {}, {Route{http::verb::get, "/web_config/", {}, call(&Logic::Backoffice::GetWebConfigs, {500})}}};
}

RouteGroup Controller::hotelRoomsRoutes() {
  return {"/hotel_rooms", {}, {Route{http::verb::get, "/", {}, call(&Logic::Backoffice::GetHotelRooms, {500})}}};
}

}  // namespace HTTP_API
