// Forecourt: the fuel station. It keeps the forecourt client made from the register's forecourt
// settings, lists the pumps for the front ends, puts pump transactions on open bills and settles them
// around issuing, opens, closes and clears pumps, pushes catalogue prices into the controller, reports the
// station to the cloud and writes the fuel-station journal.
//
// The client: `DOMSController` is replaced only by InitDOMSController and closeDOMSController, under
// `domsMutex`; every other operation takes one copy of the reference (domsClient, an atomic read that
// never waits for a dial) and makes all its calls on that copy. An absent client counts as disconnected.
// InitDOMSController never waits for another run: one that finds a run in progress returns at once
// without an error, and the next tick catches up. Its Connect is bounded by kConnectTimeout. What a run
// or the destructor has to report under `domsMutex` is reported once they have let it go.
//
// The last forecourt error (text and time) is guarded by `domsErrorMutex`, never taken before
// `domsMutex`; the state report is its only reader.
//
// Settling a bill's fuel lines, in the order issuing calls them: lockFuelPumpTransactionForBill collects
// (locks) every fuel line's transaction, checked against the line it was sold on, and keeps what the
// controller answered; recordFuelSettlement writes that into the store's settlement records just before
// the issued bill is stored; clearFuelPumpTransactionIfPresent clears from those records (never from the
// client's cache) and drops each record once cleared; unlockFuelPumpTransactionIfPresent runs on every
// way out and unlocks what was collected unless the issued bill was stored, whose transactions stay
// locked for their clear. A clear that fails is retried by SettlePendingFuelTransactions (the scheduler's
// forecourt step, which runs at start-up too), each failure reported; a record whose issued bill was
// never stored is unlocked and dropped there.
//
// Journal events go through the core's journal starter, started only after the action succeeded.
//
// Built by the root after the core and tabs with what ForecourtUses lists: the store areas it reads and
// writes, the forecourt seam of the cloud link (the station report), the clock, the register settings, the
// journal starter and tabs (fuel lines go on open bills through it). The destructor closes the client.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/CommonLib/DataStructures/doms_gas_station_state.h"
#include "libs/CommonLib/DataStructures/gas_station_journal.h"
#include "libs/DOMS/client.h"
#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/staff.h"

namespace DB {
class Schema;
class Configuration;
class Catalogue;
class OpenBills;
class IssuedBills;
class Journals;
class FuelSettlements;
struct FuelSettlement;
}  // namespace DB
namespace Seams {
class ForecourtCloud;
}

namespace Logic {

class Clock;
class Journal;
class RegisterSettings;
class Tabs;

// The pump list of the front ends: "fuel_pumps" null while the forecourt is off or disconnected.
struct GasStationFuelPumps {
  platform::List<DataStructures::FuelPump> FuelPumps;
  bool DomsReady = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = GasStationFuelPumps;
    return Fields(Field<&T::FuelPumps>("fuel_pumps"), Field<&T::DomsReady>("doms_ready"));
  }
};

// What Forecourt uses; every reference outlives the area (the root builds the area after them).
struct ForecourtUses {
  DB::Schema& schema;
  DB::Configuration& configuration;
  DB::Catalogue& catalogue;
  DB::OpenBills& openBills;
  DB::IssuedBills& issuedBills;
  DB::Journals& journals;
  DB::FuelSettlements& fuelSettlements;
  Seams::ForecourtCloud& forecourtCloud;
  const Clock& clock;
  RegisterSettings& registerSettings;
  Journal& journal;
  Tabs& tabs;
};

class Forecourt : private ForecourtUses {
 public:
  // Makes a client from its settings with the disconnect callback registered; it does not connect.
  using DisconnectHandler = std::function<void(const platform::Error& cause)>;
  using ClientFactory =
      std::function<std::shared_ptr<DOMS::DOMSClient>(const DOMS::Config& cfg, DisconnectHandler onDisconnect)>;
  // Grade id to a copy of its catalogue product (price-list price applied).
  using ProductMapping = std::map<std::string, DataStructures::Product>;

  static constexpr platform::Duration kConnectTimeout = std::chrono::seconds(30);
  static constexpr platform::Duration kSnapshotTimeout = std::chrono::seconds(20);
  static constexpr platform::Duration kPollInterval = std::chrono::seconds(30);

  explicit Forecourt(const ForecourtUses& uses);
  ~Forecourt();

  // Replaces the client factory (the real client by default); before the area is shared.
  void SetClientFactoryForTesting(ClientFactory factory) { clientFactory = std::move(factory); }

  // ---- the client and the lookups (doms.cpp) ----

