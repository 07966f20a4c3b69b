// Core: what every area of the business logic shares. It holds the collaborators (the store, the cloud
// link, the print dispatcher, the localisation bundle, the shared status object), each behind its seam
// (Seams): a collaborator that is not built yet is held in its absent form, which answers "not
// available", so no slot is ever empty. It owns the clock, the sync lock, the journal queue and the
// bookkeeping of the scheduler's runs and tasks, and it serves the reads and steps every area uses:
// register settings and staff look-ups, permission checks, counters and numbering, the journal frame,
// tab pushes, pricing and price timing, and the report print frame.
//
// The sync lock keeps local edits of open bills and the cloud merge from interleaving. It is a plain
// exclusive lock, not re-entrant, and it may be released on another thread than the one that took it.
// The HTTP layer takes it around the routes that change open bills, split bills, buyers and issued bills;
// code that runs inside such a route must not take it again. Core itself never takes it.
//
// Areas reach the core through AreaBase (area_base.h), which keeps the shared members under their
// names; the core calls no area.
//
// Thread safety: every operation may be called from any number of threads at once. The setters for
// tests run before the core is shared.
#pragma once

#include <any>
#include <atomic>
#include <condition_variable>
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
#include "onpremise-api/DB/db.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/staff.h"
#include "onpremise-api/Logic/core/sync_lock.h"
#include "onpremise-api/pkg/HTMLGenerator/header.h"
#include "onpremise-api/pkg/MutexLock/mutex_lock.h"
#include "onpremise-api/pkg/Seams/seams.h"

namespace TarnoEndpointAPI_gRPC {
class ProcessPaymentType;
}
namespace google::protobuf {
class Message;
}

namespace Logic {

// The payload of a tab push; the edit type names the kind it must be: an open bill ("updateTab",
// "deleteTab"), an open table ("updateTable"), a table id as 24 hexadecimal digits ("deleteTable"), an
// issued bill ("issuedBill") or a split-payment message of the cloud protocol ("process_payment").
struct TableIdText {
  std::string Hex;
};
using TabPushPayload = std::variant<DataStructures::OrderBill, DataStructures::OpenTable, TableIdText,
                                    DataStructures::IssuedBill,
                                    std::shared_ptr<const TarnoEndpointAPI_gRPC::ProcessPaymentType>>;

// The business logic's collaborators, all shared, none owned alone. A seam left empty is filled with its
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

// Fills each empty seam with its absent form; returns the names of those it filled, each followed by ", ".
std::string FillAbsentSeams(Collaborators& with);

// Remove types of an archived bill.
inline constexpr std::string_view kRemovedByEmployee = "removed_by_employee";
inline constexpr std::string_view kRemovedBySystem = "removed_by_system";
inline constexpr std::string_view kClosedByEmployee = "closed_by_employee";

class AreaBase;

class Core {
 public:
  // Empty seams get their absent forms.
  explicit Core(Collaborators with);
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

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

  // The present moment of the core's clock.
  platform::Time now() const { return clock(); }

  // ---- register settings (register.cpp) ----
  //
  // The readers take the catalogue set in use (a failure to read its name is reported and returned) and
  // return the store's answer as it comes, its not-found included.

