// Operations: the areas of the business logic that are not split off yet, in one class while they move
// out one by one into folders of their own (tabs, issuing, payments, ...). Every operation of those areas
// is a method of it; the HTTP handlers call exactly one operation per request and the cloud link calls
// back into it through the hooks start-up hands over. What every area shares comes from the core
// (core/core.h) through AreaBase: the store, the cloud link, the print dispatcher, the localisation
// bundle, the sync lock, the clock, the journal and push starters and the permission checks.
//
// It owns the card-terminal provider, the card payment in progress and the scheduler's state; the root
// (controller.h) builds it once after the core and it lives until the process ends.
//
// Locks: the HTTP layer takes the core's sync lock around the routes that change open bills, split bills,
// buyers and issued bills; code that runs inside such a route must not take it again.
//
// Operations live in one file per area (open_bills.cpp, issue_bill.cpp, ...).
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
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/Logic/core/area_base.h"
#include "onpremise-api/Logic/payments/payments.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/Logic/forecourt/forecourt.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/DB/db.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/staff.h"
#include "onpremise-api/DataStructures/wallet.h"
#include "onpremise-api/Logic/payments/moje_karte_wire.h"
#include "onpremise-api/Logic/scheduler_ticks.h"
#include "onpremise-api/Logic/tabs/tickets.h"
#include "onpremise-api/pkg/HTMLGenerator/header.h"
#include "onpremise-api/pkg/MutexLock/mutex_lock.h"
#include "onpremise-api/pkg/PaymentProvider/payment_provider.h"
#include "onpremise-api/pkg/Seams/seams.h"

namespace PrintService {
class InformativeInvoice;
class PrintedOrder;
class PrintedOrderProduct;
class Receipt;
class WoltPrintedOrder;
}

namespace Logic {

// A unit of stock as the stock reports show it: `Factor` stored units make one unit of this name.
struct StockType {
  std::string Type;
  std::string Format;
  std::int64_t Factor = 0;
  friend bool operator==(const StockType&, const StockType&) = default;
};


class Operations : public AreaBase {
 public:
  Operations(Core& core, Tabs& tabs, Forecourt& forecourt, Issuing& issuing, Payments& payments);

  // ---- interval scheduler and cloud sync round (scheduler.cpp, sync_round.cpp) ----
  //
  // The scheduler is the service's clock-driven background work. One run at a time: a start that finds
  // one running sends the journals and returns. A run starts only for an adopted installation whose first
  // download succeeded, with its cash register enabled and (when USE_WRAPPER is exactly "true") the
  // local wrapper process answering 200 to the active-database post; it then works every minute and
  // every three minutes until the cloud link's stop signal (DisableIntervalSyncing) or the controller's
  // destruction. Step results are ignored: nothing but the stop ends the loop.
  //
  // The sync round pushes local changes and replaces the open bills, tables and split payments with the
  // cloud's picture under the sync lock; rounds run one after another, never at once, and the
  // sync-in-progress flag holds from the first round's start to the last one's end.
  //
  // Lifetime: the destructor stops a running loop and waits for every scheduler run and every task it
  // started, whichever thread runs them.

  // Starts StartIntervalChecking with `ctx` on a thread of its own and returns at once.
  void EnableIntervalChecking(const platform::Context& ctx);
  // Runs the scheduler on the calling thread until it is stopped (see above); every step uses `ctx`.
  void StartIntervalChecking(const platform::Context& ctx);
  // The number of one-minute ticks between two sync rounds from the duration text of
  // PERIODIC_CLOUD_SYNC_INTERVAL ("5m", "1h30m", "150s"): its whole minutes, and 1 when the text is no
  // duration (empty, a bare number) or is below two minutes.
  static std::int64_t periodicCloudSyncEveryTicks(std::string_view text);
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


  // ---- reference data (reference_data.cpp) ----

  platform::Result<platform::List<DataStructures::HotelRooms>> GetHotelRooms(const platform::Context& ctx);
  // Nothing stored: every switch off, no error.
  platform::Result<DataStructures::IntegrationsConfig> GetIntegrationsConfig(const platform::Context& ctx);
  platform::Result<platform::List<DataStructures::PredefinedDiscount>> GetPredefinedDiscounts(
      const platform::Context& ctx);
  platform::Result<platform::List<DataStructures::VATGroup>> GetVATGroups(const platform::Context& ctx);
  platform::Result<platform::List<DataStructures::Warehouse>> GetWarehouses(const platform::Context& ctx);
  // Always an empty (unfilled) list: the front ends get null.
  platform::Result<platform::List<DataStructures::WebConfig>> GetWebConfigs(const platform::Context& ctx);
  // The units of stock by name, a fresh map on every call.
  std::map<std::string, StockType> GetStockTypes();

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

