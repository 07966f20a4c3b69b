// The cloud sync round, the catch-up built on it, and the refresh of active delivery orders.
#include <chrono>
#include <mutex>
#include <utility>

#include "libs/platform/context/background.h"
#include "onpremise-api/Logic/link/link.h"

namespace Logic {
namespace {

using namespace std::chrono_literals;
using platform::Context;
using platform::Result;

constexpr auto kUnsentIssuedBillAge = 60s;
// A notice is handed to the hub, which queues it; this only bounds a stuck hand-over.
constexpr auto kNoticeTask = 10s;

// Hands a change notice to the front ends on a task of its own, so the caller never waits for the hub.
void notifyFrontEnds(const Context& ctx, const std::shared_ptr<Seams::CloudLink>& link, std::string type) {
  platform::RunInBackground(ctx, type + " notice", kNoticeTask,
                            [link, type](const Context&) { link->NotifyFrontEnds(type, ""); });
}

}  // namespace

Result<void> Link::SyncCloudFunction(const Context& outer, bool sendToAll) {
  auto span = platform::tracing::StartSpan(outer, "SyncCloudFunction", kSpanType);
  const Context& ctx = span.Ctx();
  if (!mutexLock->GetConnectedStatus()) return {};

  // Rounds that overlapped would replace the open bills with two pictures of the cloud taken at different
  // times, the older one possibly last. The flag stays up from the first round's start (a waiting round
  // counts) to the last one's end, so no round clears it under another.
  {
    std::lock_guard rounds(syncRoundsMutex);
    if (syncRounds++ == 0) mutexLock->SetSyncInProgress(true);
  }
  struct RoundEnded {
    Link& c;
    ~RoundEnded() {
      std::lock_guard rounds(c.syncRoundsMutex);
      if (--c.syncRounds == 0) c.mutexLock->SetSyncInProgress(false);
    }
  } roundEnded{*this};
  std::lock_guard oneRound(syncRoundMutex);

  (void)grpc->GetBillsFromOtherCashRegistersSync(ctx);
  const platform::Time startedAt = now();
  auto received = grpc->SyncWithCloud(ctx, sendToAll);
  if (!received) return platform::Fail(received.error());
  mutexLock->SetLastSuccessfulSyncTime(startedAt);

  // The cloud's picture replaces what was here when the round began; bills edited since survive. Routes
  // that change bills hold the same lock, so none sees the bills half replaced.
  syncMutex.Lock();
  // A bill the exchange could not send is missing from the cloud's picture only for that reason.
  (void)db->DeleteAllOpenTabsBeforeDate(ctx, startedAt, received->UnsentBillUuids);
  (void)db->DeleteAllProcessPaymentsBeforeDate(ctx, startedAt);
  (void)db->CreateProcessPayments(ctx, received->ProcessPayments);
  (void)grpc->JoinOpenTabsAndTablesLocalGrpc(ctx, received->Bills, received->Tables);
  notifyFrontEnds(ctx, grpc, "refreshAll");
  syncMutex.Unlock();
  return {};
}

Result<void> Link::SyncDataWithCloud(const Context& outer, bool sendToAll) {
  auto span = platform::tracing::StartSpan(outer, "SyncDataWithCloud", kSpanType);
  const Context& ctx = span.Ctx();
  if (auto sent = backoffice.CheckForUnsentBuyers(ctx); !sent) return sent;
  if (auto sent = issuing.CheckForUnsentIssuedBills(ctx, kUnsentIssuedBillAge); !sent) return sent;
  if (auto synced = backoffice.SyncBuyers(ctx); !synced) return synced;
  (void)SyncCloudFunction(ctx, sendToAll);
  return payments.InitPaymentProvider(ctx);
}

void Link::UpdateWoltOrders(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "UpdateWoltOrders", kSpanType);
  const Context& ctx = span.Ctx();
  auto config = db->GetDatabaseConfig(ctx);
  if (!config) return;
  auto wolt = db->GetWoltConfiguration(ctx, config->CurrentlyUsedDatabase);
  if (!wolt || !wolt->WoltEnabled) return;
  (void)GetActiveWoltOrders(ctx);
  notifyFrontEnds(ctx, grpc, "refresh_wolt_orders");
}

}  // namespace Logic