  // This installation's cash register with its business unit.
  platform::Result<DataStructures::CashRegisterWithBusinessUnit> GetCashRegister(const platform::Context& ctx);
  // The store's catalogue version (DB::Catalogue::GetCatalogueVersion): what was read from the set in
  // use, the cash register included, may be kept for as long as it stays the same.
  std::uint64_t CatalogueVersion() { return db->GetCatalogueVersion(); }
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
  // The drawer-opening pulse (the printer service's CashDrawer message with `delay`) on the register's
  // printer. Store and print errors are returned as they come.
  platform::Result<void> OpenCashDrawer(const platform::Context& ctx, std::int64_t delay);
  // A test page (an empty payload) on the register's printer. Store and print errors are returned as
  // they come.
  platform::Result<void> GetTestPrintout(const platform::Context& ctx);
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
  static constexpr std::int64_t PermissionIssuedBills = 100;  // working with issued bills at all
  static constexpr std::int64_t PermissionEditAllTables = 102;
  static constexpr std::int64_t PermissionViewAllBills = 103;
  static constexpr std::int64_t PermissionViewHistory = 104;
  static constexpr std::int64_t PermissionAddDiscount = 105;
  static constexpr std::int64_t PermissionOnlyEnabledPaymentTypes = 110;  // restricts: only the group's payment types
  static constexpr std::int64_t PermissionToggleFuelPump = 121;  // opening, closing and clearing pumps
  static constexpr std::int64_t PermissionOnlyEnabledCategories = 209;  // restricts: holding it takes a right away
  static constexpr std::int64_t PermissionNoIssuing = 122;  // restricts: bars issuing bills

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
  // The counters' year of now: the machine's clock's, four digits.
  std::string counterYear() const;
  // The next bill number of the numbering the payment type uses: one shared sequence for every
  // tax-certified type, else the type's kind with its custom key ("default" when off or empty).
  platform::Result<std::int64_t> GetInvoiceNumber(const platform::Context& ctx, const std::string& database,
                                                  const platform::ObjectId& paymentTypeId);
  // The counter GetInvoiceNumber would take the payment type's next number from, for a caller that
  // takes it in a write of its own: the year of the machine's clock, the type and the key ("default"
  // for none). The payment type's read failure is returned.
  struct CounterIdentity {
    std::string Year;
    std::int64_t Type = 0;
    std::string Key;
  };
  platform::Result<CounterIdentity> invoiceCounter(const platform::Context& ctx, const std::string& database,
                                                   const platform::ObjectId& paymentTypeId);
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
  void SetClockForTesting(std::function<platform::Time()> testClock) { clock = std::move(testClock); }


  // ---- journals (journals.cpp) ----
  //
  // The cash-register journal, the audit trail of what staff do. A trigger starts a writer with
  // startJournalWriter once its own store write has succeeded; the writer builds its payload and writes it
  // one of the three ways below, each ending in storeJournalEvent. Every failure of a writer is reported
  // with CaptureError on the writer's context and ends that event; nothing of it reaches the trigger. The
  // events wait in the store until the cloud link sends them (syncJournalEvents). Journal work takes no
  // lock, the sync lock included, so an event may describe a bill that a later request already changed.

  // A writer of journal events, run with the time its trigger took.
  using JournalWriter = std::function<void(const platform::Context& ctx, const platform::Time& at)>;
  // Takes the present moment from the controller's clock and queues `writer` with it, on a context that
  // keeps the values of `ctx` but not its cancellation, with a deadline of 30 s from now; the journal's one
  // background task ("journal event", drainJournal) runs it, started here when none runs, so waiting for
  // background tasks waits for every queued writer. Returns at once and never fails.
  void startJournalWriter(const platform::Context& ctx, JournalWriter writer);

  // An event with its common fields gathered for a bill on `tableId` (the nil id for none): a new uuid,
  // the register (its id and, as its name, its cash_register_id text), the acting employee and the
  // table's name and hidden flag, all from the catalogue set in use.
  // A failed look-up leaves its part empty; only a failed read of the catalogue set's name (and a failed
  // uuid) fails it. The table id stays also when no room holds the table.
  platform::Result<CommonLib::DataStructures::JournalEvent> prepareJournalEventData(const platform::Context& ctx,
                                                                                  const platform::ObjectId& tableId);
  // The name and hidden flag of the table in the set's work premises; "" and false for the nil id (without
  // a read) and when the rooms that hold it carry no table; the store's error when no room holds it.
  platform::Result<std::pair<std::string, bool>> getTableNameByTableId(const platform::Context& ctx,
                                                                       const std::string& database,
                                                                       const platform::ObjectId& tableId);

