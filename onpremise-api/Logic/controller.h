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

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/db.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/staff.h"
#include "onpremise-api/pkg/HTMLGenerator/header.h"
#include "onpremise-api/pkg/MutexLock/mutex_lock.h"
#include "onpremise-api/pkg/PaymentProvider/payment_provider.h"
#include "onpremise-api/pkg/Seams/seams.h"

namespace Logic {

// The controller's collaborators, all shared, none owned alone. A seam left empty is filled with its
// absent form by NewController.
struct Collaborators {
  std::shared_ptr<DB::DB> db;
  std::string RegistrationConnector;  // base address of the registration service
  std::string RegistrationJWT;        // bearer token of the registration service; a secret, never logged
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
  // Empty seams get their absent forms.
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
  // The cloud sync round (the flag asks the cloud to send the result to every cash register); it comes
  // with the cloud link's data work and answers "not available" until then.
  platform::Result<void> SyncDataWithCloud(const platform::Context& ctx, bool sendToAll);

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

  // ---- permissions (permissions.cpp) ----
  //
  // The acting employee is the one whose id the request context carries; every check reads the
  // employee afresh from the catalogue set in use. A boolean check refuses (false) on any store failure,
  // except where a missing table, bill or line allows as said; the store reports its own failures and
  // the checks report nothing. Callers turn a refusal into their own named error.

  // Permission codes of an employee's permission group that the checks below look for.
  static constexpr std::int64_t PermissionEditAllTables = 102;
  static constexpr std::int64_t PermissionViewAllBills = 103;
  static constexpr std::int64_t PermissionViewHistory = 104;
  static constexpr std::int64_t PermissionAddDiscount = 105;
  static constexpr std::int64_t PermissionOnlyEnabledCategories = 209;  // restricts: holding it takes a right away

  // May the acting employee change bills of this table: true when the table is not open, when the
  // employee holds PermissionEditAllTables, or when the table was opened by that employee or by nobody.
  bool canEdit(const platform::Context& ctx, const platform::ObjectId& tableId);
  // May the acting employee change this line: true when the bill or the line does not exist, when the
  // line is not printed, or while the "edit_ordered_products" right holds for the line's time.
  bool canEditPrintedItems(const platform::Context& ctx, const std::string& billUuid, const std::string& lineUuid);
  // May the acting employee delete or close this bill: false when it does not exist; true while the
  // "delete_order" right holds for the bill's time, or when no line of the bill is printed.
  bool canDeleteBill(const platform::Context& ctx, const std::string& billUuid);
  bool canAddDiscount(const platform::Context& ctx);        // holds PermissionAddDiscount
  bool canViewHistory(const platform::Context& ctx);        // holds PermissionViewHistory
  bool canViewAllCategories(const platform::Context& ctx);  // does not hold PermissionOnlyEnabledCategories
  // The employee filter for bills: the nil id with PermissionViewAllBills, else the acting employee's id.
  // The store's error (not-found for an unknown employee included) is returned.
  platform::Result<platform::ObjectId> canViewAllBills(const platform::Context& ctx);
  // The time rule of a time-limited right: "disabled" never, "enabled" always, any other type while
  // fewer than `timeLimit` seconds have passed since `reference` (both read in whole seconds, each
  // truncated on its own); a reference later than now refuses.
  bool checkTimeLimitedPermission(const platform::Time& reference, const std::string& type,
                                  std::int64_t timeLimit) const;

  // ---- counters and business day (counters.cpp) ----
  //
  // Numbering counters are (year, type, key) triples in the store; each hands out 1, 2, 3, ... and the
  // store advances it in one write, so concurrent callers never get the same number. Business days run
  // from one closing time of the business unit to the next, in the register's zone, and are whole
  // calendar days there (23 or 25 hours across a daylight-saving change).

  // Counter types and their keys: bill numbers under "default"; end-of-day copy numbers under the business
  // date as day.month.year; order numbers under the business date as year-month-day (and its year);
  // card-terminal transaction numbers under "pos_integration_numbering". A payment type without tax
  // certification numbers its bills under its own kind and numbering key.
  static constexpr std::int64_t CounterTypeInvoice = -1;
  static constexpr std::int64_t CounterTypeEndOfDay = -2;
  static constexpr std::int64_t CounterTypeOrderNumber = -3;
  static constexpr std::int64_t CounterTypePosIntegration = -999;

