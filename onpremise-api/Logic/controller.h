// Controller: the one business-logic object of the service. Every operation of the tab engine and of the
// back-office services becomes a method of it; the HTTP handlers call exactly one operation per request
// and the cloud link calls back into it through the hooks start-up hands over.
//
// Start-up creates it once with NewController and it lives until the process ends. It owns its sync lock
// and its card-terminal provider, and holds shared references to the store, the shared status object and
// the collaborators of their own packages (the cloud link, the print dispatcher, the localisation
// bundle), each behind its seam (Seams): a collaborator that is not built yet is held in its absent form,
// which answers "not available", so no slot is ever empty.
//
// The sync lock keeps local edits of open bills and the cloud merge from interleaving. It is a plain
// exclusive lock, not re-entrant, and it may be released on another thread than the one that took it.
// The HTTP layer takes it around the routes that change open bills, split bills, buyers and issued bills;
// code that runs inside such a route must not take it again.
//
// Operations live in one file per area (register.cpp, staff.cpp, ...); what they share — the trace span
// named after the operation, the catalogue set in use, the store's error when there is none — is written
// once here (inCatalogue).
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/db.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/staff.h"
#include "onpremise-api/pkg/MutexLock/mutex_lock.h"
#include "onpremise-api/pkg/PaymentProvider/payment_provider.h"
#include "onpremise-api/pkg/Seams/seams.h"

namespace Logic {

// The controller's collaborators, all shared, none owned alone. A seam left empty is filled with its
// absent form by NewController.
struct Collaborators {
  std::shared_ptr<DB::DB> db;
  std::string RegistrationConnector;  // base address of the registration service
  std::shared_ptr<Seams::CloudLink> grpc;
  std::shared_ptr<Seams::PrintDispatcher> printRequest;
  std::shared_ptr<MutexLock::Controller> mutexLock;
  std::shared_ptr<Seams::Localization> localization;
};

// The choice of a card-terminal provider failed on the provider text; the error's text is
// "unsupported pos integration provider - <text>". (Its own text is empty so that the wrapper's is whole.)
inline const platform::Error ErrUnsupportedPosIntegrationProvider = platform::Error::New("");

// A unit of stock as the stock reports show it: `Factor` stored units make one unit of this name.
struct StockType {
  std::string Type;
  std::string Format;
  std::int64_t Factor = 0;
  friend bool operator==(const StockType&, const StockType&) = default;
};

// Remove types of an archived bill.
inline constexpr std::string_view kRemovedByEmployee = "removed_by_employee";
inline constexpr std::string_view kRemovedBySystem = "removed_by_system";
inline constexpr std::string_view kClosedByEmployee = "closed_by_employee";

class Controller {
 public:
  explicit Controller(Collaborators with);
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  // ---- the controller itself (controller.cpp) ----

  // Chooses the card-terminal provider from the stored cash register: nothing changes before the
  // installation is adopted with its first download done, nor for a disabled register; then "None",
  // "Tandrix" or "Besteron" (exact text) installs a new provider as one unit, any other text fails with
  // ErrUnsupportedPosIntegrationProvider and keeps the provider. Store errors are returned unchanged.
  platform::Result<void> InitPaymentProvider(const platform::Context& ctx);
  // The provider in use; empty until a choice has succeeded.
  std::shared_ptr<PaymentProvider::PaymentProvider> PoSIntegration() const { return posIntegration.load(); }

  // Starts StartIntervalChecking with `ctx` as a background task and returns at once.
  void EnableIntervalChecking(const platform::Context& ctx);
  // The interval scheduler; it comes with its own package and answers "not available" until then.
  platform::Result<void> StartIntervalChecking(const platform::Context& ctx);

  // Removes an open bill (archived with `removeType`, journalled unless skipped); built with the tab
  // engine, "not available" until then.
  platform::Result<void> deleteOpenTabBillWithRemoveType(const platform::Context& ctx, const std::string& billUUID,
                                                         const platform::ObjectId& employeeId,
                                                         bool skipPermissionCheck, bool skipJournalEvent,
                                                         std::string_view removeType);
  // Pushes a tab change to the cloud with `editType`; built with the tab engine, "not available" until then.
  platform::Result<void> SyncOpenTabBill(const platform::Context& ctx, const std::string& payload,
                                         std::string_view editType);

  // ---- register settings (register.cpp) ----
  //
  // The readers take the catalogue set in use (a failure to read its name is reported and returned) and
  // return the store's answer as it comes, its not-found included.

  // This installation's cash register with its business unit.
  platform::Result<DataStructures::CashRegisterWithBusinessUnit> GetCashRegister(const platform::Context& ctx);
  platform::Result<DataStructures::WebConfig> GetWebConfig(const platform::Context& ctx);
  // The printer of this installation's cash register.
  platform::Result<DataStructures::PrinterConfig> GetPrinterConfig(const platform::Context& ctx);
  platform::Result<DataStructures::CashRegisterConfig> GetCashRegisterConfig(const platform::Context& ctx);
  platform::Result<DataStructures::TipsConfiguration> GetTipConfiguration(const platform::Context& ctx);
  platform::Result<DataStructures::CourseMenuConfiguration> GetCourseMenuConfiguration(const platform::Context& ctx);
  // The business unit's forecourt configuration.
  platform::Result<DataStructures::DomsConfig> getDOMSConfiguration(const platform::Context& ctx);
  // Whether the business unit is confirmed with the tax authority; a failed register read is reported.
  platform::Result<bool> IsCashRegisterConfirmedWithFURSLocal(const platform::Context& ctx);
  // The deleted mark; the empty mark when never set.
  platform::Result<DataStructures::CashRegisterDeleted> GetCashRegisterDeleted(const platform::Context& ctx);
  // The last successful sync time; the zero time before the first sync round.
  platform::Time GetCashRegisterLastSyncTime(const platform::Context& ctx);
  // Environment VERSION when present (even empty), else "dev".
  platform::Result<std::string> GetCashRegisterVersion(const platform::Context& ctx);
  // Milliseconds between the cloud's clock and the local one, never negative: measured and stored while
  // the cloud is connected, else the stored value (0 when none was ever stored).
  platform::Result<std::int64_t> GetServerTime(const platform::Context& ctx);
  // The drawer-opening pulse on the register's printer.
  platform::Result<void> OpenCashDrawer(const platform::Context& ctx, std::int64_t delay);
  // Closes the store, removes its file and ends the process with status 0 about 100 ms later, so the
  // answer goes out first. A removal that fails is returned and the process ends with status 1 as well,
  // rather than serve on a closed store.
  platform::Result<void> ResetCashRegister(const platform::Context& ctx);