  // ---- catalogue with current prices (catalogue.cpp) ----
  //
  // The three listings of the catalogue set in use, each read afresh and priced at the moment of the
  // request in the register's zone: every listed product and option gets the price of its highest-priority
  // price list valid now (0 without one) and the discount of the highest-priority modificator in force
  // (ties: the first in the store's order). Options are sorted by name and option groups by name with the
  // required ones first, in Slovenian order, stable. A failed read of the listing, the prices, the
  // modificators or the options' product records fails the listing: it never answers wrong prices.

  // Every product, disabled ones too, in id order. An option's discount here comes from its own product
  // record and category only; its `discount` field keeps the stored value.
  platform::Result<platform::List<DataStructures::Product>> GetProducts(const platform::Context& ctx);
  // The display groups by order index without disabled products and options. An option's discount may
  // also come from its option group.
  platform::Result<platform::List<DataStructures::DisplayGroup>> GetProductDisplayGroups(const platform::Context& ctx);
  // The supergroups with their display groups, priced as GetProductDisplayGroups prices them.
  platform::Result<platform::List<DataStructures::SupergroupDisplayGroup>> GetSupergroupDisplayGroups(
      const platform::Context& ctx);
  // The product whose barcode is exactly `barcode` (the greatest id among several), base data unpriced.
  platform::Result<DataStructures::BarcodeProductCheckResult> CheckIfProductWithBarcodeExists(
      const platform::Context& ctx, const std::string& barcode);

  // ---- table reservations (reservations.cpp) ----

  // The tables reserved now or within the configured lead time: from the cloud (the filtered answer
  // replaces the set's cache), else from the cache filtered again; never null. Needs the stored
  // reservation configuration (its not-found is returned); with neither cloud nor cache, the cloud's
  // error.
  platform::Result<platform::List<DataStructures::ResvoReservedTable>> GetResvoReservedTables(
      const platform::Context& ctx);
  // The set's reservation configuration; none stored reads as inactive with lead time 0.
  platform::Result<DataStructures::ResvoConfiguration> GetResvoConfiguration(const platform::Context& ctx);

  // ---- buyers (buyers.cpp) ----
  //
  // Buyers are stored at once and synchronised with the cloud both ways: a buyer created or edited here
  // stays marked unsent (send_to_cloud false; edited when the cloud already has it) until the cloud has
  // taken it, and the cloud's changes arrive as pages of a delta since the stored watermark. A cloud
  // that can't be reached (Seams::CloudUnreachable) never fails a front end's change: it is sent later by
  // CheckForUnsentBuyers. When the cloud already knows a buyer created here, the cloud's record replaces
  // the local one (a BuyerMigration records the swap); the cloud's record is always stored before the
  // local one is deleted, so no failure in between loses the buyer. The HTTP layer holds the sync lock
  // around CreateBuyer and UpdateBuyer.

  // Every stored buyer, in id order.
  platform::Result<platform::List<DataStructures::Buyer>> GetBuyers(const platform::Context& ctx);
  // Stores the buyer under a new id as unsent, journals "buyer_created", then sends it. An unreachable
  // cloud is success; a cloud that already has the buyer ends with ErrBuyerUpdatedFromCloud after the
  // swap; any other failure is returned with the buyer left stored and unsent.
  platform::Result<void> CreateBuyer(const platform::Context& ctx, DataStructures::Buyer buyer);
  // Sends the edit; stores what the cloud returns, or, when the cloud can't take it, the name and address
  // of the edit on the stored record that has the buyer's id or identity (ErrNotFound when none) as an
  // unsent edit. Then the open bills carrying the buyer are refreshed and "buyer_updated" journalled.
  platform::Result<void> UpdateBuyer(const platform::Context& ctx, const DataStructures::Buyer& buyer);
  // The stored buyers whose tax number, or else name, contains the text without regard to letter case
  // (Unicode rules), in id order; null when none does. The cloud is not asked.
  platform::Result<platform::List<DataStructures::Buyer>> GetBuyerDataFromSearchString(const platform::Context& ctx,
                                                                                       const std::string& search);
  // Sends every unsent buyer in id order. A refused creation other than "the cloud has it" ends the run at
  // once (reported); otherwise every buyer is tried and the first failure is returned.
  platform::Result<void> CheckForUnsentBuyers(const platform::Context& ctx);
  // Applies the cloud's buyer changes since the stored watermark, refreshes the buyers on open bills and
  // moves the watermark last; a failure leaves the watermark where it was.
  platform::Result<void> SyncBuyers(const platform::Context& ctx);
  // Puts the cloud's buyer on every unsent issued bill whose buyer has its tax number; the uuids of the
  // bills switched. Every bill is tried; the first failure is returned, so a bill left on the old buyer
  // is never taken for a complete switch.
  platform::Result<platform::List<std::string>> GetIssuedBillsWithBuyerId(
      const platform::Context& ctx, const std::string& database,
      const platform::List<DataStructures::IssuedBill>& bills, const DataStructures::Buyer& cloudBuyer);
  // One delta since `watermark`, page by page: whether any page held a buyer, and the largest edit stamp
  // seen (at least `watermark`).
  struct AppliedBuyersDelta {
    bool Changed = false;
    std::int64_t Watermark = 0;
  };
  platform::Result<AppliedBuyersDelta> applyBuyersDelta(const platform::Context& ctx, std::int64_t watermark);

