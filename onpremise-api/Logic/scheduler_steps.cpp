// Steps of the scheduler and the sync round whose collaborators are not built yet. Each answers "not
// available" naming the collaborator, so the scheduler's rules for a failing step apply to them: the
// three-minute work ends after the unsent buyers, and the catch-up (SyncDataWithCloud) ends before the
// sync round.
#include "onpremise-api/Logic/controller.h"

namespace Logic {
namespace {

constexpr std::string_view kCloudLink = "cloud link";
constexpr std::string_view kIssuedBills = "issued bills";
constexpr std::string_view kForecourt = "fuel forecourt";

platform::Result<void> absent(std::string_view collaborator, std::string_view operation) {
  return platform::Fail(Seams::NotAvailable(collaborator, operation));
}

}  // namespace

platform::Result<void> Controller::GetActiveWoltOrders(const platform::Context&) {
  return absent(kCloudLink, "GetActiveWoltOrders");
}
platform::Result<void> Controller::SyncReturnablePackaging(const platform::Context&) {
  return absent(kCloudLink, "SyncReturnablePackaging");
}
platform::Result<void> Controller::SyncReturnablePackagingIssuedBills(const platform::Context&) {
  return absent(kCloudLink, "SyncReturnablePackagingIssuedBills");
}
platform::Result<void> Controller::CheckForUnsentIssuedBills(const platform::Context&, platform::Duration) {
  return absent(kIssuedBills, "CheckForUnsentIssuedBills");
}
platform::Result<void> Controller::DeleteSyncedBillsOlderThanRetention(const platform::Context&) {
  return absent(kIssuedBills, "DeleteSyncedBillsOlderThanRetention");
}
platform::Result<void> Controller::InitDOMSController(const platform::Context&) {
  return absent(kForecourt, "InitDOMSController");
}
platform::Result<void> Controller::syncFuelPumpPrices(const platform::Context&) {
  return absent(kForecourt, "syncFuelPumpPrices");
}
platform::Result<void> Controller::syncDomsGasStationState(const platform::Context&) {
  return absent(kForecourt, "syncDomsGasStationState");
}

}  // namespace Logic
