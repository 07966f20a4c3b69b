// Reports: the report data of the register, read from the store and computed, never stored, and the
// printouts of every report on this register's printer.
//
// Statistics compute one report's data for a period from the store's report scans after the calling
// employee's rights are applied: without PermissionViewHistory (104) the period becomes the current
// business day, without PermissionViewAllBills (103) only the employee's own bills count, and with
// PermissionOnlyEnabledCategories (209) the categories report counts only the group's enabled categories.
// Rows come out in a defined order (stable sorts; names in byte order unless a sort names the Slovenian
// collator). Printouts and previews of one report call the same statistic.
//
// Printouts run the core's report print frame and return only an error: success means the print request
// was handed to the print dispatcher and accepted. For a caller without the history right the printed
// period is the business day the data cover (both texts its start date), not the dates asked for. Only
// the end-of-day printout writes: it takes a copy number from a counter before it prints.
//
// The last acquirer reconciliation of the card terminal is kept here whole: the reconciliation preview
// replaces it, the reconciliation printout reads it; each sees it whole under its own lock.
//
// It is built with exactly what it uses (ReportsUses): the store areas it reads, the cloud link, the
// print dispatcher and message bundle, the core's pieces it calls, the back office (the daily cash-up,
// the stock units) and payments (the card terminal). Built once by the root after them.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/DataStructures/staff.h"
#include "onpremise-api/DataStructures/terminal_protocol.h"
#include "onpremise-api/Logic/core/report_print_frame.h"
#include "onpremise-api/foundation/HTMLGenerator/writer.h"

namespace TarnoEndpointAPI_gRPC {
class EmployeesSchedules;
}
namespace google::protobuf {
class Message;
}
namespace DB {
class Schema;
class Configuration;
class OpenBills;
class ReportScans;
class StaffTime;
}  // namespace DB
namespace Seams {
class Localization;
class PackagingCloud;
class PrintDispatcher;
class ReportsCloud;
}  // namespace Seams

namespace Logic {

class Backoffice;
class BusinessDay;
class CatalogueSet;
class Clock;
class Counters;
class Payments;
class Permissions;
class ReportColumns;
class Staff;

// What Reports uses; every reference outlives the area (the root builds the area after them).
struct ReportsUses {
  DB::Schema& schema;
  DB::Configuration& configuration;
  DB::OpenBills& openBills;
  DB::ReportScans& reportScans;
  DB::StaffTime& staffTime;
  Seams::ReportsCloud& reportsCloud;
  Seams::PackagingCloud& packagingCloud;
  Seams::PrintDispatcher& printer;
  Seams::Localization& localization;
  const Clock& clock;
  CatalogueSet& catalogueSet;
  Staff& staff;
  Permissions& permissions;
  Counters& counters;
  const BusinessDay& businessDay;
  ReportPrintFrame& reportPrintFrame;
  ReportColumns& reportColumns;
  Backoffice& backoffice;
  Payments& payments;
};

class Reports : private ReportsUses {
 public:
  explicit Reports(const ReportsUses& uses);

  // ---- turnover statistics (statistics.cpp) ----
  //
  // Each runs the frame of a statistic: a span named after it; the catalogue set in use (a failure
  // reported and returned); the cash register (returned); the period (kept with the history right, else
  // the current business day); the register filter (the register's code when the flag is set, else all);
  // the employee filter (the nil id with the all-bills right, else the caller's id; a failure returned);
  // the scan (its failure returned); the sort. Results of a failed statistic are not to be used.

  struct EndOfDayStatistic {
    DataStructures::EndOfDayTurnover Turnover;
    bool HasConsumptionTax = false;
  };
  struct CashRegisterTurnoverStatistic {
    platform::List<DataStructures::CashRegisterTurnover> Rows = platform::List<DataStructures::CashRegisterTurnover>::Empty();
    bool HasConsumptionTax = false;
  };
  struct PaymentTypesStatistic {
    platform::List<DataStructures::PaymentTypesGroupTurnoverPrintout2> Groups =
        platform::List<DataStructures::PaymentTypesGroupTurnoverPrintout2>::Empty();
    bool HasConsumptionTax = false;
  };