  // The next number of the counter (current year of the machine's clock, type, key); an empty key means
  // "default". Only the store's errors, returned as they come; no number is used up on an error.
  platform::Result<std::int64_t> GetCounter(const platform::Context& ctx, std::int64_t type, const std::string& key);
  platform::Result<std::int64_t> GetCounterForYear(const platform::Context& ctx, const std::string& year,
                                                   std::int64_t type, const std::string& key);
  // The counter of order numbers of the business day that starts at `businessDayStart`: its year and
  // its date as year-month-day, both read in the time's own zone.
  static std::pair<std::string, std::string> orderNumberCounterIdentity(const platform::Time& businessDayStart);
  // The order number for a new bill ("#" + prefix + 01..99, counted per business day); empty and no
  // counter moved when the business unit numbers no orders.
  platform::Result<std::string> allocateOrderNumber(const platform::Context& ctx,
                                                    const DataStructures::CashRegisterWithBusinessUnit& cashRegister);
  // Hour and minute of the business unit's closing time, read in UTC (its date does not count).
  static std::pair<int, int> getClosingHourMinuteForRegister(
      const DataStructures::CashRegisterWithBusinessUnit& cashRegister);
  // The business day that holds the present moment, in the register's zone (the machine's zone when the
  // register names none the database knows). Never fails.
  std::pair<platform::Time, platform::Time> GetStartEndTime(
      const DataStructures::CashRegisterWithBusinessUnit& cashRegister) const;
  // The window of whole business days from `startDate` to `endDate` (both year-month-day, in the
  // register's zone; UTC when it names none; the machine's zone, reported, when it names an unknown
  // one). While the present moment lies before the closing time every day is the one before. A date
  // that does not parse is reported and returned; a start after the end is ErrStartTimeAfterEndTime.
  platform::Result<std::pair<platform::Time, platform::Time>> ParseStartEndDate(
      const platform::Context& ctx, std::string_view startDate, std::string_view endDate,
      const DataStructures::CashRegisterWithBusinessUnit& cashRegister) const;
  // A report column titled `title` with `footer`, the currency sign put before or after its cells as
  // the request's currency settings say ("left" or "right"; anything else puts none).
  HTMLGenerator::Header GetHeader(const platform::Context& ctx, const std::string& title, const std::string& footer);
  // The amount column: the text of "general.amount", summed.
  HTMLGenerator::Header GetAmountHeader(const platform::Context& ctx);
  // The columns of a tax-rate table in the request's language: rate, net, VAT, total; with consumption tax
  // rate, consumption, net, VAT, consumption tax, total. Only the total column sums.
  platform::List<HTMLGenerator::Header> GetVatGroupHeader(const platform::Context& ctx, bool hasConsumptionTax);
  // The options without repeats of one (option, group) pair, the first kept in order, and the quantity of
  // each kept one by its key (option id hex followed by group id hex); later repeats' quantities are ignored.
  static std::pair<platform::List<DataStructures::Option>, std::map<std::string, std::int64_t>> removeDuplicateValues(
      const platform::List<DataStructures::Option>& options);
  // Texts of report cells: texts as they are, integers in decimal, doubles with two decimals and every
  // ".00" removed (12.00 gives "12"); values of any other kind are left out.
  static std::vector<std::string> convertToStringArray(std::span<const std::any> values);

  // The clock every operation reads the present moment from; the machine's clock unless a test sets
  // another before the controller is shared.
  void SetClockForTesting(std::function<platform::Time()> clock) { now = std::move(clock); }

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
  // check register: the answer holds only Adopted, the service's "status"; when that is true the
  // credentials are fetched first (their failure does not change the answer).
  platform::Result<DataStructures::OnPremiseData> CheckStatusOnCloud(const platform::Context& ctx,
                                                                     const DataStructures::OnPremiseData& installation);
  // get credentials: stores the cloud token with the reassigned flag (the installation is then
  // adopted); an empty token fails.
  platform::Result<void> GetJwtTokenFromCloud(const platform::Context& ctx,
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

  // ---- shared state (controller.cpp) ----

  // The sync lock: waits as long as it takes. UnlockSyncMutex may run on any thread.
  void LockSyncMutex() { syncMutex.Lock(); }
  void UnlockSyncMutex() { syncMutex.Unlock(); }

  // The card payment in progress, as served to the front ends.
  DataStructures::PaymentInProgress GetPaymentInProgress();
  void SetPaymentInProgress(DataStructures::PaymentInProgress value);

 private:
  Controller(Collaborators complete, int);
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

  // One registration call (registration.cpp): the status and body of the answer.
  platform::Result<std::pair<int, std::string>> registrationCall(const platform::Context& ctx, std::string_view path,
                                                                  const DataStructures::OnPremiseData& installation);
  // The catch-up after the link came back, as a background task (link_status.cpp).
  void startSync(const platform::Context& ctx);

 public:
  // ---- for tests ----
  // Ends the process with a status (ResetCashRegister); the default flushes the output and exits.
  std::function<void(int status)> exitProcess;

 private:

  std::shared_ptr<Seams::CloudLink> grpc;
  std::shared_ptr<Seams::PrintDispatcher> printRequest;
  std::shared_ptr<DB::DB> db;
  std::string registrationConnector;
  std::string registrationJWT;
  MutexLock::SectionLock syncMutex;
  std::mutex paymentInProgressMutex;
  DataStructures::PaymentInProgress paymentInProgress;
  std::shared_ptr<Seams::Localization> localization;
  std::shared_ptr<MutexLock::Controller> mutexLock;
  // Replaced as one unit while requests read it.
  std::atomic<std::shared_ptr<PaymentProvider::PaymentProvider>> posIntegration;
  std::function<platform::Time()> now = [] { return platform::Time::Now(); };
};

// The controller with its collaborators, empty seams filled with their absent forms (one console line
// names them). Then the card-terminal provider is chosen: a provider text that names no provider is
// reported and the register runs with the provider None; any other failure of the choice is reported and
// returned (start-up ends on it).
platform::Result<std::shared_ptr<Controller>> NewController(const platform::Context& ctx, Collaborators with);

}  // namespace Logic
