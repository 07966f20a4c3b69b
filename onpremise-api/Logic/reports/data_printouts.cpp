// The printouts of data no statistic computes: warehouse stock and the inventory sheet (cloud), the
// returnable-packaging state and turnover (cloud), the open tables (store), the caller's daily
// cash-up (back office) and the card terminal's reconciliation; and the last acquirer
// reconciliation they keep.
#include <map>
#include <memory>
#include <utility>

#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DataConversion/PrinterService/bill_lists.h"
#include "onpremise-api/DataConversion/PrinterService/stock_and_staff.h"
#include "onpremise-api/DataConversion/PrinterService/turnovers.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/core/report_print_frame.h"
#include "onpremise-api/Logic/core/staff.h"
#include "onpremise-api/Logic/payments/payments.h"
#include "onpremise-api/Logic/reports/printed_message.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using reports_printing::Built;
using reports_printing::built;
using Inputs = ReportPrintFrame::ReportPrintInputs;
using platform::Fail;

// A printout without a period on the core's frame.
ReportPrintFrame::ReportPrintSpec noPeriod(std::string_view operation, std::int64_t reportType,
                                           ReportPrintFrame::PrintAuthor author, bool reportConfigFailure) {
  // The empty last member is what makes the spec one without a period. The callers below pass
  // string literals as operation, so the text behind the view outlives the spec.
  return {operation, reportType, author, reportConfigFailure, std::nullopt};
}

}  // namespace

// Returns a copy, made while the mutex is still held, so the caller can go on reading it while
// another thread stores the next reconciliation. Returning a reference would let the read run
// outside the lock.
DataStructures::ReconciliationPOIResponse Reports::GetAcquirerReconciliation() const {
  std::lock_guard lock(acquirerReconciliationMutex);
  return acquirerReconciliation;
}

// Replaces the kept reply as a whole, so only the latest one can be printed. The argument is taken
// by value and moved in, which keeps the work done under the lock short.
void Reports::SetAcquirerReconciliation(DataStructures::ReconciliationPOIResponse reconciliation) {
  std::lock_guard lock(acquirerReconciliationMutex);
  acquirerReconciliation = std::move(reconciliation);
}

// Hands printStockReport two steps: one fetches the groups from the cloud, the other turns them
// into the printer's message. Both capture stockType by reference, so they have to run before this
// method returns.
platform::Result<void> Reports::GetStock(const platform::Context& ctx, std::int64_t stockType) {
  return printStockReport(
      ctx, "GetStock", DataStructures::StockConst,
      [&](const platform::Context& c) -> platform::Result<platform::List<DataStructures::StockGroup>> {
        // Type 0 takes the same stock as the inventory sheet, type 1 the current stock.
        if (stockType == 0) return reportsCloud.GetWarehouseStockGrpc(c);
        if (stockType == 1) return reportsCloud.GetWarehouseStockCurrentGrpc(c);
        // An unknown type is no error. Type 7, for example, makes no cloud call and still prints a
        // stock message, with no groups in it.
        return platform::List<DataStructures::StockGroup>::Empty();
      },
      [&](platform::List<DataStructures::StockGroup> groups, const std::string& author) {
        // The flag is set for every type but 0, so the empty printout of type 7 is marked as
        // current stock too, just like type 1.
        return std::make_unique<PrintService::Stock>(PrinterService::ConvertStock(groups, author, stockType != 0));
      });
}

platform::Result<void> Reports::GetInventorySheet(const platform::Context& ctx) {
  // Shares the cloud call of stock type 0; what sets the sheet apart is its report type and its
  // converter, which takes no current-stock flag.
  return printStockReport(
      ctx, "GetInventorySheet", DataStructures::InventorySheetPrintout,
      [&](const platform::Context& c) { return reportsCloud.GetWarehouseStockGrpc(c); },
      [](platform::List<DataStructures::StockGroup> groups, const std::string& author) {
        return std::make_unique<PrintService::Stock>(PrinterService::ConvertInventorySheet(groups, author));
      });
}