  // ---- pricing (pricing.cpp) ----

  // Prices the bill by the price rule (BillLogic) and stores it; the store's error is returned as it
  // comes (the store reports it).
  platform::Result<DataStructures::OrderBill> CalculateBillPrice(const platform::Context& ctx,
                                                                 DataStructures::OrderBill bill);
  // Prices the bill and returns it; nothing is stored.
  platform::Result<DataStructures::OrderBill> CalculateBillPriceWithoutSaving(const platform::Context& ctx,
                                                                              DataStructures::OrderBill bill);

  // ---- reference data (reference_data.cpp) ----

  platform::Result<platform::List<DataStructures::HotelRooms>> GetHotelRooms(const platform::Context& ctx);
  // Nothing stored: every switch off, no error.
  platform::Result<DataStructures::IntegrationsConfig> GetIntegrationsConfig(const platform::Context& ctx);
  platform::Result<platform::List<DataStructures::PredefinedDiscount>> GetPredefinedDiscounts(
      const platform::Context& ctx);
  platform::Result<platform::List<DataStructures::VATGroup>> GetVATGroups(const platform::Context& ctx);
  platform::Result<platform::List<DataStructures::Warehouse>> GetWarehouses(const platform::Context& ctx);
  platform::Result<platform::List<DataStructures::Room>> GetWorkPremises(const platform::Context& ctx);
  // Always an empty (unfilled) list: the front ends get null.
  platform::Result<platform::List<DataStructures::WebConfig>> GetWebConfigs(const platform::Context& ctx);
  // The units of stock by name, a fresh map on every call.
  std::map<std::string, StockType> GetStockTypes();
  // Removes the open bills and open tables whose table is no longer on the floor plan (nothing when the
  // plan is empty; bills and tables without a table stay). The first failure ends it.
  platform::Result<void> DeleteOrphanedBillsAndTables(const platform::Context& ctx);

  // ---- staff (staff.cpp) ----

  // One employee, with the permission group, from the catalogue set in use; the store's not-found when
  // absent. A failure to find the set is reported and returned.
  platform::Result<DataStructures::Employee> GetEmployeeById(const platform::Context& ctx,
                                                             const platform::ObjectId& employeeId);

  // ---- shared state (controller.cpp) ----

  // The sync lock: waits as long as it takes. UnlockSyncMutex may run on any thread.
  void LockSyncMutex() { syncMutex.Lock(); }
  void UnlockSyncMutex() { syncMutex.Unlock(); }

  // The card payment in progress, as served to the front ends.
  DataStructures::PaymentInProgress GetPaymentInProgress();
  void SetPaymentInProgress(DataStructures::PaymentInProgress value);

 private:
  friend platform::Result<std::shared_ptr<Controller>> NewController(const platform::Context& ctx, Collaborators with);
  static constexpr std::string_view kSpanType = "Logic";

  // The frame of an operation on the catalogue set in use: a span named `operation`, then `body` with the
  // span's context and the set's name. A failure to read the name is reported under the span and
  // returned; `body`'s result is returned as it comes.
  template <class Body>
  auto inCatalogue(const platform::Context& ctx, std::string_view operation, Body body)
      -> decltype(body(ctx, std::string())) {
    auto span = platform::tracing::StartSpan(ctx, operation, kSpanType);
    auto database = currentDatabase(span.Ctx());
    if (!database) return platform::Fail(database.error());
    return body(span.Ctx(), *database);
  }

  // The name of the catalogue set in use; a failure is reported under the calling operation's span.
  platform::Result<std::string> currentDatabase(const platform::Context& ctx);

 public:
  // ---- for tests ----
  // Ends the process with a status (ResetCashRegister); the default flushes the output and exits.
  std::function<void(int status)> exitProcess;

 private:

  std::shared_ptr<Seams::CloudLink> grpc;
  std::shared_ptr<Seams::PrintDispatcher> printRequest;
  std::shared_ptr<DB::DB> db;
  std::string registrationConnector;
  MutexLock::SectionLock syncMutex;
  std::mutex paymentInProgressMutex;
  DataStructures::PaymentInProgress paymentInProgress;
  std::shared_ptr<Seams::Localization> localization;
  std::shared_ptr<MutexLock::Controller> mutexLock;
  // Replaced as one unit while requests read it.
  std::atomic<std::shared_ptr<PaymentProvider::PaymentProvider>> posIntegration;
};

// The controller with its collaborators, empty seams filled with their absent forms (one console line
// names them). Then the card-terminal provider is chosen: a provider text that names no provider is
// reported and the register runs with the provider None; any other failure of the choice is reported and
// returned (start-up ends on it).
platform::Result<std::shared_ptr<Controller>> NewController(const platform::Context& ctx, Collaborators with);

}  // namespace Logic