  // Every cash register's end of day (no register filter); the numbering of tax-certified payment types
  // is labelled with "general.tax_certified" in the caller's language.
  platform::Result<EndOfDayStatistic> GetEndOfDayTurnoverStatistic(const platform::Context& ctx,
                                                                  const platform::Time& startTime,
                                                                  const platform::Time& endTime);
  platform::Result<CashRegisterTurnoverStatistic> GetCashRegisterTurnoverStatistic(
      const platform::Context& ctx, bool printOnlyForThisCashRegister, const platform::Time& startTime,
      const platform::Time& endTime);
  // One group per cash register code ...
  platform::Result<PaymentTypesStatistic> GetPaymentTypesTurnoverStatistic(const platform::Context& ctx,
                                                                           bool printOnlyForThisCashRegister,
                                                                           const platform::Time& startTime,
                                                                           const platform::Time& endTime);
  // ... per employee ...
  platform::Result<PaymentTypesStatistic> GetPaymentTypesEmployeeTurnoverStatistic(
      const platform::Context& ctx, bool printOnlyForThisCashRegister, const platform::Time& startTime,
      const platform::Time& endTime);
  // ... per payment type, over every register.
  platform::Result<PaymentTypesStatistic> GetPaymentTypesTogetherStatistic(const platform::Context& ctx,
                                                                           const platform::Time& startTime,
                                                                           const platform::Time& endTime);
  // The employee filter is read from the employee's own permission group (code 103), as are the enabled
  // categories passed with canViewAllCategories.
  platform::Result<platform::List<DataStructures::CategoriesTurnover>> GetCategoriesTurnoverStatistic(
      const platform::Context& ctx, const platform::Time& startTime, const platform::Time& endTime);

  // Folds each group's per-rate rows into one total per payment type id (the first name met kept; only
  // TotalPrice survives). Totals are kept per input group, so two groups of one name keep their own
  // sums. The flag is set by any ConsumptionRate other than "/" (the empty text counts as a rate).
  static PaymentTypesStatistic handlePaymentTypeTurnoverData(
      const platform::List<DataStructures::PaymentTypesGroupTurnover>& groups);
  // Stable sorts, texts in byte order, numbers as signed integers, all ascending.
  static void sortPaymentTypesTurnover(platform::List<DataStructures::PaymentTypesGroupTurnoverPrintout2>& groups);
  static void sortCategoriesTurnover(platform::List<DataStructures::CategoriesTurnover>& categories);
  static void sortCashRegisterTurnover(platform::List<DataStructures::CashRegisterTurnover>& rows);
  // Categories, open tables, payment types, receipt counts, VAT groups and the employee groups (and each
  // group's rows); the numbering stays as scanned.
  static void sortEndOfDay(DataStructures::EndOfDayTurnover& turnover);

  // ---- bill-list and tip statistics (bill_list_statistics.cpp) ----
  //
  // The frame above, the employee filter only. The bill lists sort by the bill number after the last
  // "-" of the identifier: ascending, the notes lists descending; equal numbers keep the scan's order and
  // a number that does not read sorts last, in the scan's order.

  platform::Result<platform::List<DataStructures::ReversalBillsTurnover>> GetReversalBillsTurnoverStatistic(
      const platform::Context& ctx, const platform::Time& startTime, const platform::Time& endTime);
  platform::Result<platform::List<DataStructures::IssuedBillsWithNotes>> getIssuedBillsWithNotesStatistic(
      const platform::Context& ctx, const platform::Time& startTime, const platform::Time& endTime);
  platform::Result<platform::List<DataStructures::IssuedBillsWithNotes>> getIssuedBillsWithInvoiceNotesStatistic(
      const platform::Context& ctx, const platform::Time& startTime, const platform::Time& endTime);
  platform::Result<platform::List<DataStructures::BillsWithDiscounts>> GetBillsWithDiscountsStatistic(
      const platform::Context& ctx, const platform::Time& startTime, const platform::Time& endTime);
  platform::Result<platform::List<DataStructures::BillsWithTips>> GetBillsWithTipsStatistic(
      const platform::Context& ctx, const platform::Time& startTime, const platform::Time& endTime);
  // Tips per employee, or per cash register. With printAllEmployees false the employee filter is the
  // caller's own id whatever the rights. Groups by name in byte order; inside, rows by Amount, then the
  // payment type's name in Slovenian alphabetical order.
  platform::Result<platform::List<DataStructures::TipPrintouts>> GetTipAmountByEmployeesTurnoverStatistic(
      const platform::Context& ctx, bool printOnlyForThisCashRegister, bool printAllEmployees,
      const platform::Time& startTime, const platform::Time& endTime);
  platform::Result<platform::List<DataStructures::TipCashRegisterPrintouts>>
  GetTipAmountByCashRegistersTurnoverStatistic(const platform::Context& ctx, bool printOnlyForThisCashRegister,
                                               bool printAllEmployees, const platform::Time& startTime,
                                               const platform::Time& endTime);