platform::Result<void> Reports::GetReturnablePackagingStatusesPrintout(const platform::Context& ctx) {
  // The frame supplies the caller, the register and the database as inputs, and the lambda only
  // builds the message. A failed cloud call is returned from the lambda, so no message is built
  // from partial data.
  return reportPrintFrame.runReportPrintFrame(
      ctx,
      noPeriod("GetReturnablePackagingStatusesPrintout", DataStructures::ReturnablePackagingStatePrintout,
               ReportPrintFrame::PrintAuthor::Name, false),
      [&](const Inputs& in) -> Built {
        // Asked by business unit, so the list can hold other registers than the one that prints.
        auto statuses = packagingCloud.GetReturnablePackagingStatuses(in.Ctx, in.CashRegister.BusinessUnit.Id);
        if (!statuses) return Fail(statuses.error());
        const std::string language = usercontext::GetLocaleCode(in.Ctx);
        PrintService::ReturnablePackagingState state;
        state.set_author(in.Author);
        // The body is one flat run of texts, four for each register in a fixed order: name, state,
        // issued, returned. Nothing marks where a row ends, so adding, dropping or swapping a text
        // shifts the rows for whoever reads the message.
        for (const auto& status : *statuses) {
          state.add_body(status.CashRegister);
          state.add_body(localization.GetLocale(language, status.CashRegisterStatus ? "general.active" : "general.inactive"));
          // Hundredths of a piece, printed as whole pieces cut toward zero.
          state.add_body(std::to_string(status.Issued / 100));
          // Integer division drops the fraction: 250 gives 2, 99 gives 0 and -150 gives -1, not
          // -2.
          state.add_body(std::to_string(status.Returned / 100));
        }
        return built(std::move(state));
      });
}

platform::Result<void> Reports::GetReturnablePackagingPaymentTypesTurnoverPrintout(const platform::Context& ctx,
                                                                                  bool printOnlyForThisCashRegister) {
  return reportPrintFrame.runReportPrintFrame(
      ctx,
      noPeriod("GetReturnablePackagingPaymentTypesTurnoverPrintout",
               DataStructures::ReturnablePackagingTurnoverPrintout, ReportPrintFrame::PrintAuthor::PrintName, false),
      [&](const Inputs& in) -> Built {
        // A zero id stands for no single register. The same flag also goes to the converter below,
        // so the request and the printed message agree on what is covered.
        const platform::ObjectId cashRegister = printOnlyForThisCashRegister ? in.CashRegister.Id : platform::ObjectId();
        auto turnover = packagingCloud.GetReturnablePackagingByPaymentTypesTurnover(in.Ctx, cashRegister);
        if (!turnover) return Fail(turnover.error());
        return built(
            PrinterService::ConvertReturnablePackagingTurnover(*turnover, in.Author, printOnlyForThisCashRegister));
      });
}

// Gives one line for each table, in the order received. A missing name becomes a slash and does
// not fail the call, so one deleted employee cannot stop the whole printout.
platform::Result<platform::List<DataStructures::OpenTablePrintout>> Reports::convertFromOpenTableToOpenTablePrintout(
    const platform::Context& ctx, const platform::List<DataStructures::OpenTable>& tables, const std::string& database) {
  std::map<platform::ObjectId, std::string> names;  // a failed read is kept too: each id is read once
  auto lines = platform::List<DataStructures::OpenTablePrintout>::Empty();
  for (const auto& table : tables) {
    // Tables of the same employee share one read. With three tables of two employees the store is
    // read twice, even when one of those reads fails.
    auto known = names.find(table.UserId);
    if (known == names.end()) {
      auto employee = configuration.GetEmployeeById(ctx, database, table.UserId);
      // emplace returns the new entry's iterator, so known points at a valid name on both paths
      // when the line is filled below.
      known = names.emplace(table.UserId, employee ? std::move(employee->Name) : std::string("/")).first;
    }
    DataStructures::OpenTablePrintout line;
    line.TableName = table.TableName.empty() ? "/" : table.TableName;
    line.NumOfOpenTabs = table.NumOfBills;
    line.Total = table.TotalPrice;
    line.Timestamp = table.Timestamp;
    line.Employee = known->second;
    lines.push_back(std::move(line));
  }
  return lines;
}

