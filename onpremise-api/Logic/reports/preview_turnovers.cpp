// The turnover previews: payment types per employee, per cash register and of all registers together,
// sales categories with their products, and the cash register's turnover by tax rate.
#include <vector>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "onpremise-api/Logic/core/report_columns.h"
#include "onpremise-api/Logic/reports/preview_format.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/foundation/Currencies/currencies.h"

namespace Logic {
namespace {

using DataStructures::PaymentTypesGroupTurnoverPrintout2;
using HTMLGenerator::Header;
using HTMLGenerator::Html;
using NumberRounding::Round;

// Two cells per payment, type and amount, for the two-column tables of
// GetPaymentTypesEmployeeTurnoverPreview and GetPaymentTypesTurnoverPreview. A group without
// payments gives an empty list, which leaves its table without rows.
std::vector<Html> paymentCells(const PaymentTypesGroupTurnoverPrintout2& group) {
  std::vector<Html> cells;
  for (const auto& payment : group.Body) {
    cells.emplace_back(payment.PaymentType);
    cells.emplace_back(Round(payment.TotalPrice));
  }
  return cells;
}

}  // namespace

// One table of payment types per employee. The statistic is read before the page is opened, so a
// failure in either step returns its error and no partial page.
Reports::Preview Reports::GetPaymentTypesEmployeeTurnoverPreview(const platform::Context& ctx,
                                                                 bool printOnlyForThisCashRegister,
                                                                 const std::string& dateStart,
                                                                 const std::string& dateEnd) {
  return runPreviewFrame(ctx, {"GetPaymentTypesEmployeeTurnoverPreview", true, {{dateStart, dateEnd}}},
                         [&](const PreviewInputs& in) -> Preview {
    auto statistic = GetPaymentTypesEmployeeTurnoverStatistic(in.Ctx, printOnlyForThisCashRegister, in.Start, in.End);
    if (!statistic) return platform::Fail(statistic.error());
    const std::vector<Header> columns{preview::column(label(in, "general.payment_type"), totalFooter(in)),
                                      reportColumns.GetAmountHeader(in.Ctx)};
    auto w = openPeriodPreview(in, printOnlyForThisCashRegister, "general.employee_payment_type");
    if (!w) return platform::Fail(w.error());
    w->WriteNL(1);
    // Built once, since the empty report and the filled groups use the same heading.
    const std::string heading = HTMLGenerator::UpperCase(label(in, "general.payment_type"));
    // No groups still give the heading and a table without cells, so the columns stay visible. The
    // loop below is then skipped by itself.
    if (statistic->Groups.empty()) {
      w->WriteStringOptionsNL(heading, HTMLGenerator::MiniTitle);
      w->WriteTable({}, columns, true);
    }
    for (const auto& group : statistic->Groups) {
      // The group's name stands alone as the title here, while GetPaymentTypesTurnoverPreview puts
      // the register label before it.
      w->WriteStringOptionsNL(group.GroupName, HTMLGenerator::Title);
      w->WriteStringOptionsNL(heading, HTMLGenerator::MiniTitle);
      w->WriteTable(paymentCells(group), columns, true);
      w->WriteNL(1);
    }
    return w->GenerateHTML();
  });
}

// One table of products per category. There is no choice of register as in the payment type
// previews: the page is opened with a fixed true where those pass printOnlyForThisCashRegister.
Reports::Preview Reports::GetCategoriesTurnoverPreview(const platform::Context& ctx, const std::string& dateStart,
                                                       const std::string& dateEnd) {
  return runPreviewFrame(ctx, {"GetCategoriesTurnoverPreview", true, {{dateStart, dateEnd}}},
                         [&](const PreviewInputs& in) -> Preview {
    auto categories = GetCategoriesTurnoverStatistic(in.Ctx, in.Start, in.End);
    if (!categories) return platform::Fail(categories.error());
    // Three columns for the three cells pushed per product below: name, pieces, price.
    const std::vector<Header> columns{preview::column(label(in, "general.product"), totalFooter(in)),
                                      preview::column(label(in, "general.number")),
                                      reportColumns.GetHeader(in.Ctx, label(in, "general.price"), "SUM")};
    auto w = openPeriodPreview(in, true, "products_turnover.products_turnover");
    if (!w) return platform::Fail(w.error());
    // With no categories, one table without cells keeps the columns on the page.
    if (categories->empty()) w->WriteTable({}, columns, true);
    for (const auto& category : *categories) {
      w->WriteStringOptionsNL(category.Category, HTMLGenerator::Title);
      std::vector<Html> cells;
      // A product with Quantity 250 is listed with 2 pieces, and one with 99 shows 0. Its price is
      // still printed in full from TotalPrice, so the price doesn't follow from the shown number.
      for (const auto& product : category.Products) {
        cells.emplace_back(product.Product);
        // Hundredths of a piece shown as whole pieces, the fraction dropped toward zero.
        cells.emplace_back(std::to_string(product.Quantity / 100));
        cells.emplace_back(Round(product.TotalPrice));
      }
      w->WriteTable(cells, columns, true);
      w->WriteNL(1);
    }
    return w->GenerateHTML();
  });
}

// The same tables as the employee preview with registers as the groups, hence the register label
// in each title.
Reports::Preview Reports::GetPaymentTypesTurnoverPreview(const platform::Context& ctx,
                                                         bool printOnlyForThisCashRegister,
                                                         const std::string& dateStart, const std::string& dateEnd) {
  return runPreviewFrame(ctx, {"GetPaymentTypesTurnoverPreview", true, {{dateStart, dateEnd}}},
                         [&](const PreviewInputs& in) -> Preview {
    auto statistic = GetPaymentTypesTurnoverStatistic(in.Ctx, printOnlyForThisCashRegister, in.Start, in.End);
    if (!statistic) return platform::Fail(statistic.error());
    const std::vector<Header> columns{preview::column(label(in, "general.payment_type"), totalFooter(in)),
                                      reportColumns.GetAmountHeader(in.Ctx)};
    auto w = openPeriodPreview(in, printOnlyForThisCashRegister, "payment_types_turnover.payment_types");
    if (!w) return platform::Fail(w.error());
    w->WriteNL(2);
    const std::string heading = HTMLGenerator::UpperCase(label(in, "payment_types_turnover.payment_types"));
    // As in the employee preview, an empty report gets the heading and a bare table in place of
    // the groups.
    if (statistic->Groups.empty()) {
      w->WriteStringOptionsNL(heading, HTMLGenerator::MiniTitle);
      w->WriteTable({}, columns, true);
    }
    const std::string registerLabel = HTMLGenerator::UpperCase(label(in, "general.cash_register"));
    for (const auto& group : statistic->Groups) {
      w->WriteStringOptionsNL(preview::join(registerLabel, ": ", group.GroupName), HTMLGenerator::Title);
      w->WriteStringOptionsNL(heading, HTMLGenerator::MiniTitle);
      // The cells come from paymentCells, so these columns must stay at two, in the order type and
      // amount.
      w->WriteTable(paymentCells(group), columns, true);
      w->WriteNL(1);
    }
    return w->GenerateHTML();
  });
}

// One table with a row per entry of the statistic and no group headings. When there are no rows
// the table is still written, showing only its columns.
Reports::Preview Reports::GetCashRegisterTurnoverPreview(const platform::Context& ctx,
                                                         bool printOnlyForThisCashRegister,
                                                         const std::string& dateStart, const std::string& dateEnd) {
  return runPreviewFrame(ctx, {"GetCashRegisterTurnoverPreview", true, {{dateStart, dateEnd}}},
                         [&](const PreviewInputs& in) -> Preview {
    auto statistic = GetCashRegisterTurnoverStatistic(in.Ctx, printOnlyForThisCashRegister, in.Start, in.End);
    if (!statistic) return platform::Fail(statistic.error());
    // The set of columns depends on whether the statistic has consumption tax, so the headers can
    // be chosen only after it was read.
    const auto columns = reportColumns.GetVatGroupHeader(in.Ctx, statistic->HasConsumptionTax);
    auto w = openPeriodPreview(in, printOnlyForThisCashRegister, "general.cash_register_turnover");
    if (!w) return platform::Fail(w.error());
    std::vector<Html> cells;
    for (const auto& row : statistic->Rows) {
      // Gets the same flag as the headers above. The two must agree, or the flat list of cells
      // would no longer line up with the columns.
      auto rowCells = vatCells(row.TaxRate, row.ConsumptionRate, row.Net, row.Tax, row.Consumption, row.TotalPrice,
                               statistic->HasConsumptionTax);
      cells.insert(cells.end(), rowCells.begin(), rowCells.end());
    }
    w->WriteTable(cells, columns, true);
    return w->GenerateHTML();
  });
}

// Reduces each group of payment types to one row with its sum and puts the total of all groups in
// the footer. The cells are built first because the footer needs the grand total before the
// columns can be made.
Reports::Preview Reports::GetPaymentTypesTogetherPreview(const platform::Context& ctx, const std::string& dateStart,
                                                         const std::string& dateEnd) {
  return runPreviewFrame(ctx, {"GetPaymentTypesTogetherPreview", true, {{dateStart, dateEnd}}},
                         [&](const PreviewInputs& in) -> Preview {
    auto statistic = GetPaymentTypesTogetherStatistic(in.Ctx, in.Start, in.End);
    if (!statistic) return platform::Fail(statistic.error());
    std::vector<Html> cells;
    // Kept outside the loop while sum starts again per group. Groups with payments of 1000 and
    // 500, and of 250, give rows of 1500 and 250 and a grand total of 1750.
    std::int64_t grandTotal = 0;
    for (const auto& group : statistic->Groups) {
      std::int64_t sum = 0;
      // Adds the stored integers and rounds only the finished sum, so rounding differences between
      // single payments can't pile up.
      for (const auto& payment : group.Body) sum += payment.TotalPrice;
      grandTotal += sum;
      cells.emplace_back(group.GroupName);
      cells.emplace_back(Round(sum));
    }
    // The grand total is written as a literal footer, the sign placed as the currency settings say.
    auto amount = reportColumns.GetHeader(in.Ctx, label(in, "general.amount"), "");
    amount.Footer = Currencies::Format(in.Ctx, Round(grandTotal));
    // The amount header is copied into the list here, so its footer has to be set before this
    // line; a later change would not reach the table.
    const std::vector<Header> columns{preview::column(label(in, "general.payment_type"), totalFooter(in)), amount};
    auto w = openPeriodPreview(in, false, "payment_types_turnover.payment_types_together");
    if (!w) return platform::Fail(w.error());
    w->WriteNL(2);
    // Written without a check for empty groups: the table then has no rows and the footer holds
    // the formatted zero.
    w->WriteTable(cells, columns, true);
    w->WriteNL(2);
    return w->GenerateHTML();
  });
}

}  // namespace Logic