  // The bill number of an identifier ("P1-K1-12" gives 12); nothing when the digits do not read.
  static std::optional<std::int64_t> billNumberOf(const std::string& billIdentifier);
  static void sortReversalBill(platform::List<DataStructures::ReversalBillsTurnover>& rows);
  static void sortIssuedBill(platform::List<DataStructures::IssuedBillsWithNotes>& rows);
  static void sortBillsWithDiscount(platform::List<DataStructures::BillsWithDiscounts>& rows);
  static void sortBillsTips(platform::List<DataStructures::BillsWithTips>& rows);
  static void sortTipAmountTurnover(platform::List<DataStructures::TipPrintouts>& groups);
  static void sortTipAmountByCashRegistersTurnover(platform::List<DataStructures::TipCashRegisterPrintouts>& groups);
  // Groups by name, then each group's items by name; stable, byte order.
  static void sortStock(platform::List<DataStructures::StockGroup>& groups);

  // ---- most sold products by employee (most_sold.cpp) ----

  // Every employee's sales of the period (the history rule applies; no employee filter, no sort: the
  // scan orders employees by name and products by quantity, largest first).
  platform::Result<platform::List<DataStructures::MostSoldProductByEmployee>> GetMostSoldProductsByEmployee(
      const platform::Context& ctx, const platform::Time& startTime, const platform::Time& endTime);

  // ---- employee schedules (employee_schedule.cpp) ----

  // What a schedule printout or preview shows: the calling employee, the register and the cloud's week
  // (absent when the cloud answered none).
  struct EmployeeScheduleData {
    DataStructures::Employee Employee;
    DataStructures::CashRegisterWithBusinessUnit CashRegister;
    std::shared_ptr<const TarnoEndpointAPI_gRPC::EmployeesSchedules> Schedules;
  };
  // Reads the configuration (a failure reported), the calling employee and the register, then asks the
  // cloud for the week that holds `weekStart` (unchecked text), only the caller's schedule with the flag.
  // The cloud link's error ("no connection" while disconnected) comes back unchanged.
  platform::Result<EmployeeScheduleData> getEmployeeScheduleData(const platform::Context& ctx,
                                                                 const std::string& weekStart,
                                                                 bool onlyCurrentEmployee);
  platform::Result<void> PrintEmployeeSchedule(const platform::Context& ctx, const std::string& weekStart);
  platform::Result<void> PrintAllEmployeesSchedule(const platform::Context& ctx, const std::string& weekStart);

  // ---- turnover printouts (turnover_printouts.cpp) ----
  //
  // Dates are year-month-day texts of the register's zone; a date that does not read, or a start after
  // the end ("start time is after end time"), fails before anything is printed. Printed with the author's
  // Name unless said otherwise.

