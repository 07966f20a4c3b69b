// Reports: the report data of the register, read from the store and computed, never stored. It owns the
// working-time report now; the report data, printouts and previews land here.
//
// It holds no lock and calls only the core. Built once by the root after the core.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/staff.h"
#include "onpremise-api/Logic/core/area_base.h"
#include "onpremise-api/pkg/HTMLGenerator/writer.h"

namespace Logic {

class Reports : public AreaBase {
 public:
  explicit Reports(Core& core);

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
  // preview of a period the business days of the requested dates (ParseStartEndDate), replaced by the
  // current business day for a caller without PermissionViewHistory (104), so that the data and the
  // header show the same day; then the preview's data and sections. The first failure is returned and no
  // fragment. Header dates are read in the register's zone.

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
    // The period the data cover, after the history rule; without a period both are the present moment.
    platform::Time Start;
    platform::Time End;
    std::string Language;
  };
  using PreviewBody = std::function<Preview(const PreviewInputs&)>;
  Preview runPreviewFrame(const platform::Context& ctx, const PreviewSpec& spec, const PreviewBody& body);
  // A writer holding the report header of the period (all registers unless forOne) and the title.
  platform::Result<HTMLGenerator::Controller> openPeriodPreview(const PreviewInputs& in, bool forOne,
                                                                std::string_view titleKey);
  // The message under `key` in the preview's language.
  std::string label(const PreviewInputs& in, std::string_view key) const;
  // The footer of a table's first column: the word for total and a colon.
  std::string totalFooter(const PreviewInputs& in) const { return label(in, "general.total") + ":"; }
};

}  // namespace Logic
