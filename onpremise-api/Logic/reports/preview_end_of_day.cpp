// The end-of-day preview: the day's counters, payment types, receipt counts, categories, VAT statement,
// per-employee payment types and open tables, each section as the business unit's settings say.
#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "onpremise-api/Logic/core/business_day.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/core/report_columns.h"
#include "onpremise-api/Logic/reports/preview_format.h"
#include "onpremise-api/Logic/reports/reports.h"

namespace Logic {
namespace {

using HTMLGenerator::Header;
using HTMLGenerator::Html;
using NumberRounding::Round;

// One row of slashes for a table without data. The number of slashes has to equal the table's
// columns: two for the categories, three for the bill numbers and the receipt counts.
const std::vector<Html> kTwoPlaceholders{"/", "/"};
const std::vector<Html> kThreePlaceholders{"/", "/", "/"};
// Four whatever the statement's columns: the short row stays open.
const std::vector<Html> kFourPlaceholders{"/", "/", "/", "/"};

}  // namespace

// Takes a flat list in which three texts in a row make one group, and sorts the groups without
// tearing them apart. They are compared as text, by the first, then the second, then the third, so
// a group starting with "10" comes before one starting with "2".
platform::List<std::string> Reports::sortGroupedArray(const platform::List<std::string>& texts) {
  using Group = std::array<std::string, 3>;
  std::vector<Group> groups;
  // Integer division finds the end of the last full group: 7 texts give 7 / 3 * 3 = 6, so two
  // groups are sorted. Stopping there also keeps i + 2 inside the list.
  const std::size_t whole = texts.size() / 3 * 3;
  for (std::size_t i = 0; i < whole; i += 3) groups.push_back({texts[i], texts[i + 1], texts[i + 2]});
  // Only groups equal in all three texts tie, so the order does not depend on the sort's stability.
  std::sort(groups.begin(), groups.end());
  auto sorted = platform::List<std::string>::Empty();
  for (auto& group : groups) {
    for (auto& text : group) sorted.push_back(std::move(text));
  }
  // Texts that do not fill a group keep their order at the end, so nothing is lost; a list of one
  // or two texts comes back unchanged.
  for (std::size_t i = whole; i < texts.size(); ++i) sorted.push_back(texts[i]);
  return sorted;
}

// The VAT cells of one row: rate, consumption rate with consumption tax, net, VAT, consumption tax (0 for
// none), total; shared with the cash-register turnover.
std::vector<Html> Reports::vatCells(const std::string& taxRate, const std::string& consumptionRate, std::int64_t net,
                                    std::int64_t tax, std::int64_t consumption, std::int64_t total,
                                    bool hasConsumptionTax) {
  // Gives six cells with consumption tax and four without (rate, net, VAT, total). The flag must
  // be the one the table's header was built with, or the cells slide under the wrong columns.
  std::vector<Html> cells{taxRate};
  if (hasConsumptionTax) cells.emplace_back(consumptionRate);
  cells.emplace_back(Round(net));
  cells.emplace_back(Round(tax));
  // A slash as the rate marks a row without consumption tax: it prints 0 whatever amount was
  // passed in, and the cell is still added to keep the row complete.
  if (hasConsumptionTax) cells.emplace_back(Round(consumptionRate == "/" ? 0 : consumption));
  cells.emplace_back(Round(total));
  return cells;
}

Reports::Preview Reports::GetEndOfDayPreview(const platform::Context& ctx, const std::string& dateStart,
                                             const std::string& dateEnd) {
  return runPreviewFrame(ctx, {"GetEndOfDayPreview", true, {{dateStart, dateEnd}}},
                         [&](const PreviewInputs& in) -> Preview {
    // The whole statistic is read before any section setting is looked at, so the settings decide
    // what is shown and not what is computed.
    auto statistic = GetEndOfDayTurnoverStatistic(in.Ctx, in.Start, in.End);
    if (!statistic) return platform::Fail(statistic.error());
    const auto& turnover = statistic->Turnover;
    // Used for both the VAT header and the VAT rows, which keeps their column counts equal.
    const bool hasConsumptionTax = statistic->HasConsumptionTax;

    const std::string total = totalFooter(in);
    const std::vector<Header> numbering{preview::column(label(in, "general.cash_register_short")),
                                        preview::column(label(in, "general.numbering")),
                                        preview::column(label(in, "general.bill_number_from_to"))};
    // Serves two tables: the payment types of the day and, further down, those of each employee.
    const std::vector<Header> paymentTypes{preview::column(label(in, "general.payment_type"), total),
                                           reportColumns.GetAmountHeader(in.Ctx)};
    const std::vector<Header> counts{preview::column(label(in, "general.payment_type")),
                                     preview::column(label(in, "general.receipts")),
                                     preview::column(label(in, "general.stornos"))};
    const std::vector<Header> categories{preview::column(label(in, "general.payment_type_category_type"), total),
                                         reportColumns.GetAmountHeader(in.Ctx)};
    const auto vat = reportColumns.GetVatGroupHeader(in.Ctx, hasConsumptionTax);
    const std::vector<Header> openTables{preview::column(label(in, "general.table"), total),
                                         preview::column(label(in, "general.bill_number_short")),
                                         reportColumns.GetAmountHeader(in.Ctx)};

    // The figures of a caller without the history right are the current business day's (the statistic
    // narrows them), and so is the day this header names.
    PreviewInputs shown = in;
    // Only the copy's start and end change, both from the one pair returned, so they always belong
    // to the same business day. The copy is used for the heading alone; labels and settings below
    // still come from in.
    if (!permissions.canViewHistory(in.Ctx)) std::tie(shown.Start, shown.End) = businessDay.GetStartEndTime(in.CashRegister);
    auto w = openPeriodPreview(shown, false, "end_of_day.end_of_day_turnover");
    if (!w) return platform::Fail(w.error());
    // A reference into the inputs, valid while this lambda runs. The title helper below writes
    // through w and is therefore defined only after w has been checked.
    const auto& sections = in.CashRegister.BusinessUnit.TurnoverConfig;
    const auto title = [&](std::string_view key) { w->WriteStringOptionsNL(label(in, key), HTMLGenerator::Title); };

    // This section has no title of its own; its table follows the heading directly.
    if (sections.IssuedBillsCounters) {
      std::vector<Html> cells;
      // The texts come in threes that match the three columns, so they are sorted as whole rows,
      // first by the register's text.
      for (const auto& text : sortGroupedArray(turnover.NumberingTurnover)) cells.emplace_back(text);
      w->WriteTable(cells.empty() ? kThreePlaceholders : cells, numbering, true);
      w->WriteNL(2);
    }
    if (sections.TurnoverPaymentTypes) {
      title("general.payment_type_turnover");
      std::vector<Html> cells;
      for (const auto& payment : turnover.PaymentTypes) {
        cells.emplace_back(payment.PaymentType);
        cells.emplace_back(Round(payment.TotalPrice));
      }
      // Written without a placeholder row: a day with no payments shows only the headers and the
      // footer.
      w->WriteTable(cells, paymentTypes, true);
      w->WriteNL(2);
    }
    if (sections.ReceiptReversalCountPerPaymentType) {
      title("general.receipt_storno_count_per_payment_type");
      std::vector<Html> cells;
      for (const auto& count : turnover.ReceiptReversalCounts) {
        cells.emplace_back(count.PaymentType);
        // Counts are plain whole numbers and are printed as they are; Round is kept for amounts.
        cells.emplace_back(std::to_string(count.ReceiptCount));
        cells.emplace_back(std::to_string(count.ReversalCount));
      }
      w->WriteTable(cells.empty() ? kThreePlaceholders : cells, counts, true);
      w->WriteNL(2);
    }
    if (sections.TurnoverDisplayGroups) {
      title("general.payment_type_category_turnover");
      std::vector<Html> cells;
      for (const auto& category : turnover.CategoriesTurnover) {
        cells.emplace_back(category.Product);
        cells.emplace_back(Round(category.TotalPrice));
      }
      // Two columns, so an empty day takes the row of two slashes.
      w->WriteTable(cells.empty() ? kTwoPlaceholders : cells, categories, true);
      w->WriteNL(2);
    }
    if (sections.VATStatement) {
      title("general.vat_statement");
      std::vector<Html> cells;
      for (const auto& row : turnover.VatGroupsTurnover) {
        // Each row adds its cells to the same flat run, so all rows must have the same length;
        // passing one flag for the whole statement ensures that.
        auto rowCells = vatCells(row.TaxRate, row.ConsumptionRate, row.Net, row.Tax, row.Consumption,
                                 row.TotalPrice, hasConsumptionTax);
        cells.insert(cells.end(), rowCells.begin(), rowCells.end());
      }
      w->WriteTable(cells.empty() ? kFourPlaceholders : cells, vat, true);
      w->WriteNL(2);
    }
    if (sections.EmployeePaymentTypeTurnover) {
      title("general.employee_payment_type_turnover");
      // With no employees one empty table with headers is written and the loop below does not run,
      // so the title never stands alone.
      if (turnover.PaymentTypeEmployeeGroups.empty()) w->WriteTable({}, paymentTypes, true);
      // Each employee gets a separate table under a small title, so the total in its footer covers
      // that employee only.
      for (const auto& group : turnover.PaymentTypeEmployeeGroups) {
        w->WriteNL(1);
        w->WriteStringOptionsNL(group.Text, HTMLGenerator::MiniTitle);
        std::vector<Html> cells;
        for (const auto& row : group.Body) {
          cells.emplace_back(row.TaxRate);  // the payment type's name, for these rows
          cells.emplace_back(Round(row.TotalPrice));
        }
        w->WriteTable(cells, paymentTypes, true);
      }
      w->WriteNL(2);
    }
    if (sections.OpenTables) {
      title("general.open_tables");
      // An empty list is answered with a sentence in place of a table, so no placeholder row is
      // needed here.
      if (turnover.OpenTablesTurnover.empty()) {
        w->WriteStringOptionsNL(label(in, "general.no_open_tables"), HTMLGenerator::Title);
      } else {
        std::vector<Html> cells;
        for (const auto& table : turnover.OpenTablesTurnover) {
          cells.emplace_back(table.TableName);
          // The number of open bills on the table, not an amount, so it is not passed through
          // Round.
          cells.emplace_back(std::to_string(table.NumOfBills));
          cells.emplace_back(Round(table.TotalPrice));
        }
        w->WriteTable(cells, openTables, true);
        w->WriteNL(2);
      }
    }
    // The HTML is produced once, after the last section. With every section switched off the
    // preview still has its heading.
    return w->GenerateHTML();
  });
}

}  // namespace Logic