  // A client exists and is connected, and the register's forecourt configuration is enabled.
  bool isDOMSIntegrationEnabled(const platform::Context& ctx);
  // The configuration is enabled, maps this register to a POS id, and the client is connected.
  bool isDOMSReadyForCashRegister(const platform::Context& ctx);
  // Keeps, replaces or closes the client after the register's forecourt configuration, then retries the
  // pending clears (SettlePendingFuelTransactions). Store errors, the register's missing POS-id mapping
  // (ErrCashRegisterNotMappedToGasStations), a failed Connect and a client that did not come up
  // (ErrDOMSControllerNotReady) are returned, the last three recorded as the last error; else the retry's.
  // The scheduler's step and the catalogue refresh's start-up task.
  platform::Result<void> InitDOMSController(const platform::Context& ctx);
  // Records the error's text and the present moment; nothing for an empty error.
  void setDOMSLastError(const platform::Error& err);
  void clearDOMSLastError();
  std::pair<std::string, platform::Time> getDOMSLastError() const;
  std::shared_ptr<DOMS::DOMSClient> domsClient() const { return DOMSController.load(); }
  // None while the integration is off; store errors returned. A product that can't be read is left out.
  platform::Result<std::optional<ProductMapping>> getDOMSProductMapping(const platform::Context& ctx);
  platform::Result<GasStationFuelPumps> GetFuelPumps(const platform::Context& ctx);
  // The pump's cached buffer entry with that sequence number, if the integration is on and holds one.
  std::optional<DOMS::TransactionBufferEntry> getFuelPumpTransactionById(const platform::Context& ctx,
                                                                         const std::string& fuelPumpId,
                                                                         const std::string& transactionId);
  // The grade's current controller price (6 decimals); none when off or absent; a price that does not
  // parse is reported and returned.
  platform::Result<std::optional<std::int64_t>> getFuelPriceByGradeId(const platform::Context& ctx,
                                                                     const std::string& gradeId);
  // The price at the grade's last position in the first price group; none when it has none there.
  static platform::Result<std::optional<std::int64_t>> domsPriceForGrade(const DOMS::Decimals& decimals,
                                                                         const std::string& gradeId,
                                                                         const DOMS::PriceSet& prices);

  // ---- fuel transactions on bills (fuel_transactions.cpp, fuel_settlement.cpp) ----

  platform::Result<bool> isFuelTransactionAlreadyOnOrderBill(const platform::Context& ctx,
                                                             const std::string& fuelPumpId,
                                                             const std::string& transactionId,
                                                             const std::string& billUuid);
  // Adds the buffered transaction to the open bill as a fuel line whose total is the money due; an
  // empty bill when nothing was added (off, not buffered, already on this bill). Refused: a transaction on
  // another open bill, one an issued bill sold that waits for its clear, a volume under 0.01 or a value
  // that is no number, a grade without a product. Run under the sync lock.
  platform::Result<DataStructures::OrderBill> CollectFuelPumpTransaction(const platform::Context& ctx,
                                                                       const std::string& fuelPumpId,
                                                                       const std::string& transactionId,
                                                                       const std::string& billUuid);
  // Nothing for a bill without fuel lines. Else refused unless the forecourt is ready for this register,
  // every fuel line names its transaction and pump as texts and no transaction waits for a clear; then
  // each transaction is collected and must be the line's grade, volume and money. A refusal unlocks what
  // was collected.
  platform::Result<void> lockFuelPumpTransactionForBill(const platform::Context& ctx,
                                                        const DataStructures::OrderBill& bill);
  // Stores the settlement records of what the lock collected for `bill`, to be issued as `issuedBillUuid`.
  platform::Result<void> recordFuelSettlement(const platform::Context& ctx, const DataStructures::OrderBill& bill,
                                              const std::string& issuedBillUuid);
  // Clears the recorded transactions of `bill`; a failed clear is reported and left to the retry.
  platform::Result<void> clearFuelPumpTransactionIfPresent(const platform::Context& ctx,
                                                           const DataStructures::OrderBill& bill);
  platform::Result<void> unlockFuelPumpTransactionIfPresent(const platform::Context& ctx,
                                                            const DataStructures::OrderBill& bill);
  // Clears every recorded transaction of a stored issued bill, unlocks and drops those of a bill never
  // stored; skips the records of issues in progress. Returns the first failure (each is reported).
  platform::Result<void> SettlePendingFuelTransactions(const platform::Context& ctx);

  // ---- pump commands and prices (pump_control.cpp) ----

