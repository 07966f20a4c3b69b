// The cloud sync round, the catch-up built on it, and the refresh of active delivery orders.
#include <chrono>
#include <mutex>
#include <utility>

#include "libs/platform/context/background.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/payments.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/scheduler_runs.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/core/sync_lock.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/Logic/link/link.h"
#include "onpremise-api/Logic/payments/payments.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {
namespace {

using namespace std::chrono_literals;
using platform::Context;
using platform::Result;

constexpr auto kRoundUnsentIssuedBillAge = 60s;
// A notice is handed to the hub, which queues it; this only bounds a stuck hand-over.
constexpr auto kNoticeTask = 10s;

// Hands a change notice to the front ends on a task of its own, so the caller never waits for the hub.
// The task holds the scheduler's bookkeeping, so that the cloud link outlives it; once closing has begun
// the notice goes out on the caller's thread instead.
void notifyFrontEnds(const Context& ctx, Seams::FrontEndNotices& link, SchedulerRuns& runs, std::string type) {
  auto hold = runs.holdScheduler();
  if (!hold) {
    link.NotifyFrontEnds(type, "");
    return;
  }
  // Refused (reported), the notice goes out on the caller's thread, as once closing has begun.
  if (!platform::RunInBackground(ctx, type + " notice", kNoticeTask,
                                 [&link, hold, type](const Context&) { link.NotifyFrontEnds(type, ""); })) {
    link.NotifyFrontEnds(type, "");
  }
}

}  // namespace

Result<void> Link::SyncCloudFunction(const Context& outer, bool sendToAll) {
  auto span = platform::tracing::StartSpan(outer, "SyncCloudFunction", kSpanType);
  const Context& ctx = span.Ctx();
  if (!status.GetConnectedStatus()) return {};

  // Rounds that overlapped would replace the open bills with two pictures of the cloud taken at different
  // times, the older one possibly last. The flag stays up from the first round's start (a waiting round
  // counts) to the last one's end, so no round clears it under another.
  {
    std::lock_guard rounds(syncRoundsMutex);
    if (syncRounds++ == 0) status.SetSyncInProgress(true);
  }
  struct RoundEnded {
    Link& c;
    ~RoundEnded() {
      std::lock_guard rounds(c.syncRoundsMutex);
      if (--c.syncRounds == 0) c.status.SetSyncInProgress(false);
    }
  } roundEnded{*this};
  std::unique_lock oneRound(syncRoundMutex);

  (void)syncRoundCloud.GetBillsFromOtherCashRegistersSync(ctx);
  const platform::Time startedAt = clock.now();
  auto received = syncRoundCloud.SyncWithCloud(ctx, sendToAll);
  if (!received) return platform::Fail(received.error());
  status.SetLastSuccessfulSyncTime(startedAt);

  // The cloud's picture replaces what was here when the round began; bills edited since survive. Routes
  // that change bills hold the same lock, so none sees the bills half replaced.
  syncLock.Lock();
  // A bill the exchange could not send is missing from the cloud's picture only for that reason.
  (void)openBills.DeleteAllOpenTabsBeforeDate(ctx, startedAt, received->UnsentBillUuids);
  (void)paymentRecords.DeleteAllProcessPaymentsBeforeDate(ctx, startedAt);
  (void)paymentRecords.CreateProcessPayments(ctx, received->ProcessPayments);
  (void)syncRoundCloud.JoinOpenTabsAndTablesLocalGrpc(ctx, received->Bills, received->Tables);
  syncLock.Unlock();
  oneRound.unlock();
  // Told once both locks are let go: a refused hand-over's report, and the broadcast in its place, then
  // hold up no route and no round.
  notifyFrontEnds(ctx, frontEndNotices, schedulerRuns, "refreshAll");
  return {};
}

Result<void> Link::SyncDataWithCloud(const Context& outer, bool sendToAll) {
  auto span = platform::tracing::StartSpan(outer, "SyncDataWithCloud", kSpanType);
  const Context& ctx = span.Ctx();
  if (auto sent = backoffice.CheckForUnsentBuyers(ctx); !sent) return sent;
  if (auto sent = issuing.CheckForUnsentIssuedBills(ctx, kRoundUnsentIssuedBillAge); !sent) return sent;
  if (auto synced = backoffice.SyncBuyers(ctx); !synced) return synced;
  (void)SyncCloudFunction(ctx, sendToAll);
  return payments.InitPaymentProvider(ctx);
}

void Link::UpdateWoltOrders(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "UpdateWoltOrders", kSpanType);
  const Context& ctx = span.Ctx();
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return;
  auto wolt = configuration.GetWoltConfiguration(ctx, config->CurrentlyUsedDatabase);
  if (!wolt || !wolt->WoltEnabled) return;
  (void)GetActiveWoltOrders(ctx);
  notifyFrontEnds(ctx, frontEndNotices, schedulerRuns, "refresh_wolt_orders");
}

}  // namespace Logic
