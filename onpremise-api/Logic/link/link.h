// Link: the business logic's side of the cloud link and of the clock-driven background work. It owns the
// interval scheduler and its steps, the cloud sync round, the catch-up on demand, the catalogue downloads,
// the registration of the installation and the link status the front ends ask for.
//
// Locks: a sync round replaces the open bills, tables and split payments with the cloud's picture under
// the core's sync lock; rounds run one after another, never at once. The scheduler runs one at a time; its
// running flag is read and written under the interval-checking lock of the status object.
//
// Lifetime: the scheduler and the tasks it starts hold the core's scheduler bookkeeping, which also owns the
// scheduler's threads; the root closes it at the service's stop and before any area goes, which stops a
// running loop, waits for every run and task and joins the threads.
//
// It uses what LinkUses lists: the store areas it reads and writes, the cloud link, the status object, the
// registration service's address and token (a secret, never logged), the core's pieces it calls,
// backoffice (buyers, notices, cash-ups), issuing (unsent issued bills, the retention purge), payments
// (the provider choice) and the forecourt (its scheduler steps). Built last by the root; lives until the
// process ends.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/staff.h"
#include "onpremise-api/Logic/link/scheduler_ticks.h"

namespace DB {
class Schema;
class Configuration;
class OpenBills;
class Payments;
}  // namespace DB
namespace MutexLock {
class SharedStatus;
}
namespace Seams {
class CatalogueRefresh;
class CloudLinkState;
class DeliveryCloud;
class FrontEndNotices;
class PackagingCloud;
class SyncRoundCloud;
}

namespace Logic {

class Backoffice;
class Clock;
class Forecourt;
class Issuing;
class Journal;
class Payments;
class RegisterSettings;
class SchedulerRuns;
class SyncLock;

// What Link uses; every reference outlives the area (the root builds the area after them).
struct LinkUses {
  DB::Schema& schema;
  DB::Configuration& configuration;
  DB::OpenBills& openBills;
  DB::Payments& paymentRecords;
  Seams::CloudLinkState& cloudLinkState;
  Seams::CatalogueRefresh& catalogueRefresh;
  Seams::SyncRoundCloud& syncRoundCloud;
  Seams::FrontEndNotices& frontEndNotices;
  Seams::DeliveryCloud& deliveryCloud;
  Seams::PackagingCloud& packagingCloud;
  MutexLock::SharedStatus& status;
  const std::string& registrationConnector;
  const std::string& registrationJWT;  // a secret: never logged
  const Clock& clock;
  SyncLock& syncLock;
  SchedulerRuns& schedulerRuns;
  RegisterSettings& registerSettings;
  Journal& journal;
  Backoffice& backoffice;
  Issuing& issuing;
  Payments& payments;
  Forecourt& forecourt;
};

class Link : private LinkUses {
 public:
  explicit Link(const LinkUses& uses);

  // ---- interval scheduler and cloud sync round (scheduler.cpp, sync_round.cpp) ----
  //
  // The scheduler is the service's clock-driven background work. One run at a time: a start that finds
  // one running sends the journals and returns. A run starts only for an adopted installation whose first
  // download succeeded, with its cash register enabled and (when USE_WRAPPER is exactly "true") the
  // local wrapper process answering 200 to the active-database post; it then works every minute and
  // every three minutes until the cloud link's stop signal (DisableIntervalSyncing) or the root's
  // destruction. Step results are ignored: nothing but the stop ends the loop.
  //
  // The sync round pushes local changes and replaces the open bills, tables and split payments with the
  // cloud's picture under the sync lock; rounds run one after another, never at once, and the
  // sync-in-progress flag holds from the first round's start to the last one's end.
  //
  // Lifetime: the destructor stops a running loop and waits for every scheduler run and every task it
  // started, whichever thread runs them.