  // ---- cash-register notices (notices.cpp) ----
  //
  // The cloud's notices mirrored in the catalogue set in use, shown to the acting employee while visible
  // now (bounds inclusive) and meant for the employee's permission group (or for everyone).

  // The notices the acting employee may see now, newest first; [] without an acting employee. The store's
  // error (not-found of the employee included) is returned.
  platform::Result<platform::List<DataStructures::CashRegisterNotice>> GetCashRegisterNotices(
      const platform::Context& ctx);
  // The length of that list; 0 with the error on failure.
  platform::Result<std::int64_t> GetCashRegisterNoticesCount(const platform::Context& ctx);
  // One notice; ErrNotFound also when the acting employee is missing or unreadable or may not see it now.
  platform::Result<DataStructures::CashRegisterNotice> GetCashRegisterNoticeById(const platform::Context& ctx,
                                                                                 const platform::ObjectId& noticeId);
  // Replaces the stored notices with the cloud's list in one write; a failed call keeps them.
  platform::Result<void> SyncCashRegisterNotices(const platform::Context& ctx);
  // The installation record as stored. It holds the cloud token: never log or answer it.
  platform::Result<DataStructures::OnPremiseData> GetOnPremiseData(const platform::Context& ctx);

  // ---- journal writers of buyers (journal_writers_buyers.cpp) ----
  //
  // They gather the common fields themselves (no table, no bill): a failed gathering writes nothing, and
  // neither it nor a failed store write is reported.

  // The store step of the writers that gather themselves: gathers for no table, sets the time, action
  // and payload and stores the event at once, dropping any failure.
  void storeUnreportedJournalEvent(const platform::Context& ctx, const platform::Time& at, std::string_view action,
                                   CommonLib::DataStructures::JournalEventData payload);
  void createJournalBuyerCreated(const platform::Context& ctx, const platform::Time& at,
                                 const DataStructures::Buyer& buyer);
  void createJournalBuyerUpdated(const platform::Context& ctx, const platform::Time& at,
                                 const DataStructures::Buyer& before, const DataStructures::Buyer& after);

  // ---- employees and working time (working_time.cpp, working_time_report.cpp) ----
  //
  // The acting employee is the one whose id the request context carries. Working time is a sequence of
  // time events (1 end of work, 2 work, 3 lunch break); the state is the type of the employee's latest
  // event, an employee without one counting as having ended work. Events logged here are stored, then
  // pushed at once while the cloud is connected; the cloud link's periodic exchange sends what a push
  // missed. Refusals are ErrNotAllowedEvent and ErrTablesRequireClosure; store failures come as they are.

