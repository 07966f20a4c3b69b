// The returnable-packaging previews: each register's packaging state, and the deposit value taken per
// payment type with the packaging issued, as the cloud keeps them.
#include <string>
#include <vector>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "onpremise-api/Logic/core/report_columns.h"
#include "onpremise-api/Logic/reports/preview_format.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {
namespace {

using HTMLGenerator::Header;
using HTMLGenerator::Html;

}  // namespace

// The preview has no period, so its header carries the moment at which the frame ran. The cloud is
// asked by the register's branch office, and before anything is written, so a failed call yields
// an error and no partial page.
Reports::Preview Reports::GetReturnablePackagingStatusPreview(const platform::Context& ctx) {
  return runPreviewFrame(ctx, {"GetReturnablePackagingStatusPreview", true, std::nullopt}, [&](const PreviewInputs& in) -> Preview {
    auto statuses = packagingCloud.GetReturnablePackagingStatuses(in.Ctx, in.CashRegister.BusinessUnit.Id);
    if (!statuses) return platform::Fail(statuses.error());
    // The order of the columns is the order in which cells are added below: four cells for each
    // register, in one flat list. Adding or moving a column means changing both places. The "x" is
    // appended to each cell of the two count columns.
    const std::vector<Header> columns{
        preview::column(label(in, "general.cash_register"), totalFooter(in)),
        preview::column(label(in, "invoice.state")),
        preview::column(label(in, "general.issued"), "SUM", "x"),
        preview::column(label(in, "general.returned"), "SUM", "x"),
    };
    // False keeps the line for all cash registers in the header, as the table lists the registers
    // of the whole branch office.
    auto w = openPeriodPreview(in, false, "general.returnable_packaging_state");
    if (!w) return platform::Fail(w.error());
    w->WriteNL(2);
    std::vector<Html> cells;
    // With rows, this break comes before the table; without rows, the matching one at the end
    // follows it.
    if (!statuses->empty()) w->WriteNL(1);
    for (const auto& status : *statuses) {
      cells.emplace_back(status.CashRegister);
      cells.emplace_back(label(in, status.CashRegisterStatus ? "general.active" : "general.inactive"));
      // Counts are in hundredths; the preview shows whole units.
      cells.emplace_back(std::to_string(status.Issued / 100));
      // A count of 300 becomes 3 and, with the column's appended text, shows as "3x".
      cells.emplace_back(std::to_string(status.Returned / 100));
      // The cells are only collected in this loop while the break goes to the writer at once. The
      // breaks therefore all stand above the table, one for each register, and not between its
      // rows.
      w->WriteNL(1);
    }
    w->WriteTable(cells, columns, true);
    if (statuses->empty()) w->WriteNL(1);
    return w->GenerateHTML();
  });
}

// One flag decides three things that have to agree: which registers the cloud is asked for,
// whether the header has the line for all registers, and which title is used.
Reports::Preview Reports::GetReturnablePackagingByPaymentTypesTurnoverPreview(const platform::Context& ctx,
                                                                              bool printOnlyForThisCashRegister) {
  return runPreviewFrame(ctx, {"GetReturnablePackagingByPaymentTypesTurnoverPreview", true, std::nullopt},
                         [&](const PreviewInputs& in) -> Preview {
    // A zero id asks for the turnover without naming a register.
    const auto cashRegisterId = printOnlyForThisCashRegister ? in.CashRegister.Id : platform::ObjectId();
    auto turnovers = packagingCloud.GetReturnablePackagingByPaymentTypesTurnover(in.Ctx, cashRegisterId);
    if (!turnovers) return platform::Fail(turnovers.error());
    const std::vector<Header> paymentTypeColumns{
        preview::column(label(in, "general.payment_type"), totalFooter(in)),
        reportColumns.GetAmountHeader(in.Ctx),
    };
    const std::vector<Header> packagingColumns{
        preview::column(label(in, "ingredient.packaging"), totalFooter(in)),
        preview::column(label(in, "ingredient.quantity")),
        reportColumns.GetHeader(in.Ctx, label(in, "general.total"), "SUM"),
    };
    auto w = openPeriodPreview(in, printOnlyForThisCashRegister,
                               printOnlyForThisCashRegister ? "general.deposit_value" : "general.deposit_value_all");
    if (!w) return platform::Fail(w.error());
    w->WriteNL(2);
    // An empty answer still shows both tables with their columns and no rows. This differs from an
    // answer whose prices are all zero, which goes on below and gets an empty payment-type table
    // and no packaging table.
    if (turnovers->empty()) {
      w->WriteStringOptionsNL(HTMLGenerator::UpperCase(label(in, "payment_types_turnover.payment_types")),
                              HTMLGenerator::MiniTitle);
      w->WriteTable({}, paymentTypeColumns, true);
      w->WriteNL(1);
      w->WriteTable({}, packagingColumns, true);
      return w->GenerateHTML();
    }
    // Payment types that took no deposit are left out of both tables.
    std::vector<Html> paymentTypes;
    for (const auto& turnover : *turnovers) {
      // This test and the one in the second loop must stay the same, or a payment type would
      // appear in the summary without its packaging table, or the other way round.
      if (turnover.Price == 0) continue;
      paymentTypes.emplace_back(turnover.Name);
      paymentTypes.emplace_back(NumberRounding::Round(turnover.Price));
    }
    w->WriteTable(paymentTypes, paymentTypeColumns, true);
    w->WriteNL(1);
    // A second pass is needed because the summary of all payment types has to be written before
    // the first packaging table.
    for (const auto& turnover : *turnovers) {
      if (turnover.Price == 0) continue;
      w->WriteStringOptionsNL(turnover.Name, HTMLGenerator::MiniTitle);
      std::vector<Html> packaging;
      for (const auto& item : turnover.Packaging) {
        // Packaging that was not issued gets no row. A payment type with a deposit but no issued
        // packaging still gets its title and an empty table.
        if (item.IssuedQty == 0) continue;
        packaging.emplace_back(item.Name);
        packaging.emplace_back(NumberRounding::Round(item.IssuedQty));
        packaging.emplace_back(NumberRounding::Round(item.TotalIssuedPrice));
      }
      // Three cells for each item, matching the three packaging columns; the list is made anew for
      // each payment type, so no rows carry over.
      w->WriteTable(packaging, packagingColumns, true);
      w->WriteNL(1);
    }
    return w->GenerateHTML();
  });
}

}  // namespace Logic