  // The three ways of writing an event of the open bill `billUuid`, with the time `at` the trigger took:
  // for a bill still stored (its table read with it; "journal event %s: get bill %s: %w" when absent), for
  // a bill no longer stored under that uuid (its table taken from `bill`), and for an issued bill (its
  // table read from the stored issued bill of `bill`'s uuid, the nil id when it has none; "journal event
  // %s: get issued bill %s: %w" when absent).
  void createJournalEvent(const platform::Context& ctx, const std::string& billUuid, const platform::Time& at,
                          std::string_view action, CommonLib::DataStructures::JournalEventData payload);
  void createJournalEventWithOrderBillPassedIn(const platform::Context& ctx, const std::string& billUuid,
                                               const platform::Time& at, std::string_view action,
                                               CommonLib::DataStructures::JournalEventData payload,
                                               const DataStructures::OrderBill& bill);
  void createJournalEventWithIssuedBillPassedIn(const platform::Context& ctx, const std::string& billUuid,
                                                const platform::Time& at, std::string_view action,
                                                CommonLib::DataStructures::JournalEventData payload,
                                                const DataStructures::IssuedBill& bill);
  // The store step every writer ends with: gathers for `tableId`, sets the time, action, payload and
  // open-bill uuid ("" for none) and stores the event: inside a writer run by drainJournal with the other
  // events of its round, else at once. Reports "journal event %s: prepare data: %w" or "journal event %s:
  // persist: %w" (the action, the error).
  void storeJournalEvent(const platform::Context& ctx, const platform::Time& at, std::string_view action,
                         CommonLib::DataStructures::JournalEventData payload, const platform::ObjectId& tableId,
                         const std::string& openTabUuid);
  // An event a writer of a drain round made, kept for the round's one write with what its report needs.
  struct GatheredJournalEvent {
    platform::Context ctx;
    std::string action;
    CommonLib::DataStructures::JournalEvent event;
  };
  // The one background task that runs started writers while any are queued: each round takes every writer
  // queued, runs them one after another, and writes the events they made in one transaction; when that
  // write fails each event is written alone and a failure is reported on its writer's context as
  // storeJournalEvent would. The task ends when a round finds nothing queued.
  void drainJournal();

  // One sending pass of the cash-register journal, or of the fuel-station journal, by the cloud link;
  // its error comes back as it is.
  platform::Result<void> syncJournalEvents(const platform::Context& ctx);
  platform::Result<void> syncGasStationJournalEvents(const platform::Context& ctx);

  // ---- tab pushes (pushes.cpp) ----
  //
  // Every change to open bills, tables, issued bills and split payments goes to the cloud right after it
  // is stored, so the other registers of the business unit learn of it. A push never takes the caller's
  // context: it runs on a fresh one with a deadline of its own, so it outlives the request. While the
  // cloud is not connected, or the register's own enable_sync is off, a push is skipped as a success (an
  // issued bill and an invoice note go whenever connected). A failed push is neither retried nor queued;
  // the next sync round catches up. No lock is taken.

  // Pushes the payload as `editType` (deadline 60 s): bills, tables and issued bills as their JSON
  // records, the table id as a JSON string, the split-payment message in its binary encoding. A payload
  // of another kind than the edit type names is an encoding failure, reported except for "updateTab".
  platform::Result<void> SyncOpenTabBill(TabPushPayload payload, std::string_view editType);
  // Sends the archived bill alone, as a list of one (deadline 15 s); store failures end it silently, a
  // failed call is reported.
  void syncArchivedBillToCloud(DataStructures::DeletedOrderBill bill);
  // Pushes an issued bill's new invoice note with its edit time in whole seconds (deadline 60 s).
  platform::Result<void> SyncIssuedBillInvoiceNote(const std::string& issuedBillUuid, const std::string& invoiceNote,
                                                   const platform::Time& lastEditTimestamp);
  // SyncOpenTabBill as a background task; returns at once. While the cloud is not connected no task is
  // started: it would skip the push anyway.
  void startTabPush(TabPushPayload payload, std::string_view editType);