  // The employees of the catalogue set in use, as the store lists them (access PINs included: the front
  // ends log staff in from them).
  platform::Result<platform::List<DataStructures::Employee>> GetEmployees(const platform::Context& ctx);
  // The acting employee's latest event and the types allowed next: [2] after 1 (and for an employee
  // without events, whose last event is an assumed end of work stamped now), [3, 1] after 2, [2, 1] after
  // 3, none after any other type.
  platform::Result<DataStructures::EmployeeTimeStatus> GetEmployeeTimeEventStatus(const platform::Context& ctx);
  // Stores an event of `eventType` for the acting employee when the status allows it and answers the new
  // status. The end of work is refused while GetOpenTablesRequiringClosure lists a table; a failure of
  // that look-up is reported and the end of work stored.
  platform::Result<DataStructures::EmployeeTimeStatus> LogEmployeeTimeEvent(const platform::Context& ctx,
                                                                            std::uint64_t eventType);
  // The working-time report from `start` to `end` (to now when that is earlier) for one employee, or
  // every employee with events for the nil id: per employee its business days with their events (the
  // stored ones and those inserted where work runs over a day start or into the period) and the time at
  // work, at lunch and in all. Days start at the business unit's closing clock in the register's zone
  // (the machine's zone, reported, when the register names one the database lacks) and are calendar
  // days there. Access PINs are left out of the employee records.
  platform::Result<platform::List<DataStructures::EmployeeTimePerDay>> GetTimeEventsPerDay(
      const platform::Context& ctx, const platform::Time& start, const platform::Time& end,
      const platform::ObjectId& employeeId, const DataStructures::CashRegisterWithBusinessUnit& cashRegister);
  // The start of the business day that holds `t`: the closing clock (hour, minute) on t's date in `zone`,
  // or on the date before while t's clock, to the minute, is earlier.
  static platform::Time getDayFromTimestamp(const platform::Time& t, std::pair<int, int> closing,
                                            const platform::Zone& zone);
  // The period's events (in time order) with the carried-in event (type 2 or 3; anything else carries
  // nothing) filled in: the carried state from the day start of the period's start, work and lunch split
  // at every day start before the next event, events after `end` dropped, an open state closed at `end`.
  // Inserted events are new values; nothing is stored.
  platform::List<DataStructures::TimeEvent> insertMissingDays(const platform::List<DataStructures::TimeEvent>& events,
                                                              const std::optional<DataStructures::TimeEvent>& carried,
                                                              const platform::Time& start, const platform::Time& end,
                                                              std::pair<int, int> closing, const platform::Zone& zone);
  // Hands the acting employee's open bills (by bill_created_by_employee) and open tables (by user_id) to
  // `employeeId`, pushing each change, and journals "employee_transfer" with the number of tables, also
  // when there were none. Refused with ErrNoSelfTransfer before anything is read, ErrEmployeeNotExist for
  // an employee the catalogue set lacks. Changes made before a failure stay. REQUIRES: the caller holds
  // the sync lock.
  platform::Result<void> SendTableTransferEmployeeId(const platform::Context& ctx, const platform::ObjectId& employeeId);
  // The "employee_transfer" journal event (journal_writers_staff.cpp).
  void createJournalEmployeeTransfer(const platform::Context& ctx, const platform::Time& at,
                                     const DataStructures::Employee& before, const DataStructures::Employee& after,
                                     std::int64_t tablesCount);

  // ---- PIN time log (time_log.cpp) ----
  //
  // The older working-time clock: an employee types an access PIN and logs "StartWork", "EndWork",
  // "StartLunchBreak" or "EndLunchBreak". It stands apart from the time events: never sent to the cloud,
  // never in the report. PINs never reach logs or error reports.

  // Appends an entry of `logType` when it follows from the employee's last one (none counts as "EndWork"):
  // refusals are the ErrTimeLog... errors, a PIN nobody has ErrTimeLogUnknownPin. The end of work answers
  // the employee's name, the last start of work and now; its counted-money rows carry 0 (nothing here
  // counts money). Other types answer an empty record.
  platform::Result<DataStructures::EndWork> LogTime(const platform::Context& ctx, const std::string& accessPin,
                                                    const std::string& logType);
  // Whether the employee is at work or at lunch and since when; an empty answer when not at work, also
  // for a PIN nobody has.
  platform::Result<DataStructures::TimeLogData> GetTimeLogData(const platform::Context& ctx,
                                                               const std::string& accessPin);

  // ---- deposit specifications (deposit_specifications.cpp) ----
  //
  // The daily cash-up of an employee in the cash register's business unit: start amount, expenses and,
  // per shown payment type, the expected and the counted amount. One per employee, business unit and
  // business day in the store (DB::DepositSpecifications); the acting employee is the request context's.
  // Store, configuration and cash-register failures come back as the store gives them (it reports them).