platform::Result<void> Reports::PrintOpenTablesPrintout(const platform::Context& ctx,
                                                        const platform::ObjectId& employeeId) {
  // This spec sets reportConfigFailure, which the other specs built by noPeriod here leave off.
  return reportPrintFrame.runReportPrintFrame(
      ctx,
      noPeriod("PrintOpenTablesPrintout", DataStructures::OpenTablesEmployee, ReportPrintFrame::PrintAuthor::PrintName,
               true),
      [&](const Inputs& in) -> Built {
        // Stays empty when the printout covers all employees, and reaches the converter that way.
        std::string selected;
        // A zero id selects everybody. For any other id the employee must be found: a failed read
        // ends the printout here, before the tables are read, whereas an unknown owner of a table
        // is only printed as a slash.
        if (!employeeId.IsZero()) {
          auto employee = staff.GetEmployeeById(in.Ctx, employeeId);
          if (!employee) return Fail(employee.error());
          selected = std::move(employee->Name);
        }
        auto tables = openBills.GetOpenTables(in.Ctx);
        if (!tables) return Fail(tables.error());
        auto kept = platform::List<DataStructures::OpenTable>::Empty();
        for (auto& table : *tables) {
          // Matching tables are moved out of the list just read, so tables must not be used after
          // this loop. If none match, an empty printout is still built.
          if (employeeId.IsZero() || table.UserId == employeeId) kept.push_back(std::move(table));
        }
        auto lines = convertFromOpenTableToOpenTablePrintout(in.Ctx, kept, in.Database);
        if (!lines) return Fail(lines.error());
        return built(PrinterService::ConvertOpenTablesEmployeePrintout(*lines, selected, in.Author));
      });
}

platform::Result<void> Reports::PrintDepositSpecification(const platform::Context& ctx) {
  return reportPrintFrame.runReportPrintFrame(
      ctx,
      noPeriod("PrintDepositSpecification", DataStructures::DepositSpecificationPrintout,
               ReportPrintFrame::PrintAuthor::Name, false),
      [&](const Inputs& in) -> Built {
        // The specification is fetched before its configuration is read, and a failure of either
        // ends the printout with that error.
        auto deposit = backoffice.GetDepositSpecification(in.Ctx);
        if (!deposit) return Fail(deposit.error());
        auto config = configuration.GetDepositSpecificationConfiguration(in.Ctx, in.Database);
        if (!config) return Fail(config.error());
        return built(PrinterService::ConvertDepositSpecification(*deposit, *config, in.Author));
      });
}

platform::Result<void> Reports::PrintReconciliation(const platform::Context& ctx,
                                                    const std::string& reconciliationType) {
  // Set inside the lambda and read after the frame returns; it tells a failure to get the data
  // from a failure to print it. A local called plain built would hide the function used in the
  // lambda.
  bool built_ = false;
  auto printed = reportPrintFrame.runReportPrintFrame(
      ctx, noPeriod("PrintReconciliation", DataStructures::ReconciliationPrintout, ReportPrintFrame::PrintAuthor::None, false),
      [&](const Inputs& in) -> Built {
        DataStructures::ReconciliationPOIResponse reply;
        // Only this exact text prints the kept reply. Any other type is passed on unchanged to the
        // payment terminal of the register, which is asked anew.
        if (reconciliationType == "AcquirerReconciliation") {
          reply = GetAcquirerReconciliation();
        } else {
          auto asked = payments.GetPosReconciliation(
              in.Ctx, in.CashRegister.CashRegisterSettings.PosIntegrationConfiguration, reconciliationType);
          // Leaves with built_ still false, so the terminal's own error reaches the caller
          // unchanged.
          if (!asked) return Fail(asked.error());
          reply = std::move(*asked);
        }
        // Set only once the reply is in hand. Moving it above the request would turn a terminal
        // error into a printing error.
        built_ = true;
        return built(PrinterService::ConvertReconciliation(reply, reconciliationType));
      });
  // Only a failure after the message was built is the printing's; it is answered in the receipt's words.
  if (!printed && built_) {
    // The original error is captured first, because the caller gets only the general message and
    // the cause would otherwise be lost.
    CustomSentry::CaptureError(ctx, printed.error());
    return Fail(platform::Error::New(InternalErrors::ErrPrintingFailed.Message()));
  }
  return printed;
}

}  // namespace Logic