  // ---- price change timing (price_timing.cpp; the calendar rules in price_timing.h) ----

  // The next moment after now, plus one second, at which an active price list or modificator of the set
  // in use may come into or go out of force, in the register's zone; 365 days and a second from now when
  // none ever will. Only store failures fail it.
  platform::Result<platform::Time> GetNextPricesUpdateTimestamp(const platform::Context& ctx);

  // ---- the report print frame (print_frame.cpp) ----
  //
  // A report printout turns one report's data into one print request for this register's printer. They
  // all run the same frame (runReportPrintFrame): a span named after the operation; the catalogue set in
  // use (its read failure reported unless the printout says otherwise); the author, read by the request's
  // employee id (a request without one fails with the store's "not found"); the cash register; the
  // business-day range and the printed period texts of the requested dates, when the printout has a
  // period; the printout's own data and message; the encoding (a failure reported); and Print on the
  // register's printer with the request's locale, whose result is returned unchanged. The first failing
  // step ends the printout and nothing is printed. The frame takes no lock and stores nothing.

  // Which of the author's names a printout carries; None reads no employee.
  enum class PrintAuthor { None, Name, PrintName };

  // What distinguishes one report printout in the frame.
  struct ReportPrintSpec {
    std::string_view Operation;  // the span's name
    std::int64_t ReportType = 0;  // the local report type Print is given
    PrintAuthor Author = PrintAuthor::Name;
    bool ReportConfigFailure = true;  // false: a failed configuration read is returned unreported
    // The requested first and last day, year-month-day; absent for a printout without a period.
    std::optional<std::pair<std::string_view, std::string_view>> Period;
  };

  // What the frame has gathered when it asks a printout for its message. Times are zero and the texts
  // empty without a period; the author is "" without an author.
  struct ReportPrintInputs {
    const platform::Context& Ctx;  // the span's context
    const std::string& Database;
    const std::string& Author;
    const DataStructures::CashRegisterWithBusinessUnit& CashRegister;
    platform::Time Start;
    platform::Time End;
    const DataStructures::TimePeriod& Period;
  };

  // A printout's data and message steps: reads its data and builds the printer-service message. Its
  // error ends the printout as it is, unreported by the frame.
  using ReportMessageBuilder =
      std::function<platform::Result<std::unique_ptr<google::protobuf::Message>>(const ReportPrintInputs&)>;

  platform::Result<void> runReportPrintFrame(const platform::Context& ctx, const ReportPrintSpec& spec,
                                             const ReportMessageBuilder& build);

  // ---- the open bill behind an issued bill (archived_bill.cpp) ----

  // The open bill an issued bill was made from: its archived copy, else the cloud's .
  // Staff limited to their own bills are refused another's stored bill (ErrNoPermissionForViewBill); "no
  // connection" while the link is down and the copy must come from the cloud.
  platform::Result<DataStructures::OrderBill> GetArchivedBillByUuid(const platform::Context& ctx,
                                                                    const std::string& issuedBillUuid);
  // Whether staff with the bill filter `scope` (canViewAllBills) may see the issued bill.
  static bool visibleTo(const platform::ObjectId& scope, const DataStructures::IssuedBill& bill);

  // ---- one write per edit (one_write.cpp) ----

  // Runs `work` as one write of the store (DB::OpenBills::InOneWrite, with its REQUIRES): every store
  // operation it calls on this thread joins that write, and the tab pushes and journal writers it starts
  // are held until the write has reached the disk (then started in the order they were asked for, each
  // with the time it was asked at) and dropped when the write fails, so nobody hears of a change the
  // store does not keep. Called inside another, it runs `work` in that one. Answers `work`'s error, or
  // the store's.
  platform::Result<void> inOneWrite(const platform::Context& ctx,
                                    const std::function<platform::Result<void>(const platform::Context&)>& work);
  // Runs `effect` once the inOneWrite this thread is in has reached the disk (dropped when it fails), or
  // at once outside one: for what tells a peer of a change, like the pushes and journal writers.
  static void afterWrite(std::function<void()> effect);