  platform::Result<void> GetCashRegisterTurnover(const platform::Context& ctx, bool printOnlyForThisCashRegister,
                                                 const std::string& dateStart, const std::string& dateEnd);
  platform::Result<void> GetPaymentTypesTurnover(const platform::Context& ctx, bool printOnlyForThisCashRegister,
                                                 const std::string& dateStart, const std::string& dateEnd);
  platform::Result<void> GetPaymentTypesEmployeeTurnover(const platform::Context& ctx,
                                                         bool printOnlyForThisCashRegister,
                                                         const std::string& dateStart, const std::string& dateEnd);
  // With the author's PrintName.
  platform::Result<void> GetPaymentTypesTogether(const platform::Context& ctx, const std::string& dateStart,
                                                 const std::string& dateEnd);
  platform::Result<void> GetCategoriesTurnover(const platform::Context& ctx, const std::string& dateStart,
                                               const std::string& dateEnd);
  // Takes the next copy number of the business day the data cover (counter -2, key day.month.year, this
  // calendar year) before the message is built: a printout that fails afterwards has used its number.
  platform::Result<void> GetEndOfDayTurnover(const platform::Context& ctx, const std::string& dateStart,
                                             const std::string& dateEnd);

  // ---- bill-list, tip, most-sold and working-time printouts (bill_list_printouts.cpp) ----

  platform::Result<void> GetReversalBillsTurnover(const platform::Context& ctx, const std::string& dateStart,
                                                  const std::string& dateEnd);
  platform::Result<void> GetBillsWithDiscounts(const platform::Context& ctx, const std::string& dateStart,
                                               const std::string& dateEnd);
  // These two return a failed configuration read unreported.
  platform::Result<void> GetIssuedBillsWithNotes(const platform::Context& ctx, const std::string& dateStart,
                                                 const std::string& dateEnd);
  platform::Result<void> GetIssuedBillsWithInvoiceNotes(const platform::Context& ctx, const std::string& dateStart,
                                                        const std::string& dateEnd);
  platform::Result<void> GetBillsWithTips(const platform::Context& ctx, const std::string& dateStart,
                                          const std::string& dateEnd);
  // The tip printouts carry the author's PrintName and a title in the caller's language.
  platform::Result<void> GetTipAmountByCashRegisterTurnover(const platform::Context& ctx,
                                                            bool printOnlyForThisCashRegister,
                                                            const std::string& dateStart, const std::string& dateEnd);
  platform::Result<void> GetTipAmountByEmployeeTurnover(const platform::Context& ctx, bool printOnlyForThisCashRegister,
                                                        const std::string& dateStart, const std::string& dateEnd);
  platform::Result<void> GetMyTip(const platform::Context& ctx, bool printOnlyForThisCashRegister,
                                  const std::string& dateStart, const std::string& dateEnd);
  // The slip names the employees only for all employees of all registers; it prints no period.
  platform::Result<void> GetTipWithdrawal(const platform::Context& ctx, bool printOnlyForThisCashRegister,
                                          bool printAllEmployees, const std::string& dateStart,
                                          const std::string& dateEnd);
  platform::Result<void> GetMostSoldProductByEmployee(const platform::Context& ctx, const std::string& dateStart,
                                                      const std::string& dateEnd);
  // One employee's working time, or everybody's for the nil id; the dates asked for, whatever the rights.
  platform::Result<void> GetEmployeesTime(const platform::Context& ctx, const std::string& dateStart,
                                          const std::string& dateEnd, const platform::ObjectId& employeeId);

  // ---- printouts of cloud, store and terminal data (data_printouts.cpp) ----
  //
  // None prints a period. A cloud failure comes back as the cloud link gave it (it has reported it).

  // Stock type 0 is the stock on the day, 1 the current stock (flagged); any other type prints an empty
  // list, flagged, without asking the cloud. The cloud is asked before the register is read.
  platform::Result<void> GetStock(const platform::Context& ctx, std::int64_t stockType);
  platform::Result<void> GetInventorySheet(const platform::Context& ctx);
  // Per cash register of the business unit: its name, its state in the caller's language, and the pieces
  // issued and returned (whole, truncated).
  platform::Result<void> GetReturnablePackagingStatusesPrintout(const platform::Context& ctx);
  // For this register, or (flag off) for all of them (the nil id goes to the cloud).
  platform::Result<void> GetReturnablePackagingPaymentTypesTurnoverPrintout(const platform::Context& ctx,
                                                                           bool printOnlyForThisCashRegister);
  // Every open table for the nil id, else the tables of that employee (read first: a failure ends it).
  platform::Result<void> PrintOpenTablesPrintout(const platform::Context& ctx, const platform::ObjectId& employeeId);
  // The caller's cash-up of the business day (a new open one when none is stored); the
  // store's "not found" without a stored configuration.
  platform::Result<void> PrintDepositSpecification(const platform::Context& ctx);
  // "AcquirerReconciliation" prints the kept reconciliation; any other type asks the card terminal. A
  // failed print is reported and answered "Prišlo je do napake pri tiskanju računa".
  platform::Result<void> PrintReconciliation(const platform::Context& ctx, const std::string& reconciliationType);
  // One printed line per table in order: "/" for a table without a name and for an employee that cannot
  // be read; each employee is read once per call.
  platform::Result<platform::List<DataStructures::OpenTablePrintout>> convertFromOpenTableToOpenTablePrintout(
      const platform::Context& ctx, const platform::List<DataStructures::OpenTable>& tables,
      const std::string& database);

