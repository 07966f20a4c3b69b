// The state of the cloud link as the front ends poll it, and what a change of it starts or stops.
#include <chrono>

#include "libs/platform/context/background.h"
#include "onpremise-api/DB/db.h"
#include "onpremise-api/Logic/link/link.h"

namespace Logic {
namespace {

using namespace std::chrono_literals;

// The catch-up's sync round gives up after this.
constexpr auto kCatchUpTimeout = 60s;

}  // namespace

platform::Result<DataStructures::ConnectionStatus> Link::CheckConnectionStatus(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "CheckConnectionStatus", kSpanType);
  auto installation = db->GetOnPremiseData(span.Ctx());
  if (!installation) return platform::Fail(installation.error());
  const bool wasConnected = mutexLock->GetConnectedStatus();

  auto hello = grpc->SayHelloWorld(span.Ctx());
  if (!hello) {
    // The cloud refused the token: not connected, and the front end shows why.
    mutexLock->SetConnectedStatus(false);
    return platform::Fail(hello.error());
  }
  const bool connected = *hello == "World";
  mutexLock->SetConnectedStatus(connected);
  if (connected) {
    mutexLock->SetLastSuccessfulTime(now());
    if (!wasConnected && installation->Adopted && installation->SuccessfulFirstDownload) startSync(span.Ctx());
  } else if (wasConnected) {
    grpc->ClearSyncingEnabled();
    grpc->DisableSyncing();
    grpc->DisableIntervalSyncing();
  }
  return DataStructures::ConnectionStatus{connected, mutexLock->GetLastSuccessfulTime()};
}

void Link::startSync(const platform::Context& ctx) {
  platform::RunInBackground(ctx, "catch-up with the cloud", kCatchUpTimeout, [this](const platform::Context& ctx) {
    EnableIntervalChecking(platform::Context::Background());
    (void)SyncDataWithCloud(ctx, true);
    grpc->ConnectGrpcStream();
  });
}

bool Link::CheckSyncStatus(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "CheckSyncStatus", kSpanType);
  return mutexLock->GetSyncInProgress();
}

platform::Result<bool> Link::GetCashRegisterStatus(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetCashRegisterStatus", kSpanType);
  auto installation = db->GetOnPremiseData(span.Ctx());
  if (!installation) return platform::Fail(installation.error());
  if (!installation->Adopted || !installation->SuccessfulFirstDownload) return false;
  auto local = db->GetCashRegisterStatus(span.Ctx());
  if (!local) return platform::Fail(local.error());
  if (!mutexLock->GetConnectedStatus()) return local->Disabled;
  auto cloud = grpc->GetCashRegisterStatus(span.Ctx());
  if (!cloud) return local->Disabled;
  if (auto stored = db->UpdateCashRegisterStatus(span.Ctx(), *cloud); !stored) return platform::Fail(stored.error());
  if (cloud->Disabled && !local->Disabled) {
    grpc->DisableSyncing();
    grpc->DisableIntervalSyncing();
  } else if (!cloud->Disabled && local->Disabled) {
    EnableIntervalChecking(platform::Context::Background());
    grpc->ConnectGrpcStream();
  }
  return cloud->Disabled;
}

}  // namespace Logic