  // The acting employee holds PermissionToggleFuelPump.
  bool canToggleFuelPumpState(const platform::Context& ctx);
  platform::Result<void> OpenFuelPump(const platform::Context& ctx, const std::string& fuelPumpId);
  platform::Result<void> CloseFuelPump(const platform::Context& ctx, const std::string& fuelPumpId);
  // Needs the same permission as opening.
  platform::Result<void> ClearErrorOnFuelPump(const platform::Context& ctx, const std::string& fuelPumpId);
  platform::Result<void> syncFuelPumpPrices(const platform::Context& ctx);
  // The 6-decimal price as the controller's raw text with `decimals` (clamped to 0..6), halves up.
  static std::string domsUnscaledPrice(std::int64_t price, std::int64_t decimals);
  // "01".."99", the one after `current`.
  static std::string nextPriceSetId(std::string_view current);

  // ---- the station report (station_state.cpp) ----

  // The snapshot, and whether there is one to send (the configuration read and enabled).
  std::pair<CommonLib::DataStructures::DomsGasStationState, bool> buildDomsGasStationState(
      const platform::Context& ctx);
  platform::Result<void> syncDomsGasStationState(const platform::Context& ctx);

  // ---- the fuel-station journal (gas_station_journal.cpp) ----

  // Writes one event with the register and the context's employee; failures are reported, not returned.
  void createGasStationJournalEvent(const platform::Context& ctx, const std::string& fuelPumpId,
                                    const std::string& orderUuid, const platform::Time& at, std::string_view type,
                                    CommonLib::DataStructures::GasStationJournalEventData payload);

 private:
  // What the lock collected of one fuel line, kept until the issue records or releases it.
  struct Collected {
    std::string FuelPumpId;
    std::string TransSeqNo;
    std::string VolumeRaw;
    std::string MoneyRaw;
    std::string ProductUUId;
    std::string ProductId;
    std::string ProductName;
  };
  // One issue in progress of an open bill.
  struct Issue {
    std::vector<Forecourt::Collected> Taken;
    std::string IssuedBillUuid;  // set once its settlement is recorded
  };

  // What a step under domsMutex has to report (with the context to report it in), reported once the
  // mutex is let go.
  using PendingReports = std::vector<std::pair<platform::Context, platform::Error>>;
  // InitDOMSController's client step; what it has to report goes into `reports`. REQUIRES: domsMutex is
  // held.
  platform::Result<void> initClient(const platform::Context& ctx, PendingReports& reports);
  // A close that fails goes into `reports`. REQUIRES: domsMutex is held.
  void closeDOMSController(PendingReports& reports);
  // The register of the catalogue set in use, unreported.
  platform::Result<DataStructures::CashRegisterWithBusinessUnit> cashRegister(const platform::Context& ctx);
  // Starts a fuel-station journal event, written in the background.
  void startGasStationJournalEvent(const platform::Context& ctx, std::string fuelPumpId, std::string orderUuid,
                                   std::string_view type,
                                   CommonLib::DataStructures::GasStationJournalEventData payload);
  platform::Result<void> toggle(const platform::Context& ctx, std::string_view operation,
                                const std::string& fuelPumpId, bool open);
  // Unlocks each collected transaction, journalling each success; the last failure is returned.
  platform::Result<void> unlockCollected(const platform::Context& ctx, const std::shared_ptr<DOMS::DOMSClient>& client,
                                         const std::string& billUuid, const std::vector<Collected>& collected);
  // Clears one record and drops it; a failure is reported and returned.
  platform::Result<void> clearRecord(const platform::Context& ctx, const std::shared_ptr<DOMS::DOMSClient>& client,
                                     const DB::FuelSettlement& record);
  CommonLib::DataStructures::DomsPump domsPumpForState(const platform::Context& ctx, DOMS::DOMSClient& client,
                                                       const DOMS::FpStatus& status, const DOMS::State& state,
                                                       const DOMS::Decimals& decimals);
  std::vector<CommonLib::DataStructures::DomsGrade> domsGradesForState(
      const platform::Context& ctx, const DataStructures::CashRegisterWithBusinessUnit& cashRegister,
      const DOMS::State& state, const DOMS::Decimals& decimals);
  static std::int64_t domsScaled(const platform::Context& ctx, const std::string& raw, std::int64_t decimals);

  ClientFactory clientFactory;

  std::atomic<std::shared_ptr<DOMS::DOMSClient>> DOMSController;
  std::mutex domsMutex;
  bool domsConnectOK = false;  // guarded by domsMutex

  mutable std::mutex domsErrorMutex;
  std::string domsLastError;         // guarded by domsErrorMutex
  platform::Time domsLastErrorAt;    // guarded by domsErrorMutex

  // Issues in progress by open-bill uuid.
  std::mutex issuesMutex;
  std::map<std::string, Issue> issues;  // guarded by issuesMutex
  // The settlement records' retry one at a time.
  std::mutex settleMutex;
};

}  // namespace Logic