  // The settings of the catalogue set in use; the defaults (DepositSpecificationConfig::GetEmpty) when
  // none are stored.
  platform::Result<DataStructures::DepositSpecificationConfig> GetDepositSpecificationConfiguration(
      const platform::Context& ctx);
  // The acting employee's cash-up of today with its expected amounts computed afresh, or a new "open"
  // one (not stored, amounts not computed) when there is none. The start amount counts as entered once
  // it is above 0.
  platform::Result<DataStructures::DepositSpecification> GetDepositSpecification(const platform::Context& ctx);
  // Any stored cash-up by id, of any day, as stored.
  platform::Result<DataStructures::DepositSpecification> GetDepositSpecificationById(const platform::Context& ctx,
                                                                                     const platform::ObjectId& id);
  // Saves `deposit` as the acting employee's cash-up of today: refused while the settings are missing
  // (ErrNotFound), for a negative start amount (ErrNegativeStartAmount) and over a submitted one when the
  // settings lock those (ErrDepositSpecificationEditingDisabled); nothing happens while cash-ups are
  // disabled. A save over an existing cash-up counts a version, keeps its data first in the history and
  // its creation; "closed" counts a submission. The expected amounts are computed, the cash-up stored,
  // then sent to the cloud and, only when the cloud took it, pushed to the other registers. Answers
  // whether sending failed ("sync_failed"); cloud failures are reported and never fail the save.
  platform::Result<bool> CreateOrUpdateDepositSpecification(const platform::Context& ctx,
                                                            DataStructures::DepositSpecification deposit);
  // The minute exchange: sends today's cash-ups and puts the cloud's list in their place in one store
  // write, keeping any cash-up saved while the cloud answered. A failed call keeps today's as they are.
  platform::Result<void> SyncDepositSpecifications(const platform::Context& ctx);
  // The expected amounts of `deposit` of `employeeId` in `database`, one per shown payment type (the
  // drawer's type first, then the settings' types without repeats): the employee's takings of the
  // business day in that type (bills of the register's business unit, or of every unit when the cash-up
  // names none), the drawer's type with the start amount added and the expenses taken off. Entries of
  // the cash-up keep their name, counted amount and time; types not shown are dropped. With cash-ups
  // disabled, the cash-up's own amounts. A missing configuration is ErrNotFound.
  platform::Result<platform::List<DataStructures::DepositSpecificationFinalAmount>> calculateExpectedAmounts(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& employeeId,
      const DataStructures::DepositSpecification& deposit);

  // ---- catalogue downloads (refresh_data.cpp) ----

  // The full catalogue download of the cloud link; its outcome is not examined (the installation record
  // keeps what failed before the first download). Only a route under the sync lock calls it.
  platform::Result<void> RefreshDatabase(const platform::Context& ctx);
  // The first download, for an adopted installation that has not completed it; otherwise nothing. Waits
  // for the download (up to 150 s) and succeeds whatever its outcome; a failed read of the installation
  // record is returned.
  platform::Result<void> RefreshData(const platform::Context& ctx);

  // ---- buyer and e-invoice recipient lookup by tax number (tax_number_lookup.cpp) ----
  //
  // Read-only; nothing found in the cloud is stored. Neither looks at the link's connected flag: with the
  // cloud unreachable, the cloud call fails and that failure is returned.

  // The first stored buyer whose tax number equals `taxNumber` byte for byte, else the cloud's buyer.
  // Neither knowing one: ErrBuyerNotFoundByTaxNumber. Store failures other than not-found, and a failed
  // cloud call, are returned.
  platform::Result<DataStructures::Buyer> GetBuyerDataFromTaxNumber(const platform::Context& ctx,
                                                                    const std::string& taxNumber);
  // The public-sector e-invoice recipients the cloud has for `taxNumber`, in the cloud's order (empty
  // when it has none); always asked of the cloud.
  platform::Result<platform::List<DataStructures::UjpRecipient>> GetUjpRecipientsByTaxNumber(
      const platform::Context& ctx, const std::string& taxNumber);

  // ---- Wolt delivery orders (wolt_orders.cpp) and their tickets (wolt_ticket.cpp) ----