  // Starts StartIntervalChecking with `ctx` on a thread of its own (the core's scheduler bookkeeping owns
  // it, and the root's stop joins it) and returns at once; nothing once the scheduler is closed. The first
  // call says on the console the period of the sync rounds and what PERIODIC_CLOUD_SYNC_INTERVAL made of it
  // (periodicCloudSyncNotice); later calls and the scheduler's own runs say nothing.
  void EnableIntervalChecking(const platform::Context& ctx);
  // Runs the scheduler on the calling thread until it is stopped (see above); every step uses `ctx`.
  void StartIntervalChecking(const platform::Context& ctx);
  // The number of one-minute ticks between two sync rounds from the duration text of
  // PERIODIC_CLOUD_SYNC_INTERVAL ("5m", "1h30m", "150s"): its whole minutes, and 1 when the text is no
  // duration (empty, a bare number) or is below two minutes.
  static std::int64_t periodicCloudSyncEveryTicks(std::string_view text);
  // The console line of the sync period for PERIODIC_CLOUD_SYNC_INTERVAL as set (`text`; nothing: unset):
  // the period in use with the setting it came from ("syncing every 5 minutes (PERIODIC_CLOUD_SYNC_INTERVAL
  // \"5m\")", the default when unset); a text that is no duration, or a duration under two minutes other
  // than one minute, is named first with what became of it ("PERIODIC_CLOUD_SYNC_INTERVAL \"5\": not a
  // duration such as \"5m\"; syncing every 1 minute").
  static std::string periodicCloudSyncNotice(std::optional<std::string_view> text);
  // One sync round (the flag asks the cloud to send the result to every cash register). Success at once
  // while the cloud is not connected; the push's error otherwise, with the store left alone. Nothing
  // after a successful push fails the round.
  platform::Result<void> SyncCloudFunction(const platform::Context& ctx, bool sendToAll);
  // The catch-up on demand: unsent buyers, unsent issued bills, buyers (the first failure among them is
  // returned and ends it), then one sync round (its result ignored), then the card-terminal provider
  // choice, whose result is returned.
  platform::Result<void> SyncDataWithCloud(const platform::Context& ctx, bool sendToAll);
  // With the Wolt integration on in the catalogue set in use: refreshes the stored active delivery
  // orders from the cloud and tells the front ends ("refresh_wolt_orders"). Nothing happens when the
  // configuration can't be read or the integration is off.
  void UpdateWoltOrders(const platform::Context& ctx);

  // For tests: where the scheduler's ticks come from (the steady one-minute and three-minute tickers by
  // default), and the base address of the local wrapper process ("http://127.0.0.1:80" by default). Set
  // before any scheduler run starts.
  void SetIntervalTicksForTesting(IntervalTicksFactory ticks) { intervalTicks = std::move(ticks); }
  void SetWrapperAddressForTesting(std::string baseUrl) { wrapperAddress = std::move(baseUrl); }

  // ---- registration and link status (registration.cpp, link_status.cpp) ----
  //
  // The registration service knows installations by their UUID. Its three calls are POSTs of
  // {"token": <the installation's UUID>} to RegistrationConnector + "/api/registration/v1/...", with
  // "Authorization: Bearer " + RegistrationJWT, each within 30 s and not tied to the caller's context.
  // A call that can't be made, an answer that does not decode and a status outside 2xx fail, reported
  // (check register's 400 is the named "doesnt-exist" and is not); nothing is stored then.

  // register: stores the received name (the installation is then registered); the answer holds only
  // the name and Registered.
  platform::Result<DataStructures::OnPremiseData> SendOnPremiseToCloud(const platform::Context& ctx,
                                                                       const DataStructures::OnPremiseData& installation);
  // The registration screen's state as stored. While not adopted it asks the registration service; an
  // installation it does not know (or one never registered) gets empty open bills and tables and is
  // registered anew, and the answer is then the new name with Registered.
  platform::Result<DataStructures::OnPremiseDataFrontend> GetOnPremiseName(const platform::Context& ctx);
  // Adopted as stored, else as the registration service says; when adopted, the cloud link dials again
  // (and downloads) before the answer.
  platform::Result<bool> CheckIfAdopted(const platform::Context& ctx);
  // Probes the cloud: connected only on the answer "World", which stamps the last connection time. A
  // return of the link on a downloaded installation starts the catch-up (scheduler, a sync round for
  // every register, the stream) in the background; a loss stops the stream and the scheduler. Fails
  // only when the cloud refuses the token (the connected flag is then cleared, nothing stopped).
  platform::Result<DataStructures::ConnectionStatus> CheckConnectionStatus(const platform::Context& ctx);
  // Whether a cloud sync round runs.
  bool CheckSyncStatus(const platform::Context& ctx);
  // Whether the cloud has disabled this register: false before the first download; while connected the
  // cloud's answer, stored, a change stopping or restarting the stream and the scheduler; otherwise (or
  // when the cloud fails) the stored flag. Only store failures fail.
  platform::Result<bool> GetCashRegisterStatus(const platform::Context& ctx);

