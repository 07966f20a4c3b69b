// The bill-list previews: reversal bills, bills with order notes or an invoice note, and bills with a
// discount, each one table of the period.
#include <vector>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "onpremise-api/Logic/core/report_columns.h"
#include "onpremise-api/Logic/reports/preview_format.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using HTMLGenerator::Header;
using HTMLGenerator::Html;
using NumberRounding::Round;

}  // namespace

// Shared end of the list previews. The cells come as one flat run, row after row, and the number
// of columns decides where a row ends, so each bill must add exactly as many cells as there are
// columns, in the same order.
Reports::Preview Reports::billListPreview(const PreviewInputs& in, std::string_view titleKey,
                                          const std::vector<Header>& columns, const std::vector<Html>& cells) {
  // Writes the heading with the period. On failure there is no document to write to, so its error
  // is returned before the table.
  auto w = openPeriodPreview(in, true, titleKey);
  if (!w) return platform::Fail(w.error());
  w->WriteTable(cells, columns, true);
  w->WriteNL(2);
  return w->GenerateHTML();
}

Reports::Preview Reports::GetReversalBillsTurnoverPreview(const platform::Context& ctx, const std::string& dateStart,
                                                          const std::string& dateEnd) {
  // The second member is true here, so a failed configuration read is reported, unlike in the
  // notes previews.
  return runPreviewFrame(ctx, {"GetReversalBillsTurnoverPreview", true, {{dateStart, dateEnd}}},
                         [&](const PreviewInputs& in) -> Preview {
    auto bills = GetReversalBillsTurnoverStatistic(in.Ctx, in.Start, in.End);
    if (!bills) return platform::Fail(bills.error());
    // Four columns; the label of the total sits under the first one, and the amounts are in the
    // last.
    const std::vector<Header> columns{
        preview::column(label(in, "general.employee"), totalFooter(in)), preview::column(label(in, "general.bill")),
        preview::column(label(in, "general.time")), reportColumns.GetAmountHeader(in.Ctx)};
    // Timestamps are shown in the register's time zone, so a bill issued near midnight appears
    // under its local date. The zone is read once for all rows.
    const auto zone = usercontext::GetCashRegisterTimezone(in.Ctx);
    std::vector<Html> cells;
    for (const auto& bill : *bills) {
      // The order follows the columns above: employee, bill, time, amount. The other two lists in
      // this file start with the bill, so rows cannot be copied between them.
      cells.emplace_back(bill.Employee);
      cells.emplace_back(bill.BillIdentifier);
      cells.emplace_back(preview::dateAndClock(bill.Timestamp.In(zone), true));
      cells.emplace_back(Round(bill.TotalPrice));
    }
    return billListPreview(in, "reversal_bills.reversal_bills", columns, cells);
  });
}

// Builds both notes previews. The flag picks three things that must stay in step: the statistic,
// the label of the last column and the title.
Reports::Preview Reports::notesPreview(const platform::Context& ctx, std::string_view operation, bool invoiceNotes,
                                       const std::string& dateStart, const std::string& dateEnd) {
  // A failed configuration read is returned unreported here.
  return runPreviewFrame(ctx, {operation, false, {{dateStart, dateEnd}}}, [&](const PreviewInputs& in) -> Preview {
    auto bills = invoiceNotes ? getIssuedBillsWithInvoiceNotesStatistic(in.Ctx, in.Start, in.End)
                              : getIssuedBillsWithNotesStatistic(in.Ctx, in.Start, in.End);
    if (!bills) return platform::Fail(bills.error());
    // Five columns. The sum belongs to the fourth, so the total cell has to stay the fourth of
    // each row; the free text of the note comes last.
    const std::vector<Header> columns{
        preview::column(label(in, "general.bill"), totalFooter(in)),
        preview::column(label(in, "general.employee")),
        preview::column(label(in, "general.time")),
        reportColumns.GetHeader(in.Ctx, label(in, "general.total"), "SUM"),
        preview::column(label(in, invoiceNotes ? "general.invoice_note" : "general.note")),
    };
    const auto zone = usercontext::GetCashRegisterTimezone(in.Ctx);
    std::vector<Html> cells;
    for (const auto& bill : *bills) {
      // With no bills the loop adds nothing, and the table is still written with its headers.
      cells.emplace_back(bill.BillIdentifier);
      cells.emplace_back(bill.Employee);
      cells.emplace_back(preview::dateAndClock(bill.Timestamp.In(zone), false));
      cells.emplace_back(Round(bill.TotalPrice));
      cells.emplace_back(bill.Note);
    }
    // The title keys are easy to mix up: the one ending in with_notes belongs to invoice notes,
    // while order notes have a key of their own.
    return billListPreview(in, invoiceNotes ? "general.issued_bills_with_notes" : "general.issued_bills_with_order_notes",
                           columns, cells);
  });
}

Reports::Preview Reports::GetIssuedBillsWithNotesPreview(const platform::Context& ctx, const std::string& dateStart,
                                                         const std::string& dateEnd) {
  // Order notes: false selects getIssuedBillsWithNotesStatistic.
  return notesPreview(ctx, "GetIssuedBillsWithNotesPreview", false, dateStart, dateEnd);
}

Reports::Preview Reports::GetIssuedBillsWithInvoiceNotesPreview(const platform::Context& ctx,
                                                                const std::string& dateStart,
                                                                const std::string& dateEnd) {
  // Invoice notes: true selects the statistic, the column label and the title for them.
  return notesPreview(ctx, "GetIssuedBillsWithInvoiceNotesPreview", true, dateStart, dateEnd);
}

Reports::Preview Reports::GetBillsWithDiscountsPreview(const platform::Context& ctx, const std::string& dateStart,
                                                       const std::string& dateEnd) {
  return runPreviewFrame(ctx, {"GetBillsWithDiscountsPreview", true, {{dateStart, dateEnd}}},
                         [&](const PreviewInputs& in) -> Preview {
    auto bills = GetBillsWithDiscountsStatistic(in.Ctx, in.Start, in.End);
    if (!bills) return platform::Fail(bills.error());
    // Three columns and no time. The summed column holds the discounts, not the bills' totals, so
    // the footer says how much was given away in the period.
    const std::vector<Header> columns{preview::column(label(in, "general.bill"), totalFooter(in)),
                                      preview::column(label(in, "general.employee")),
                                      reportColumns.GetHeader(in.Ctx, label(in, "general.discount_amount"), "SUM")};
    std::vector<Html> cells;
    for (const auto& bill : *bills) {
      // Three cells for each bill, matching the columns above.
      cells.emplace_back(bill.BillIdentifier);
      cells.emplace_back(bill.Employee);
      cells.emplace_back(Round(bill.DiscountValue));
    }
    return billListPreview(in, "invoice.discount_invoice", columns, cells);
  });
}

}  // namespace Logic