  // ---- the working-time report (working_time_report.cpp) ----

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

  // ---- the last acquirer reconciliation ----

  // A copy of the kept reconciliation (the empty one until the first is kept), and its replacement.
  DataStructures::ReconciliationPOIResponse GetAcquirerReconciliation() const;
  void SetAcquirerReconciliation(DataStructures::ReconciliationPOIResponse reconciliation);

 private:
  // What a statistic's own steps get from the frame: the span's context, the catalogue set, the register
  // and the period after the history rule.
  struct StatisticInputs {
    const platform::Context& Ctx;
    const std::string& Database;
    const DataStructures::CashRegisterWithBusinessUnit& CashRegister;
    platform::Time Start;
    platform::Time End;
  };
  // The frame every statistic shares, then `body`: a span named `operation`; the catalogue set in use (a
  // failed read reported and returned); the cash register (a failure returned); the period from startTime
  // to endTime, narrowed to the register's current business day for a caller without the history right
  // (reportPeriod).
  template <class Body>
  auto runStatistic(const platform::Context& ctx, std::string_view operation, const platform::Time& startTime,
                    const platform::Time& endTime, Body body) -> decltype(body(std::declval<StatisticInputs&>()));
  // A bill-list statistic: the frame, the employee filter, `scan` (a report scan of the store taking
  // that filter and the period) and `sort` after a good scan.
  template <class Row, class Scan>
  platform::Result<platform::List<Row>> billListStatistic(const platform::Context& ctx, std::string_view operation,
                                                          const platform::Time& startTime,
                                                          const platform::Time& endTime, Scan scan,
                                                          void (*sort)(platform::List<Row>&));
  // A tip statistic: the frame, the register filter of the flag, the employee filter of
  // printAllEmployees, `scan` (a tip scan of the store) and `sort`.
  template <class Group, class Scan>
  platform::Result<platform::List<Group>> tipStatistic(const platform::Context& ctx, std::string_view operation,
                                                       bool printOnlyForThisCashRegister, bool printAllEmployees,
                                                       const platform::Time& startTime, const platform::Time& endTime,
                                                       Scan scan, void (*sort)(platform::List<Group>&));
  // A payment-type statistic: the frame, the register filter of the flag, the employee filter, then
  // `scan(inputs, employee, registerFilter)`, merged and sorted.
  template <class Scan>
  platform::Result<PaymentTypesStatistic> paymentTypesStatistic(const platform::Context& ctx,
                                                                std::string_view operation,
                                                                bool printOnlyForThisCashRegister,
                                                                const platform::Time& startTime,
                                                                const platform::Time& endTime, Scan scan);
  // The cash register of the catalogue set `database`, as the store answers (the frame's read).
  platform::Result<DataStructures::CashRegisterWithBusinessUnit> cashRegisterIn(const platform::Context& ctx,
                                                                                const std::string& database);
  // The period a statistic counts: as asked with the history right, else the current business day.
  std::pair<platform::Time, platform::Time> reportPeriod(const platform::Context& ctx,
                                                         const DataStructures::CashRegisterWithBusinessUnit& cashRegister,
                                                         const platform::Time& startTime,
                                                         const platform::Time& endTime);