  // ---- catalogue downloads (refresh_data.cpp) ----

  // The full catalogue download of the cloud link; its outcome is not examined (the installation record
  // keeps what failed before the first download). Only a route under the sync lock calls it.
  platform::Result<void> RefreshDatabase(const platform::Context& ctx);
  // The first download, for an adopted installation that has not completed it; otherwise nothing. Waits
  // for the download (up to 150 s) and succeeds whatever its outcome; a failed read of the installation
  // record is returned.
  platform::Result<void> RefreshData(const platform::Context& ctx);

 private:
  // check register: the answer holds only Adopted, the service's "status"; when that is true the
  // credentials are fetched first (their failure does not change the answer).
  platform::Result<DataStructures::OnPremiseData> CheckStatusOnCloud(const platform::Context& ctx,
                                                                     const DataStructures::OnPremiseData& installation);
  // get credentials: stores the cloud token with the reassigned flag (the installation is then
  // adopted); an empty token fails.
  platform::Result<void> GetJwtTokenFromCloud(const platform::Context& ctx,
                                              const DataStructures::OnPremiseData& installation);

  // One registration call (registration.cpp): the status and body of the answer.
  platform::Result<std::pair<int, std::string>> registrationCall(const platform::Context& ctx, std::string_view path,
                                                                  const DataStructures::OnPremiseData& installation);
  // The catch-up after the link came back, as a background task (link_status.cpp).
  void startSync(const platform::Context& ctx);

  // ---- the scheduler's own steps (scheduler.cpp, scheduler_steps.cpp) ----

  // The scheduler's body, run under a hold.
  void runIntervalChecking(const platform::Context& ctx);
  // The start conditions past the running flag: installation, register status, cash register,
  // active-database record and the wrapper handshake. True when the scheduler may run.
  bool intervalCheckingMayStart(const platform::Context& ctx);
  // The work of one tick of each ticker; `minute` counts the one-minute ticks of this run.
  void oneMinuteWork(const platform::Context& ctx, std::int64_t& minute, std::int64_t everyTicks);
  void threeMinuteWork(const platform::Context& ctx);

  // Steps of the scheduler carried out elsewhere (scheduler_steps.cpp): the first three by the cloud link,
  // the last three by the forecourt. The resend of unsent issued bills and the retention purge are
  // issued-bill operations (issued_bill_retention.cpp).
  //
  // Replaces the stored active delivery orders with the cloud's.
  platform::Result<void> GetActiveWoltOrders(const platform::Context& ctx);
  // Push the unsent returnable-packaging records, and the unsent returnable-packaging bills.
  platform::Result<void> SyncReturnablePackaging(const platform::Context& ctx);
  platform::Result<void> SyncReturnablePackagingIssuedBills(const platform::Context& ctx);
  // Forecourt: makes or keeps the forecourt client and retries the clears of sold fuel transactions;
  // pushes changed fuel prices to the forecourt; sends the station's state to the cloud.
  platform::Result<void> InitDOMSController(const platform::Context& ctx);
  platform::Result<void> syncFuelPumpPrices(const platform::Context& ctx);
  platform::Result<void> syncDomsGasStationState(const platform::Context& ctx);

 private:
  // The scheduler runs: read and written only under the interval-checking lock of the status object.
  bool isIntervalCheckingEnabled = false;
  IntervalTicksFactory intervalTicks = [] { return NewSteadyIntervalTicks(); };
  std::string wrapperAddress = "http://127.0.0.1:80";
  std::once_flag syncPeriodTold;
  // Sync rounds one at a time; the rounds started and not ended (waiting ones included), under
  // syncRoundsMutex, keep the sync-in-progress flag up.
  std::mutex syncRoundMutex;
  std::mutex syncRoundsMutex;
  int syncRounds = 0;
};

}  // namespace Logic
