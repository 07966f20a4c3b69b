#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/link/link.h"

namespace HTTP_API {

// The API's routes in registration order. A middleware added to the API group (Use) reaches only what
// comes after it: "/ping" answers before the installation has a cash register because it comes first.
//
// Groups of work not built yet take their places in this order as they come (shown in brackets).
std::vector<IndexEntry> ApiServer::routeIndex() {
  return {
      Route{http::verb::get, "/ping", {}, Custom([](Request& r) { r.Status(200); })},
      Use{setusercontext()},
      Route{http::verb::get, "/", {LockParallelExecution()}, call(&Logic::Link::RefreshDatabase, {500})},
      accountsRoutes(),
      roomsRoutes(),
      configsRoutes(),
      employeesRoutes(),
      paymentTypesRoutes(),
      predefinedDiscountRoutes(),
      productsRoutes(),
      vatGroupsRoutes(),
      warehousesRoutes(),
      taxNumbersRoutes(),
      ujpRecipientsRoutes(),
      webConfigRoutes(),
      registrationRoutes(),
      printoutRoutes(),
      printoutPreviewRoutes(),
      hotelRoomsRoutes(),
      connectionStatusRoutes(),
      syncRoutes(),
      fursRoutes(),
      cashRegisterRoutes(),
      splitBillsRoutes(),
      cashDrawerRoutes(),
      buyersRoutes(),
      serverTimeRoutes(),
      posRoutes(),
      paymentIntegrationsRoutes(),
      returnablePackagingRoutes(),
      barcodeScannerRoutes(),
      depositSpecificationRoutes(),
      noticesRoutes(),
      resvoRoutes(),
      gasStationRoutes(),
      timeLogRoutes(),
      employeeTimeRoutes(),
      websocketRoutes(),
      billsRoutes(),
      tablesRoutes(),
      finishOrdersRoutes(),
      woltRoutes(),
  };
}

}  // namespace HTTP_API