  // ---- the sync lock ----

  // The sync lock (sync_lock.h): waits as long as it takes, writes handed over before included.
  // UnlockSyncMutex may run on any thread.
  void LockSyncMutex() { syncMutex.Lock(); }
  void UnlockSyncMutex() { syncMutex.Unlock(); }
  // Runs `route` holding the sync lock until the first inOneWrite it makes on this thread is queued in the
  // store, then hands the lock over while that write waits for its disk sync (SyncLock::HandOver), naming
  // `billUuid`'s bill as changed (and whatever handedOverWriteChanges adds); the pushes and journal writers
  // it holds then start in lock order. A route that makes no such write keeps the lock to its end.
  // REQUIRES: every read `route` makes that another holder's write may change happens inside that one
  // write or after awaitHandedOverWritesOn for its key, and `route` makes no other store write that needs
  // the lock.
  void RunHandingOverSyncLock(const std::string& billUuid, const std::function<void()>& route);
  // The write this thread's route will hand over also changes `key` (nothing outside such a route).
  static void handedOverWriteChanges(std::string key);
  // Waits until no handed-over write that is still pending names `key`: for a read outside a write.
  void awaitHandedOverWritesOn(const std::string& key) { syncMutex.AwaitWritesOn(key); }
  // The keys that name a bill and a table to the sync lock.
  static std::string syncKeyOfBill(const std::string& uuid) { return "bill " + uuid; }
  static std::string syncKeyOfTable(const platform::ObjectId& id) { return "table " + id.Hex(); }

  // ---- the scheduler's runs and tasks ----
  //
  // The scheduler and the tasks it starts hold the business logic while they run. The root closes the
  // bookkeeping on its way out: a running loop is stopped and every hold is waited for; no hold is given
  // out after that.

  // A hold for a scheduler run or a task it starts; empty once closing has begun. Closing waits until
  // every hold is released.
  using SchedulerHold = std::shared_ptr<void>;
  SchedulerHold holdScheduler();
  // Stops a running scheduler loop and waits for the scheduler's runs and tasks.
  void closeScheduler();

  // How many holds are out, whether closing has begun, and how to stop the loop that runs (empty when
  // none runs).
  struct SchedulerRuns {
    std::mutex mutex;
    std::condition_variable released;
    int holds = 0;
    bool closing = false;
    platform::CancelFunc stopLoop;
  };

  // ---- for tests ----
  // Ends the process with a status (ResetCashRegister); the default flushes the output and exits.
  std::function<void(int status)> exitProcess;

 private:
  Core(Collaborators complete, int);
  friend class AreaBase;

  std::shared_ptr<Seams::CloudLink> grpc;
  std::shared_ptr<Seams::PrintDispatcher> printRequest;
  std::shared_ptr<DB::DB> db;
  std::string registrationConnector;
  std::string registrationJWT;
  SyncLock syncMutex;
  std::shared_ptr<Seams::Localization> localization;
  std::shared_ptr<MutexLock::Controller> mutexLock;
  std::function<platform::Time()> clock = [] { return platform::Time::Now(); };

  // A writer started and not yet run (startJournalWriter), with its own context and its trigger's time.
  struct PendingJournalWriter {
    platform::Context ctx;
    platform::CancelFunc release;
    platform::Time at;
    JournalWriter writer;
  };
  // Queues a started writer and starts the drain, under `ctx`, when none runs (startJournalWriter).
  void queueJournalWriter(const platform::Context& ctx, PendingJournalWriter pending);
  struct JournalQueue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<PendingJournalWriter> writers;
    bool draining = false;
  } journalQueue;

  std::shared_ptr<SchedulerRuns> schedulerRuns = std::make_shared<SchedulerRuns>();

  // While inOneWrite's work runs on this thread: keeps `effect` to run once the write has reached the
  // disk and answers true; answers false (nothing kept) outside such work.
  static bool holdUntilWritten(std::function<void()>& effect);
};

}  // namespace Logic