  // What distinguishes one period printout: the frame's spec and whether its data follow the history
  // rule (then a caller without the right sees the business day of the data as the printed period).
  struct PeriodPrintout {
    std::string_view Operation;
    std::int64_t ReportType = 0;
    ReportPrintFrame::PrintAuthor Author = ReportPrintFrame::PrintAuthor::Name;
    bool ReportConfigFailure = true;
    bool HistoryRule = true;
  };
  using PeriodMessageBuilder = std::function<platform::Result<std::unique_ptr<google::protobuf::Message>>(
      const ReportPrintFrame::ReportPrintInputs&, const DataStructures::TimePeriod& printed)>;
  platform::Result<void> printPeriodReport(const platform::Context& ctx, const PeriodPrintout& printout,
                                           const std::string& dateStart, const std::string& dateEnd,
                                           const PeriodMessageBuilder& build);
  // The printouts whose data come from the cloud before the register is read (stock, inventory sheet).
  using StockFetch = std::function<platform::Result<platform::List<DataStructures::StockGroup>>(const platform::Context&)>;
  using StockMessage = std::function<std::unique_ptr<google::protobuf::Message>(
      platform::List<DataStructures::StockGroup>, const std::string& author)>;
  platform::Result<void> printStockReport(const platform::Context& ctx, std::string_view operation,
                                          std::int64_t reportType, const StockFetch& fetch,
                                          const StockMessage& message);
  platform::Result<void> printEmployeeSchedule(const platform::Context& ctx, const std::string& weekStart,
                                               bool onlyCurrentEmployee, std::int64_t reportType);

  mutable std::mutex acquirerReconciliationMutex;
  DataStructures::ReconciliationPOIResponse acquirerReconciliation;  // GUARDED_BY(acquirerReconciliationMutex)

 public:
  // ---- previews (preview_*.cpp) ----
  //
  // Each preview renders one report as an HTML fragment for the front ends (HTMLGenerator): the right-
  // aligned header lines, a centred title, sections and tables, then five line breaks. A preview reads
  // the same data as the report's printout and never writes to the store, prints or changes anything
  // but the kept acquirer reconciliation. Labels are looked up in the request's language; money is
  // written with two decimals (halves to even) and the currency sign comes from the column specs. Every
  // text reaches the writer as plain text and is escaped there, once.
  //
  // The frame of a preview (runPreviewFrame): a span named after the operation; the catalogue set in use
  // (a failure reported, unless the preview says otherwise, and returned); the cash register; for a
  // preview of a period the business days of the requested dates (ParseStartEndDate); then the preview's
  // data and sections. The first failure is returned and no fragment. Header dates are read in the
  // register's zone.
  //
  // A caller without PermissionViewHistory (104) sees the data of the current business day only: the
  // statistics narrow the period themselves. The header still shows the dates asked for, except in the
  // end of day, whose header names the day its figures cover.

  using Preview = platform::Result<HTMLGenerator::Fragment>;

  // -- headers (preview_headers.cpp) --

  // The name (not the print name) of the calling employee; the store's not-found for an id no employee
  // has, the nil id included. Nothing is reported here.
  platform::Result<std::string> GetEmployeeHeaderText(const platform::Context& ctx);
  // The period line shows one date when startTime and endTime less one nanosecond fall on one day,
  // else both, with the from and to words and two line feeds. The branch office line names the unit, or
  // all units for the nil id; the cash-register line names all registers unless forOne (then it is
  // empty). A failed look-up of the calling employee fails the header.
  platform::Result<HTMLGenerator::ReportHeader> GenerateReportHeader(
      const platform::Context& ctx, const std::string& bussinessUnitName, const std::string& clientName,
      const std::string& cashRegisterId, const platform::Time& startTime, const platform::Time& endTime,
      const platform::ObjectId& bussinessUnitId, bool forOne);
  // The date line shows the present date, and its time of day (hours:minutes) for stockType 1.
  platform::Result<HTMLGenerator::StockReportHeader> GenerateStockReportHeader(const platform::Context& ctx,
                                                                               const std::string& clientName,
                                                                               std::int64_t stockType,
                                                                               const platform::ObjectId& businessUnitId,
                                                                               const std::string& businessUnitName);
  // Always both dates, endTime as it is.
  platform::Result<HTMLGenerator::EmployeesTime> GenerateEmployeesTimeHeader(const platform::Context& ctx,
                                                                             const platform::Time& startTime,
                                                                             const platform::Time& endTime,
                                                                             const std::string& clientName);

