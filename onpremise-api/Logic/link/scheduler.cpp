// The interval scheduler: its start conditions, the wrapper handshake, its loop and the work of each tick.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "libs/CommonLib/Http/http.h"
#include "libs/platform/context/background.h"
#include "libs/platform/context/stop.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/core/scheduler_runs.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/Logic/link/link.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {
namespace {

using namespace std::chrono_literals;
using platform::Context;

// Age after which an unsent issued bill is sent again by the three-minute work; younger ones may still be
// on their first way.
constexpr auto kUnsentIssuedBillAge = 60s;
// The returnable-packaging pushes run on the scheduler's context and rely on the cloud link's limit per
// call; the background task's own deadline is not handed to them.
constexpr auto kPackagingPushTask = 10min;
constexpr std::string_view kWrapperPath = "/set_active_db_details";

constexpr const char* kSyncIntervalVariable = "PERIODIC_CLOUD_SYNC_INTERVAL";

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Holds the interval-checking lock of the status object for a scope.
class IntervalCheckingLock {
 public:
  explicit IntervalCheckingLock(MutexLock::SharedStatus& status) : status_(status) {
    status_.LockIsIntervalCheckingEnabled();
  }
  ~IntervalCheckingLock() { status_.UnlockIsIntervalCheckingEnabled(); }
  IntervalCheckingLock(const IntervalCheckingLock&) = delete;
  IntervalCheckingLock& operator=(const IntervalCheckingLock&) = delete;

 private:
  MutexLock::SharedStatus& status_;
};

class SteadyIntervalTicks final : public IntervalTicks {
 public:
  SteadyIntervalTicks(platform::Duration oneMinute, platform::Duration threeMinutes)
      : oneMinute_(TickGrid::Clock::now(), oneMinute), threeMinutes_(TickGrid::Clock::now(), threeMinutes) {}

  IntervalTick Wait(const Context& stop) override {
    for (;;) {
      if (stop.Done()) return IntervalTick::Stopped;
      const auto now = TickGrid::Clock::now();
      const bool minuteFirst = oneMinute_.Due() <= threeMinutes_.Due();
      TickGrid& next = minuteFirst ? oneMinute_ : threeMinutes_;
      if (next.Due() <= now) {
        next.Take(now);
        return minuteFirst ? IntervalTick::OneMinute : IntervalTick::ThreeMinutes;
      }
      (void)stop.WaitDone(next.Due() - now);
    }
  }

 private:
  TickGrid oneMinute_;
  TickGrid threeMinutes_;
};

}  // namespace

void TickGrid::Take(Clock::time_point now) {
  const auto passed = std::max(now - start_, Clock::duration::zero());
  const auto period = std::chrono::duration_cast<Clock::duration>(period_);
  due_ = start_ + (passed / period + 1) * period;
}

std::unique_ptr<IntervalTicks> NewSteadyIntervalTicks(platform::Duration oneMinute, platform::Duration threeMinutes) {
  return std::make_unique<SteadyIntervalTicks>(oneMinute, threeMinutes);
}

std::int64_t Link::periodicCloudSyncEveryTicks(std::string_view text) {
  auto period = platform::ParseDuration(text);
  if (!period || *period < 2min) return 1;
  return std::chrono::duration_cast<std::chrono::minutes>(*period).count();
}

std::string Link::periodicCloudSyncNotice(std::optional<std::string_view> text) {
  if (!text) return "syncing every 1 minute (" + std::string(kSyncIntervalVariable) + " unset: the default)";
  const std::string setting = std::string(kSyncIntervalVariable) + " \"" + std::string(*text) + "\"";
  auto period = platform::ParseDuration(*text);
  if (!period) return setting + ": not a duration such as \"5m\"; syncing every 1 minute";
  if (*period < 2min && *period != 1min) return setting + ": under 2 minutes; syncing every 1 minute";
  const std::int64_t minutes = periodicCloudSyncEveryTicks(*text);
  return "syncing every " + std::to_string(minutes) + (minutes == 1 ? " minute (" : " minutes (") + setting + ")";
}

void Link::EnableIntervalChecking(const Context& ctx) {
  // Said at start-up, whether or not the scheduler can run yet: an operator sees at once the period in
  // use and what a setting became, and each later scheduler run reads the setting again without a word.
  std::call_once(syncPeriodTold, [] {
    const char* setting = std::getenv(kSyncIntervalVariable);
    const std::string notice =
        periodicCloudSyncNotice(setting ? std::optional<std::string_view>(setting) : std::nullopt);
    std::printf("%s\n", notice.c_str());
    std::fflush(stdout);
  });
  // The scheduler runs until the service stops, so it gets a thread of its own rather than a
  // deadline-bound background task; the thread is the bookkeeping's, which the stop joins.
  auto started = schedulerRuns.runOnThread([this, ctx = ctx.Detached()] { runIntervalChecking(ctx); });
  if (!started) CustomSentry::CaptureError(ctx, platform::Error::Wrap(started.error(), "interval scheduler"));
}

void Link::StartIntervalChecking(const Context& ctx) {
  auto hold = schedulerRuns.holdScheduler();
  if (!hold) return;
  runIntervalChecking(ctx);
}

