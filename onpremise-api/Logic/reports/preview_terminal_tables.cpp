// The card terminal's reconciliation totals per transaction type, and the open tables.
#include <cstdio>
#include <string>
#include <vector>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "onpremise-api/DB/db.h"
#include "onpremise-api/Logic/payments/payments.h"
#include "onpremise-api/Logic/reports/preview_format.h"
#include "onpremise-api/Logic/reports/reports.h"

namespace Logic {
namespace {

using HTMLGenerator::Header;
using HTMLGenerator::Html;

// Compared exactly, case included, with the type the caller asks for. A match means the total
// closure; any other text is titled as the mid closure.
constexpr std::string_view kAcquirerReconciliation = "AcquirerReconciliation";

}  // namespace

// Asks the card terminal for its totals and lists them, one row per payment total. No dates go
// into the frame, since the answer covers whatever the terminal reports. If the terminal fails,
// the method returns before SetAcquirerReconciliation, so a failed answer is not kept.
Reports::Preview Reports::GetReconciliationPreview(const platform::Context& ctx,
                                                   const std::string& reconciliationType) {
  // A failed configuration read is returned unreported here.
  return runPreviewFrame(ctx, {"GetReconciliationPreview", false, std::nullopt},
                         [&](const PreviewInputs& in) -> Preview {
    auto answer = payments.GetPosReconciliation(
        in.Ctx, in.CashRegister.CashRegisterSettings.PosIntegrationConfiguration, reconciliationType);
    if (!answer) return platform::Fail(answer.error());
    const bool acquirer = reconciliationType == kAcquirerReconciliation;
    // The printout of the total closure prints this answer rather than asking the terminal again.
    if (acquirer) SetAcquirerReconciliation(*answer);

    const std::vector<Header> columns{preview::column(label(in, "payment_types_turnover.payment_type")),
                                      reportColumns.GetHeader(in.Ctx, label(in, "general.amount"), ""),
                                      preview::column(label(in, "general.num_of_transaction"))};
    auto w = HTMLGenerator::New();
    w.WriteStringOptionsNL(label(in, acquirer ? "general.total_closure" : "general.mid_closure"),
                           HTMLGenerator::TitleCenter);
    w.WriteNL(1);
    // A reference into answer, which lives until the lambda returns, so nothing is copied.
    const auto& totals = answer->ReconciliationToPOIResponse.ReconciliationResponse.TransactionTotals;
    std::vector<Html> cells;
    // The two levels are flattened into one table without summing. Two totals with two and one
    // payment totals give three rows, and a transaction type found in both appears twice.
    for (const auto& total : totals) {
      for (const auto& payment : total.PaymentTotals) {
        // Room for the widest double the terminal could send (309 digits before the point).
        char amount[400];
        // The amount is a floating-point number here, so it is formatted directly to two decimals,
        // 12.5 as 12.50, instead of going through NumberRounding like the integer amounts of the
        // open tables.
        std::snprintf(amount, sizeof amount, "%.2f", payment.TransactionAmount);
        cells.emplace_back(payment.TransactionType);
        cells.emplace_back(std::string(amount));
        cells.emplace_back(std::to_string(payment.TransactionCount));
      }
    }
    w.WriteTable(cells, columns, true);
    // With no totals this adds a second break after the empty table. Totals that merely hold no
    // payments still get one.
    if (totals.empty()) w.WriteNL(1);
    w.WriteNL(1);
    return w.GenerateHTML();
  });
}

// Lists the open tables of one employee, or of everybody when the id is zero. Tables are filtered
// before the conversion, so only the kept ones are turned into lines.
Reports::Preview Reports::GetOpenTablesPrintoutPreview(const platform::Context& ctx,
                                                       const platform::ObjectId& employeeId) {
  return runPreviewFrame(ctx, {"GetOpenTablesPrintoutPreview", true, std::nullopt},
                         [&](const PreviewInputs& in) -> Preview {
    auto tables = db->GetOpenTables(in.Ctx);
    if (!tables) return platform::Fail(tables.error());
    auto kept = platform::List<DataStructures::OpenTable>::Empty();
    for (auto& table : *tables) {
      // Kept tables are moved out of the source list, so that list must not be read after this
      // loop.
      if (employeeId.IsZero() || table.UserId == employeeId) kept.push_back(std::move(table));
    }
    auto lines = convertFromOpenTableToOpenTablePrintout(in.Ctx, kept, in.Database);
    if (!lines) return platform::Fail(lines.error());
    // Five columns for the five cells pushed per line below; the placeholder row relies on the
    // same number.
    const std::vector<Header> columns{preview::column(label(in, "general.table")),
                                      preview::column(label(in, "general.num_of_open_orders")),
                                      preview::column(label(in, "general.opened")),
                                      preview::column(label(in, "general.employee")),
                                      reportColumns.GetHeader(in.Ctx, label(in, "general.amount"), "")};
    auto w = openPeriodPreview(in, true, "general.open_tables");
    if (!w) return platform::Fail(w.error());
    std::vector<Html> cells;
    for (const auto& line : *lines) {
      cells.emplace_back(line.TableName);
      cells.emplace_back(std::to_string(line.NumOfOpenTabs));
      // Only the date, in the zone the opening time was stored with.
      cells.emplace_back(preview::dayMonthYear(line.Timestamp));
      cells.emplace_back(line.Employee);
      cells.emplace_back(NumberRounding::Round(line.Total));
    }
    // No lines give one row of five slashes, a cell per column. If a column is added, the 5 has to
    // grow with it.
    if (cells.empty()) cells.assign(5, Html("/"));
    w->WriteTable(cells, columns, true);
    w->WriteNL(2);
    return w->GenerateHTML();
  });
}

}  // namespace Logic