  // -- the end of day (preview_end_of_day.cpp) --

  // Up to seven sections, as the business unit's turnover settings switch them on.
  Preview GetEndOfDayPreview(const platform::Context& ctx, const std::string& dateStart, const std::string& dateEnd);
  // The texts cut into triples, the triples sorted by their texts in byte order. Texts after the last
  // whole triple stay at the end, in their order.
  static platform::List<std::string> sortGroupedArray(const platform::List<std::string>& texts);

  // -- turnovers (preview_turnovers.cpp) --

  Preview GetPaymentTypesEmployeeTurnoverPreview(const platform::Context& ctx, bool printOnlyForThisCashRegister,
                                                 const std::string& dateStart, const std::string& dateEnd);
  Preview GetCategoriesTurnoverPreview(const platform::Context& ctx, const std::string& dateStart,
                                       const std::string& dateEnd);
  Preview GetPaymentTypesTurnoverPreview(const platform::Context& ctx, bool printOnlyForThisCashRegister,
                                         const std::string& dateStart, const std::string& dateEnd);
  Preview GetCashRegisterTurnoverPreview(const platform::Context& ctx, bool printOnlyForThisCashRegister,
                                         const std::string& dateStart, const std::string& dateEnd);
  Preview GetPaymentTypesTogetherPreview(const platform::Context& ctx, const std::string& dateStart,
                                         const std::string& dateEnd);

  // -- tips (preview_tips.cpp) --

  Preview GetTipAmountByEmployeePreview(const platform::Context& ctx, bool printOnlyForThisCashRegister,
                                        const std::string& dateStart, const std::string& dateEnd);
  Preview GetTipsTurnoverByCashRegistersPreview(const platform::Context& ctx, bool printOnlyForThisCashRegister,
                                                const std::string& dateStart, const std::string& dateEnd);
  Preview GetMyTipPreview(const platform::Context& ctx, bool printOnlyForThisCashRegister,
                          const std::string& dateStart, const std::string& dateEnd);
  Preview GetBillsWithTipsPreview(const platform::Context& ctx, const std::string& dateStart,
                                  const std::string& dateEnd);

  // -- bill lists (preview_bill_lists.cpp) --
  //
  // Bill times are read in the register's zone.

  Preview GetReversalBillsTurnoverPreview(const platform::Context& ctx, const std::string& dateStart,
                                          const std::string& dateEnd);
  Preview GetIssuedBillsWithNotesPreview(const platform::Context& ctx, const std::string& dateStart,
                                         const std::string& dateEnd);
  Preview GetIssuedBillsWithInvoiceNotesPreview(const platform::Context& ctx, const std::string& dateStart,
                                                const std::string& dateEnd);
  Preview GetBillsWithDiscountsPreview(const platform::Context& ctx, const std::string& dateStart,
                                       const std::string& dateEnd);

  // -- staff time and most sold (preview_staff.cpp) --

  // Work, lunch and total time per business day of one employee, or of everyone for the nil id. Spans
  // show whole hours however many.
  Preview GetEmployeesTimePreview(const platform::Context& ctx, const std::string& dateStart,
                                  const std::string& dateEnd, const platform::ObjectId& employeeId);
  Preview GetMostSoldProductByEmployeePreview(const platform::Context& ctx, const std::string& dateStart,
                                              const std::string& dateEnd);

  // -- stock and inventory sheet (preview_stock.cpp) --

  // stockType 0: the stock on the day, 1: the current stock; any other asks the cloud nothing.
  Preview GetStockPreview(const platform::Context& ctx, std::int64_t stockType);
  Preview GetInventorySheetPreview(const platform::Context& ctx);

  // -- returnable packaging (preview_packaging.cpp) --

  Preview GetReturnablePackagingStatusPreview(const platform::Context& ctx);
  Preview GetReturnablePackagingByPaymentTypesTurnoverPreview(const platform::Context& ctx,
                                                              bool printOnlyForThisCashRegister);

  // -- card-terminal reconciliation and open tables (preview_terminal_tables.cpp) --