  // The stored delivery orders, never the cloud's: one by its Wolt id (ErrNotFound when absent), or all of
  // them in the byte order of their Wolt ids.
  platform::Result<DataStructures::WoltOrderBill> GetWoltOrderBillByWoltId(const platform::Context& ctx,
                                                                           const std::string& woltId);
  platform::Result<platform::List<DataStructures::WoltOrderBill>> GetWoltOrderBills(const platform::Context& ctx);
  // Accepts the stored order `accept.WoltId` in the cloud (with the adjusted pickup time; self delivery:
  // with the total delivery time) and answers the order as it was stored before the call. Then a
  // background task polls the store and prints the order's ticket once the cloud's copy shows
  // "updated_after_accept" (see SetWoltAcceptancePrintPeriods); it never prints when the flag does not
  // come within its deadline, and its outcome never reaches the caller.
  platform::Result<DataStructures::WoltOrderBill> AcceptWoltOrder(const platform::Context& ctx,
                                                                  const DataStructures::WoltAcceptOrder& accept);
  platform::Result<DataStructures::WoltOrderBill> AcceptWoltOrderSelfDelivery(
      const platform::Context& ctx, const DataStructures::WoltAcceptOrder& accept);
  // Rejects the stored order. The reasons "closing-soon", "missing-items", "too-busy" and "other" send the
  // platform's codes "VENUE_CLOSING_SOON", "ITEMS_UNAVAILABLE", "GENERIC" and "GENERIC"; any other reason
  // sends `code` as given. The cloud link chooses the wording the platform sees.
  platform::Result<DataStructures::WoltOrderBill> RejectWoltOrder(const platform::Context& ctx,
                                                                  const std::string& woltId,
                                                                  const std::string& reason,
                                                                  const std::string& code);
  // Confirms the stored pre-order with a preparation time, sent unchanged.
  platform::Result<DataStructures::WoltOrderBill> ConfirmWoltPreorder(const platform::Context& ctx,
                                                                      const std::string& woltId,
                                                                      platform::Duration duration);
  platform::Result<DataStructures::WoltOrderBill> MarkWoltOrderAsDelivered(const platform::Context& ctx,
                                                                           const std::string& woltId);
  // The cloud's orders since the start of this register's current business day; nothing is stored.
  platform::Result<platform::List<DataStructures::WoltOrderBill>> GetFinishedWoltOrders(const platform::Context& ctx);
  // Prints the ticket of the stored order's lines not printed yet.
  platform::Result<void> PrintWoltOrder(const platform::Context& ctx, const std::string& woltId);
  // The Wolt configuration of the catalogue set in use, its two platform credentials blanked (the store
  // keeps them); ErrNotFound when none is stored.
  platform::Result<DataStructures::WoltConfig> GetWoltConfiguration(const platform::Context& ctx);
  // The platform's menu, and its availability switches, through the cloud.
  platform::Result<DataStructures::WoltMenuFrontend> GetWoltMenu(const platform::Context& ctx);
  platform::Result<void> UpdateWoltMenuItems(const platform::Context& ctx,
                                             const platform::List<DataStructures::WoltMenuChangeItem>& items);
  platform::Result<void> UpdateWoltMenuOptions(const platform::Context& ctx,
                                               const platform::List<DataStructures::WoltMenuChangeOption>& options);
  // The venue as the platform reports it; nothing is stored.
  platform::Result<DataStructures::WoltVenueData> GetWoltVenueData(const platform::Context& ctx);
  // Sets the venue's opening status until a time; on success answers the status and time that were set
  // (the cloud's reply carries nothing the front ends could rely on).
  platform::Result<DataStructures::WoltVenueOpeningStatus> UpdateWoltVenueOpeningStatus(const platform::Context& ctx,
                                                                                        const std::string& status,
                                                                                        platform::Time until);

  // One delivery-order ticket before it becomes the printer service's message.
  struct WoltPrintedOrder {
    std::string OrderId;
    platform::Time Date;
    platform::List<DataStructures::PrintedOrderProduct> Products;
    bool MoreToOrder = false;
    DataStructures::PrintedOrderConfig PrintedOrderConfig;
    std::int64_t TotalPrice = 0;
    std::string ConsumerName;
    platform::Time PickupTime;
    std::string Employee;
    std::string OrderNumber;
    std::string DeliveryType;
    std::string Note;
  };
  // Prints `orderBill` (with `printFirstTime`, only its lines not printed yet) as the Wolt configuration
  // of `database` says: "global_configuration" one ticket per printer of the lines' products (none when
  // no line is left), "cash_register_accepting_order" one ticket with every line on this register's
  // printer (also when empty); any other location fails with ErrNoneExistentPrintingLocation. A ticket
  // for a printer of interface type 0 is printed before the call returns, any other in the background;
  // what the dispatcher answers is not examined. A failed look-up ends the call, tickets handed over
  // before it stay handed over. Nothing is stored.
  platform::Result<void> PrintWoltOrderOnPrinter(const platform::Context& ctx, const std::string& database,
                                                 const DataStructures::WoltOrderBill& orderBill, bool printFirstTime);
  PrintService::WoltPrintedOrder ConvertWoltPrintedOrder(const platform::Context& ctx, const WoltPrintedOrder& ticket);
  // For tests: how often the acceptance print task reads the stored order, and how long it waits in all
  // (1 s and 30 s). Set before any acceptance.
  void SetWoltAcceptancePrintPeriods(platform::Duration poll, platform::Duration deadline) {
    woltAcceptancePoll = poll;
    woltAcceptanceDeadline = deadline;
  }
 private:

  void startWoltAcceptancePrint(const platform::Context& ctx, std::string woltId, std::string database);
  // Both acceptances: the cloud call differs (with the pickup time, or self-delivered with the total time).
  platform::Result<DataStructures::WoltOrderBill> acceptWoltOrder(const platform::Context& ctx,
                                                                  const DataStructures::WoltAcceptOrder& accept,
                                                                  bool selfDelivery);
  platform::Duration woltAcceptancePoll = std::chrono::seconds(1);
  platform::Duration woltAcceptanceDeadline = std::chrono::seconds(30);
 public:


  // ---- issuing delivery-platform orders (wolt_issued_bill.cpp) ----

  // Issues the fiscal bill of the stored order `woltId` for `employeeId` and marks the order ready in the
  // cloud; answers the order as the cloud returned it. The bill is numbered, fiscalised and stored before
  // the cloud is told, then sent (without the push to the other registers) and printed; a failure before
  // the store leaves nothing issued and the order not marked, a failure of the mark leaves the stored bill
  // unsent. An order that already has its bill (found by its uuid as the bill's original_uuid) gets no
  // second one: it is only marked ready, and its bill sent when the cloud does not hold it yet.
  // Refusals: ErrUnmappedProducts for an order that is not valid, ErrCantIssueBill for an employee barred
  // from issuing (code 122); ErrPrintingFailed when only the receipt failed.
  // Thread safety: issues of one order run one at a time (across every controller of the process);
  // different orders run at once.
  platform::Result<DataStructures::WoltOrderBill> MarkWoltOrderAsReady(const platform::Context& ctx,
                                                                       const std::string& woltId,
                                                                       const platform::ObjectId& employeeId);
  platform::Result<DataStructures::WoltOrderBill> CreateWoltIssuedBill(const platform::Context& ctx,
                                                                       const std::string& woltId,
                                                                       const platform::ObjectId& employeeId);
  // The issued lines of an order from catalogue set `database`: equal items joined, each chosen option a
  // line of its own (the same option again adds its quantity), free items and options kept only when
  // their product has ingredients, all priced and taxed; then one fee line per VAT rate (the product
  // `delivery_product_id` of `settings`), less the delivery discounts of its rate. A priced item's or
  // option's product that cannot be read fails the join.
  platform::Result<platform::List<DataStructures::IssuedProduct>> JoinWoltProducts(
      const platform::Context& ctx, const std::string& database, const DataStructures::WoltOrderBill& order,
      const DataStructures::WoltConfig& settings);
  // The catalogue's first VAT group of `rate` (hundredths of a percent); without one, the fallback's id
  // under the rate's decimal text. The tax amount is 0.
  static DataStructures::VATGroupWithTaxAmount resolveWoltVatGroup(
      const platform::List<DataStructures::VATGroup>& groups, std::int64_t rate,
      const DataStructures::VATGroupWithTaxAmount& fallback);
  // The issued line of one order item with its join key; none for an item left off the bill (unmapped
  // and free, or free without ingredients, or free with its product gone).
  platform::Result<std::optional<CreatedIssuedProduct>> woltItemLine(
      const platform::Context& ctx, const std::string& database, const DataStructures::WoltOrderProducts& item,
      const platform::List<DataStructures::VATGroup>& vatGroups);

  // ---- returnable packaging returns and the packaging bill (returnable_packaging.cpp) ----
  //
  // Packaging given back without a bill, the cloud's packaging reports relayed, and the packaging bill: one
  // issued bill for the pieces issued and not returned across the business unit. None holds a lock; the
  // background tasks they start work on copies and outlive the request. Store and cloud failures come back
  // unchanged (the cloud link has reported its own).