void Link::runIntervalChecking(const Context& ctx) {
  // The journals go on every call, also when another run is already at work.
  (void)journal.syncJournalEvents(ctx);
  (void)journal.syncGasStationJournalEvents(ctx);

  {
    IntervalCheckingLock lock(status);
    if (isIntervalCheckingEnabled) return;
    isIntervalCheckingEnabled = true;
  }
  struct ClearRunning {
    Link& c;
    ~ClearRunning() {
      IntervalCheckingLock lock(c.status);
      c.isIntervalCheckingEnabled = false;
    }
  } clearRunning{*this};

  if (!intervalCheckingMayStart(ctx)) return;

  // The loop ends on the cloud link's signal or on the scheduler's close (the service's stop, the root's
  // end). The steps' context ends with the close too, so that a call under way ends at once, and carries
  // that end as their stop: what fails from then on is the stop's doing, not a fault.
  const Context signal = cloudLinkState.NewIntervalSyncingSignal();
  auto [loopStop, stopLoop] = signal.WithCancel();
  auto [run, stopRun] = ctx.WithCancel();
  const Context runCtx = platform::WithStop(run, run);
  const auto forgetStop = schedulerRuns.stopLoopOnClose([stopLoop, stopRun] {
    stopLoop();
    stopRun();
  });

  UpdateWoltOrders(runCtx);
  (void)backoffice.SyncBuyers(runCtx);
  (void)InitDOMSController(runCtx);

  auto ticks = intervalTicks();
  const std::int64_t everyTicks = periodicCloudSyncEveryTicks(environment(kSyncIntervalVariable));

  (void)syncFuelPumpPrices(runCtx);
  (void)syncDomsGasStationState(runCtx);

  std::int64_t minute = 0;
  for (;;) {
    switch (ticks->Wait(loopStop)) {
      case IntervalTick::Stopped:
        return;
      case IntervalTick::OneMinute:
        oneMinuteWork(runCtx, minute, everyTicks);
        break;
      case IntervalTick::ThreeMinutes:
        threeMinuteWork(runCtx);
        break;
    }
  }
}

bool Link::intervalCheckingMayStart(const Context& ctx) {
  auto installation = configuration.GetOnPremiseData(ctx);
  if (!installation || !installation->Adopted || !installation->SuccessfulFirstDownload) return false;
  auto status = configuration.GetCashRegisterStatus(ctx);
  if (!status || status->Disabled) return false;
  auto cashRegister = registerSettings.GetCashRegister(ctx);
  if (!cashRegister) return false;

  DataStructures::DBInfo info;
  info.Client = cashRegister->ClientName;
  info.CashRegisterName = cashRegister->CashRegisterId;
  info.BusinessUnitName = cashRegister->BusinessUnit.Name;
  info.BusinessUnitCode = cashRegister->BusinessUnit.BusinessUnitCode;
  auto body = platform::json::Encode(info);
  if (!body) {
    CustomSentry::CaptureError(ctx, body.error());
    return false;
  }

  if (environment("USE_WRAPPER") != "true") return true;
  // The wrapper process keeps the service off until it knows which installation runs; Call reports a
  // failed exchange itself.
  auto answer = Http::Call(ctx, "POST", wrapperAddress + std::string(kWrapperPath), std::move(*body),
                           Http::Header{{"Content-Type", "application/json"}});
  return answer.Err.Empty() && answer.StatusCode == 200;
}

void Link::oneMinuteWork(const Context& outer, std::int64_t& minute, std::int64_t everyTicks) {
  auto transaction = platform::tracing::StartTransaction(outer, "StartIntervalCheckingOneMinute", "scheduler");
  const Context& ctx = transaction.Ctx();
  UpdateWoltOrders(ctx);
  // The pushes run beside the scheduler and may overlap the next tick's; each keeps the root alive
  // while it runs.
  for (auto push : {&Link::SyncReturnablePackaging, &Link::SyncReturnablePackagingIssuedBills}) {
    auto hold = schedulerRuns.holdScheduler();
    if (!hold) break;
    // Refused (reported): what is unsent stays so, and the next minute's run pushes it.
    (void)platform::RunInBackground(outer, "push returnable packaging", kPackagingPushTask,
                                    [this, hold, push, outer](const Context&) { (void)(this->*push)(outer); });
  }
  (void)backoffice.SyncCashRegisterNotices(ctx);
  (void)backoffice.SyncDepositSpecifications(ctx);
  (void)journal.syncJournalEvents(ctx);
  (void)journal.syncGasStationJournalEvents(ctx);
  ++minute;
  if (minute % everyTicks == 0) (void)SyncCloudFunction(ctx, false);
  (void)InitDOMSController(ctx);
  (void)syncFuelPumpPrices(ctx);
  (void)syncDomsGasStationState(ctx);
}

void Link::threeMinuteWork(const Context& outer) {
  auto transaction = platform::tracing::StartTransaction(outer, "StartIntervalCheckingThreeMinutes", "scheduler");
  const Context& ctx = transaction.Ctx();
  if (!status.GetConnectedStatus()) return;
  (void)issuing.DeleteSyncedBillsOlderThanRetention(ctx);
  if (!backoffice.CheckForUnsentBuyers(ctx)) return;
  if (!issuing.CheckForUnsentIssuedBills(ctx, kUnsentIssuedBillAge)) return;
  if (auto synced = backoffice.SyncBuyers(ctx); !synced) CustomSentry::CaptureError(ctx, synced.error());
}

}  // namespace Logic
