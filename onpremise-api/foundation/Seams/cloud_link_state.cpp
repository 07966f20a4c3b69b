/*
 * Plays the part of a link that never connects: calls with a Result fail with an error naming the
 * operation, while the void controls return silently, as they have no way to report.
 */
#include "onpremise-api/foundation/Seams/cloud_link_state.h"

#include "onpremise-api/foundation/Seams/errors.h"

namespace Seams {

// The hooks are taken by value and dropped on return, so none of them is ever called through this
// object.
void AbsentCloudLinkState::SetHooks(CloudHooks) {}
platform::Result<std::string> AbsentCloudLinkState::SayHelloWorld(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "SayHelloWorld"));
}
platform::Result<void> AbsentCloudLinkState::EstablishConnection(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "EstablishConnection"));
}
void AbsentCloudLinkState::ConnectGrpcStream() {}
void AbsentCloudLinkState::DisableSyncing() {}
void AbsentCloudLinkState::DisableIntervalSyncing() {}
void AbsentCloudLinkState::ClearSyncingEnabled() {}
platform::Context AbsentCloudLinkState::NewIntervalSyncingSignal() {
  // Without a link nothing could ever stop the scheduler, so its signal is already given.
  auto [ctx, stop] = platform::Context::Background().WithCancel();
  // Cancelled before it is handed out, so a loop that checks this context ends at once;
  // DisableIntervalSyncing is empty here and could not end it later.
  stop();
  return ctx;
}
platform::Result<DataStructures::CashRegisterStatus> AbsentCloudLinkState::GetCashRegisterStatus(
    const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetCashRegisterStatus"));
}

}  // namespace Seams
