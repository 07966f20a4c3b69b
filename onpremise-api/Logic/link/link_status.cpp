// The state of the cloud link as the front ends poll it, and what a change of it starts or stops.
#include <chrono>

#include "libs/platform/context/background.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/link/link.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {
namespace {

using namespace std::chrono_literals;

// The catch-up's sync round gives up after this.
constexpr auto kCatchUpTimeout = 60s;

}  // namespace

// Probes the cloud and acts only on a change of state, so front ends may poll it often without
// starting a second catch-up or stopping twice.
platform::Result<DataStructures::ConnectionStatus> Link::CheckConnectionStatus(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "CheckConnectionStatus", kSpanType);
  auto installation = configuration.GetOnPremiseData(span.Ctx());
  if (!installation) return platform::Fail(installation.error());
  // Must be read before the probe's result overwrites it, or no change could be seen.
  const bool wasConnected = status.GetConnectedStatus();

  auto hello = cloudLinkState.SayHelloWorld(span.Ctx());
  if (!hello) {
    // The cloud refused the token: not connected, and the front end shows why.
    status.SetConnectedStatus(false);
    return platform::Fail(hello.error());
  }
  // Any other answer, such as "Hi", counts as not connected but is no error.
  const bool connected = *hello == "World";
  status.SetConnectedStatus(connected);
  if (connected) {
    // Set only on success, so during an outage the answer still carries the time of the last good
    // probe.
    status.SetLastSuccessfulTime(clock.now());
    if (!wasConnected && installation->Adopted && installation->SuccessfulFirstDownload) startSync(span.Ctx());
  } else if (wasConnected) {
    cloudLinkState.ClearSyncingEnabled();
    cloudLinkState.DisableSyncing();
    cloudLinkState.DisableIntervalSyncing();
  }
  return DataStructures::ConnectionStatus{connected, status.GetLastSuccessfulTime()};
}

// Runs in the background so that the poll is not held up by a sync round. The task captures this,
// so the Link must outlive it.
void Link::startSync(const platform::Context& ctx) {
  // Refused (reported): the minute's round catches up instead, and the stream keeper reopens the stream.
  (void)platform::RunInBackground(ctx, "catch-up with the cloud", kCatchUpTimeout, [this](const platform::Context& ctx) {
    // Gets a context of its own, not that of the task, which ends with the catch-up.
    EnableIntervalChecking(platform::Context::Background());
    (void)SyncDataWithCloud(ctx, true);
    cloudLinkState.ConnectGrpcStream();
  });
}

bool Link::CheckSyncStatus(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "CheckSyncStatus", kSpanType);
  return status.GetSyncInProgress();
}

platform::Result<bool> Link::GetCashRegisterStatus(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetCashRegisterStatus", kSpanType);
  auto installation = configuration.GetOnPremiseData(span.Ctx());
  if (!installation) return platform::Fail(installation.error());
  // False means enabled: a register that is not yet set up is not blocked.
  if (!installation->Adopted || !installation->SuccessfulFirstDownload) return false;
  auto local = configuration.GetCashRegisterStatus(span.Ctx());
  if (!local) return platform::Fail(local.error());
  if (!status.GetConnectedStatus()) return local->Disabled;
  auto remote = cloudLinkState.GetCashRegisterStatus(span.Ctx());
  if (!remote) return local->Disabled;
  // Stored before syncing is touched. If the store fails, the old flag remains and the next call
  // sees the same difference and acts on it then.
  if (auto stored = configuration.UpdateCashRegisterStatus(span.Ctx(), *remote); !stored) {
    return platform::Fail(stored.error());
  }
  // local still holds the flag from before the store, so only a change acts. Disabled on both
  // sides stops nothing again.
  if (remote->Disabled && !local->Disabled) {
    cloudLinkState.DisableSyncing();
    cloudLinkState.DisableIntervalSyncing();
  } else if (!remote->Disabled && local->Disabled) {
    EnableIntervalChecking(platform::Context::Background());
    cloudLinkState.ConnectGrpcStream();
  }
  return remote->Disabled;
}

}  // namespace Logic
