#include <optional>
#include <string>
#include <utility>

#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/forecourt/forecourt.h"

namespace HTTP_API {
namespace {

// The collect route's body: the open bill that receives the transaction.
struct CollectBody {
  std::string OrderUuid;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&CollectBody::OrderUuid>("order_uuid"));
  }
};

// The collect answer: the bill after the change, null when nothing changed.
struct CollectAnswer {
  std::optional<DataStructures::OrderBill> Bill;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&CollectAnswer::Bill>("bill"));
  }
};

platform::Result<CollectAnswer> collectGasStationTransaction(Logic::Forecourt& forecourt, const platform::Context& ctx,
                                                             std::string fuelPumpId, std::string transactionId,
                                                             CollectBody body) {
  auto bill = forecourt.CollectFuelPumpTransaction(ctx, fuelPumpId, transactionId, body.OrderUuid);
  if (!bill) return platform::Fail(bill.error());
  CollectAnswer answer;
  if (!bill->UUId.empty()) answer.Bill = std::move(*bill);
  return answer;
}

}  // namespace

// The fuel station. Collecting changes an open bill, so it runs under the sync lock like the bill routes:
// its checks that the transaction is on no other bill hold only while no other edit runs.
RouteGroup ApiServer::gasStationRoutes() {
  using Logic::Forecourt;
  return {"/gas_station",
          {},
          {Route{http::verb::get, "/fuel_pumps", {}, call(&Forecourt::GetFuelPumps, {500})},
           Route{http::verb::post, "/:fuel_pump_id/collect/:tx_id", {LockParallelExecution()},
                 call(collectGasStationTransaction, {500}, Text{"fuel_pump_id"}, Text{"tx_id"}, Body<CollectBody>{})},
           Route{http::verb::post, "/:fuel_pump_id/open", {}, call(&Forecourt::OpenFuelPump, {500}, Text{"fuel_pump_id"})},
           Route{http::verb::post, "/:fuel_pump_id/close", {},
                 call(&Forecourt::CloseFuelPump, {500}, Text{"fuel_pump_id"})},
           Route{http::verb::post, "/:fuel_pump_id/clear_error", {},
                 call(&Forecourt::ClearErrorOnFuelPump, {500}, Text{"fuel_pump_id"})}}};
}

}  // namespace HTTP_API