  // Records packaging handed back: refused without a payment type (ErrReturnablePackagingNoPaymentType,
  // nothing stored); the items' totals summed into the record's total and its first payment's, a new uuid,
  // the acting employee (without PIN), type "returned_returnable_packaging", now, never marked sent. Once
  // stored, the journal event and the push to the cloud start as tasks, then the deposit receipt prints; a
  // receipt that fails answers ErrPrintingFailed with the return kept.
  platform::Result<void> ReturnReturnablePackaging(const platform::Context& ctx,
                                                   DataStructures::ReturnablePackagingOnBill packaging);
  // The cloud's reports of this register's business unit ...
  platform::Result<platform::List<DataStructures::ReturnablePackagingStatus>> GetReturnablePackagingStatuses(
      const platform::Context& ctx);
  platform::Result<platform::List<DataStructures::ReturnablePackagingStatistics>> GetReturnablePackagingStatistics(
      const platform::Context& ctx);
  platform::Result<platform::List<DataStructures::ReturnablePackagingForBill>> GetReturnablePackagingsForBill(
      const platform::Context& ctx);
  // ... and of the cash register given.
  platform::Result<platform::List<DataStructures::ReturnablePackagingDetails>>
  GetReturnablePackagingDetailsByCashRegisterId(const platform::Context& ctx, const platform::ObjectId& cashRegisterId);
  platform::Result<platform::List<DataStructures::ReturnablePackagingTurnover>>
  GetReturnablePackagingByPaymentTypesTurnover(const platform::Context& ctx, const platform::ObjectId& cashRegisterId);
  // True when nothing is outstanding (the sum of (issued - returned) x price per item is at most 0) or
  // every cash register's packaging status is active (none counts as all).
  platform::Result<bool> CheckifReturnablePackagingBillCanBeIssued(const platform::Context& ctx);
  // Issues the packaging bill: a line per cloud entry with a local type (whole pieces, valued at the local
  // price; net amounts cut to whole cents; a type without a tax group counts 0 %, one at -100 % or below
  // refuses the bill with ErrReturnablePackagingInvalidTaxRate before anything is numbered or stored).
  // A positive total is numbered, fiscalised when the first packaging payment type is tax-certified,
  // stored among the issued bills (zero-quantity lines dropped), confirmed with the cloud and printed; any
  // total is kept in the packaging-bill store, sent, and marked sent. The packaging-state printout runs as
  // a task whatever happens after it starts. Code 122 on the employee refuses with ErrCantIssueBill.
  platform::Result<void> IssueReturnablePackagingBill(const platform::Context& ctx);
  // The packaging state of the cash registers on this register's printer; comes with the report printouts,
  // until then "report printouts: GetReturnablePackagingStatusesPrintout: not available".
  platform::Result<void> GetReturnablePackagingStatusesPrintout(const platform::Context& ctx);

  // -- its journal writers (journal_writers_packaging.cpp) --

  // "returnable_packaging_returned" for a stored return, gathered for no table and no bill.
  void createJournalReturnablePackagingReturned(const platform::Context& ctx, const platform::Time& at,
                                                const DataStructures::ReturnablePackagingOnBill& packaging);
  // The event's payload: the record's uuid and type, a payment reference per payment line (its total and
  // tip) and an item per packaging item (its id as 24 hexadecimal digits), both in order.
  static CommonLib::DataStructures::JournalReturnablePackagingReturnedData returnablePackagingOnBillToJournalData(
      const DataStructures::ReturnablePackagingOnBill& packaging);
 private:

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
  // the forecourt's, whose collaborator is not built yet, answer "not available". The resend of unsent
  // issued bills and the retention purge are issued-bill operations (issued_bill_retention.cpp).
  //
  // Replaces the stored active delivery orders with the cloud's.
  platform::Result<void> GetActiveWoltOrders(const platform::Context& ctx);
  // Push the unsent returnable-packaging records, and the unsent returnable-packaging bills.
  platform::Result<void> SyncReturnablePackaging(const platform::Context& ctx);
  platform::Result<void> SyncReturnablePackagingIssuedBills(const platform::Context& ctx);
  // Forecourt: makes or keeps the forecourt client; pushes changed fuel prices to the forecourt; sends
  // the station's state to the cloud.
  platform::Result<void> InitDOMSController(const platform::Context& ctx);
  platform::Result<void> syncFuelPumpPrices(const platform::Context& ctx);
  platform::Result<void> syncDomsGasStationState(const platform::Context& ctx);
 private:

  // The areas below this one that it calls.
  Payments& payments;
  Issuing& issuing;
  Forecourt& forecourt;
  Tabs& tabs;

  // The scheduler runs: read and written only under the interval-checking lock of the status object.
  bool isIntervalCheckingEnabled = false;
  IntervalTicksFactory intervalTicks = [] { return NewSteadyIntervalTicks(); };
  std::string wrapperAddress = "http://127.0.0.1:80";
  // Sync rounds one at a time; the rounds started and not ended (waiting ones included), under
  // syncRoundsMutex, keep the sync-in-progress flag up.
  std::mutex syncRoundMutex;
  std::mutex syncRoundsMutex;
  int syncRounds = 0;
};


// The areas still served by Operations, under the names they will have as classes of their own.
using Link = Operations;
using Delivery = Operations;
using Backoffice = Operations;
using Reports = Operations;

}  // namespace Logic