  // Asks the terminal; an acquirer reconciliation ("AcquirerReconciliation") it answers is kept whole
  // for the reconciliation printout. A failed call keeps what was kept.
  Preview GetReconciliationPreview(const platform::Context& ctx, const std::string& reconciliationType);
  // The open tables of one employee, or of everyone for the nil id.
  Preview GetOpenTablesPrintoutPreview(const platform::Context& ctx, const platform::ObjectId& employeeId);

  // -- staff schedules (preview_schedules.cpp) --

  // One week of the calling employee's schedule, or of everyone's day by day, as the cloud keeps it;
  // "no connection" while the cloud link is down.
  Preview GetEmployeeSchedulePreview(const platform::Context& ctx, const std::string& weekStart);
  Preview GetAllEmployeesSchedulePreview(const platform::Context& ctx, const std::string& weekStart);

 private:
  // What a preview names to its frame.
  struct PreviewSpec {
    std::string_view Operation;        // the span's name
    bool ReportConfigFailure = true;   // false: a failed configuration read is returned unreported
    // The requested first and last day, year-month-day; absent for a preview without a period.
    std::optional<std::pair<std::string_view, std::string_view>> Period;
  };
  // What the frame has gathered for the preview's own steps.
  struct PreviewInputs {
    const platform::Context& Ctx;  // the span's
    const std::string& Database;
    const DataStructures::CashRegisterWithBusinessUnit& CashRegister;
    // The period asked for; without a period both are the present moment.
    platform::Time Start;
    platform::Time End;
    std::string Language;
  };
  using PreviewBody = std::function<Preview(const PreviewInputs&)>;
  Preview runPreviewFrame(const platform::Context& ctx, const PreviewSpec& spec, const PreviewBody& body);
  // A writer holding the report header of the period (all registers unless forOne) and the title.
  platform::Result<HTMLGenerator::Writer> openPeriodPreview(const PreviewInputs& in, bool forOne,
                                                                std::string_view titleKey);
  // The message under `key` in the preview's language.
  std::string label(const PreviewInputs& in, std::string_view key) const;
  // The footer of a table's first column: the word for total and a colon.
  std::string totalFooter(const PreviewInputs& in) const { return label(in, "general.total") + ":"; }
  // The cells of a row by tax rate: rate, the consumption rate with consumption tax, net, VAT, the
  // consumption tax (0 for the rate "/"), total.
  static std::vector<HTMLGenerator::Html> vatCells(const std::string& taxRate, const std::string& consumptionRate,
                                                   std::int64_t net, std::int64_t tax, std::int64_t consumption,
                                                   std::int64_t total, bool hasConsumptionTax);
  // The tips of everyone, or only the caller's, per employee.
  Preview tipsByEmployeePreview(const platform::Context& ctx, std::string_view operation,
                                bool printOnlyForThisCashRegister, bool printAllEmployees,
                                const std::string& dateStart, const std::string& dateEnd);
  // The bills with order notes, or with an invoice note.
  Preview notesPreview(const platform::Context& ctx, std::string_view operation, bool invoiceNotes,
                       const std::string& dateStart, const std::string& dateEnd);
  // The one table of a bill list under its header (this register) and title, then two breaks.
  Preview billListPreview(const PreviewInputs& in, std::string_view titleKey,
                          const std::vector<HTMLGenerator::Header>& columns,
                          const std::vector<HTMLGenerator::Html>& cells);
  // The stock units' factor (0 for a unit the table lacks, case counting), and the table bodies of the
  // stock and the inventory sheet: items in such units are left out.
  std::int64_t GetStockTypeFactor(const std::string& convertUnit);
  std::vector<HTMLGenerator::Html> writeStock(const platform::List<DataStructures::StockItems>& stockItems);
  std::vector<HTMLGenerator::Html> writeStockItems(const platform::List<DataStructures::StockItems>& stockItems);
  // The week of `weekStart` from the cloud, the caller's own or everyone's, under the calling operation's
  // span.
  Preview employeeSchedulePreview(const platform::Context& ctx, const std::string& weekStart,
                                  bool onlyCurrentEmployee);
};

}  // namespace Logic
