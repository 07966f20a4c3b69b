// Steps of the scheduler and the sync round that other parts of the system carry out: the cloud link's
// delivery-order refresh and packaging pushes, and the forecourt's steps, whose collaborator is not built
// yet. Those answer "not available" naming the collaborator, so the scheduler's rules for a failing step
// apply to them.
#include "onpremise-api/Logic/link/link.h"

namespace Logic {
namespace {

constexpr std::string_view kForecourt = "fuel forecourt";

platform::Result<void> absent(std::string_view collaborator, std::string_view operation) {
  return platform::Fail(Seams::NotAvailable(collaborator, operation));
}

}  // namespace

platform::Result<void> Link::GetActiveWoltOrders(const platform::Context& ctx) {
  return grpc->GetActiveWoltOrders(ctx);
}
platform::Result<void> Link::SyncReturnablePackaging(const platform::Context& ctx) {
  return grpc->SyncReturnablePackaging(ctx);
}
platform::Result<void> Link::SyncReturnablePackagingIssuedBills(const platform::Context& ctx) {
  return grpc->SyncReturnablePackagingIssuedBills(ctx);
}
platform::Result<void> Link::InitDOMSController(const platform::Context&) {
  return absent(kForecourt, "InitDOMSController");
}
platform::Result<void> Link::syncFuelPumpPrices(const platform::Context&) {
  return absent(kForecourt, "syncFuelPumpPrices");
}
platform::Result<void> Link::syncDomsGasStationState(const platform::Context&) {
  return absent(kForecourt, "syncDomsGasStationState");
}

}  // namespace Logic
