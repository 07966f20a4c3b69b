// Steps of the scheduler and the sync round that other parts of the system carry out: the cloud link's
// delivery-order refresh and packaging pushes, and the forecourt's steps.
#include "onpremise-api/Logic/forecourt/forecourt.h"
#include "onpremise-api/Logic/link/link.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {

platform::Result<void> Link::GetActiveWoltOrders(const platform::Context& ctx) {
  return deliveryCloud.GetActiveWoltOrders(ctx);
}
platform::Result<void> Link::SyncReturnablePackaging(const platform::Context& ctx) {
  return packagingCloud.SyncReturnablePackaging(ctx);
}
platform::Result<void> Link::SyncReturnablePackagingIssuedBills(const platform::Context& ctx) {
  return packagingCloud.SyncReturnablePackagingIssuedBills(ctx);
}
platform::Result<void> Link::InitDOMSController(const platform::Context& ctx) {
  return forecourt.InitDOMSController(ctx);
}
platform::Result<void> Link::syncFuelPumpPrices(const platform::Context& ctx) {
  return forecourt.syncFuelPumpPrices(ctx);
}
platform::Result<void> Link::syncDomsGasStationState(const platform::Context& ctx) {
  return forecourt.syncDomsGasStationState(ctx);
}

}  // namespace Logic
