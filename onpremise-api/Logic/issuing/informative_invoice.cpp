// The informative invoice: an open bill laid out as its receipt would be, for the guest to check before
// paying. Nothing is numbered, signed or stored; the amounts are those the bill would be issued with now.
#include <map>
#include <string>

#include "libs/CommonLib/DataStructures/journal.h"
#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/printed_cells.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/core/sync_lock.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

namespace rec = CommonLib::DataStructures;
using DataStructures::CashRegisterWithBusinessUnit;
using platform::Context;
using platform::Fail;
using platform::Result;

// The one value of InformativeInvoiceType that leads to a transfer; with an empty string or
// another type the work ends at the printout.
constexpr std::string_view kPrintAndTransfer = "print_and_transfer";

// One tax-summary row: the lines of one VAT rate, with or without one consumption-tax rate.
struct TaxRow {
  // Percentages are in hundredths of a percent: 2200 prints as "22" and 950 as "9.50".
  std::int64_t VatPercentage = 0;
  // Kept apart from the percentage, so that a consumption-tax group of 0 percent still differs
  // from no group.
  bool HasConsumptionTaxGroup = false;
  std::int64_t ConsumptionPercentage = 0;
  std::int64_t Net = 0;
  std::int64_t TaxAmount = 0;
  std::int64_t ConsumptionTaxAmount = 0;
  std::int64_t Gross = 0;
};

}  // namespace

// Fills the message from what the caller has already read and does no reads of its own. One
// PrintedCells lays out both tables, which is how a product line and its tax row come to share a
// label; each table is moved out before the next is begun, so that product cells and tax cells
// land in their own fields.
PrintService::InformativeInvoice Issuing::buildInformativeInvoice(
    const DataStructures::OrderBill& bill, const JoinedLines& joined, const std::string& served,
    const CashRegisterWithBusinessUnit& cashRegister, const platform::Time& printedAt) {
  PrintService::InformativeInvoice invoice;
  const bool isTaxPayer = cashRegister.IsTaxPayer;

  // Decided once for the whole bill: a single discounted line gives the column to all lines, and
  // the flag set further down must tell the printer side the same answer.
  const bool discountColumn = PrintedCells::DiscountColumn(joined.Products);
  // Unlike the receipt, every line prints: the guest checks the whole bill.
  PrintedCells cells(discountColumn, isTaxPayer);
  for (const auto& line : joined.Products) cells.AddLine(line.Name, line);
  cells.MoveTo(invoice.mutable_products());

  // Nothing is stored for an open bill, so the summary is summed here from the lines as they would issue.
  std::map<std::string, TaxRow> rows;
  for (const auto& line : joined.Products) {
    // The key is text, so the map sorts the rows as text: "2200 - " comes before "2200 - 500", and
    // both before "950 - ". That puts the 22 percent rows above the 9.5 percent one.
    std::string key = std::to_string(line.VATGroup.Percentage) + " - ";
    if (line.ConsumptionTaxGroup) key += std::to_string(line.ConsumptionTaxGroup->Percentage);
    auto [row, fresh] = rows.try_emplace(key);
    // Lines under one key have the same rates, so the first line sets them and later lines add
    // amounts.
    if (fresh) {
      row->second.VatPercentage = line.VATGroup.Percentage;
      if (line.ConsumptionTaxGroup) {
        row->second.HasConsumptionTaxGroup = true;
        row->second.ConsumptionPercentage = line.ConsumptionTaxGroup->Percentage;
      }
    }
    const std::int64_t consumption = line.ConsumptionTaxGroup ? line.ConsumptionTaxGroup->TaxAmount : 0;
    // A free line still opens a row: a stock-only sauce under 22 and 5 percent prints a row of
    // zeros.
    row->second.Net += line.TotalPriceWithoutVat;
    row->second.TaxAmount += line.VATGroup.TaxAmount;
    row->second.ConsumptionTaxAmount += consumption;
    row->second.Gross += line.VATGroup.TaxAmount + line.TotalPriceWithoutVat + consumption;
  }
  for (const auto& [key, row] : rows) {
    cells.AddTaxRow(row.VatPercentage, row.HasConsumptionTaxGroup, row.ConsumptionPercentage, row.Net, row.TaxAmount,
                    row.ConsumptionTaxAmount, row.Gross);
  }
  cells.MoveTo(invoice.mutable_taxes());

  // The total is the join's own, not the sum of the tax rows.
  invoice.set_total_price(NumberRounding::Round(joined.Total));
  invoice.set_served(served);
  if (bill.Buyer) {
    auto* buyer = invoice.mutable_buyer();
    buyer->set_name(bill.Buyer->Name);
    buyer->set_address(bill.Buyer->Address);
    buyer->set_tax_number(bill.Buyer->TaxNumber);
    buyer->set_type(bill.Buyer->Type);
  }
  invoice.set_notes(bill.Notes);
  // The time of printing, not the time the tab was opened.
  invoice.set_date(printedAt.Unix());
  invoice.set_city(cashRegister.BusinessUnit.City);
  invoice.set_is_tax_payer(isTaxPayer);
  invoice.set_print_discount_on_informative_invoice(discountColumn);
  invoice.set_print_header_lines_table(cashRegister.BusinessUnit.ReceiptConfig.PrintHeaderLinesTable);
  // Asked of the cells and not of the lines: for a register that is no tax payer the answer is
  // false even when a line carries the tax.
  invoice.set_has_consumption_tax(cells.HasConsumptionTax());
  invoice.set_invoice_note(bill.InvoiceNote);
  return invoice;
}

// Does every read and the encoding before anything leaves the process, so a failure up to there
// prints nothing and writes no event. After that come the journal event, the printout and the
// transfer, in that order.
Result<void> Issuing::PrintInformativeInvoice(const Context& outer, const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(outer, "PrintInformativeInvoice", kSpanType);
  const Context& ctx = span.Ctx();
  const platform::ObjectId employeeId = usercontext::GetUserId(ctx);

  auto bill = openBills.GetBillById(ctx, billUuid);
  if (!bill) return Fail(bill.error());
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  // A reference into config, which must therefore stay in scope for as long as database is used.
  const std::string& database = config->CurrentlyUsedDatabase;
  // The same join that issuing starts from, which keeps the line amounts on the printout and on
  // the issued bill alike.
  auto joined = JoinProductsFromOpenTab(ctx, database, *bill);
  if (!joined) return Fail(joined.error());
  auto employee = configuration.GetEmployeeById(ctx, database, employeeId);
  if (!employee) return Fail(employee.error());
  auto cashRegister = configuration.GetCashRegister(ctx, database);
  if (!cashRegister) return Fail(cashRegister.error());

  std::string served = employee->PrintName;
  // A tab without a table has a zero id and is served under the employee's name alone. With a
  // table the text becomes "Ana N., Miza 5, Terasa"; a table that is not open fails here, before
  // printing.
  if (!bill->TableId.IsZero()) {
    auto table = openBills.GetOpenTableById(ctx, bill->TableId);
    if (!table) return Fail(table.error());
    served += ", " + table->TableName + ", " + table->RoomName;
  }

  const auto invoice = buildInformativeInvoice(*bill, *joined, served, *cashRegister, clock.now());
  auto payload = encodeDocument(ctx, invoice);
  if (!payload) return Fail(payload.error());

  // The event is written for the bill as printed: the transfer may re-key it before the writer runs.
  journal.startJournalWriter(
      ctx,
      [this, printed = *bill](const Context& task, const platform::Time& at) {
        journal.createJournalEventWithOrderBillPassedIn(task, printed.UUId, at, rec::Journal::OrderInfoReceiptPrinted,
                                                        rec::JournalEmptyData{}, printed);
      },
      {.database = &database, .cashRegister = &*cashRegister, .employee = &*employee});

  // The event is already under way, so a failed print leaves it in the journal. It also returns
  // before the transfer, and the bill stays on its table.
  if (auto printedOk = printer.Print(ctx, *payload, DataStructures::InformativePrintout,
                                           usercontext::GetLocaleCode(ctx), cashRegister->PrinterId);
      !printedOk) {
    CustomSentry::CaptureError(ctx, printedOk.error());
    return Fail(Seams::PrintFailure(ctx, printedOk.error(), InternalErrors::ErrPrintingFailed));
  }
  // An error from here reaches the caller although the paper is already out.
  return transferInformativeInvoiceBill(ctx, billUuid, *cashRegister);
}

// Moves the printed bill to the configured table. Another invoice type, a zero table id or a table
// in none of the rooms is no error: the bill stays where it is and the call succeeds.
Result<void> Issuing::transferInformativeInvoiceBill(const Context& outer, const std::string& billUuid,
                                                        const CashRegisterWithBusinessUnit& cashRegister) {
  auto span = platform::tracing::StartSpan(outer, "transferInformativeInvoiceBill", kSpanType);
  const Context& ctx = span.Ctx();
  const auto& receiptConfig = cashRegister.BusinessUnit.ReceiptConfig;
  if (receiptConfig.InformativeInvoiceType != kPrintAndTransfer) return {};

  auto premises = tabs.GetWorkPremises(ctx);
  if (!premises) return Fail(premises.error());
  const platform::ObjectId& target = receiptConfig.InformativeInvoiceTransferTable;
  if (target.IsZero()) return {};
  bool known = false;
  for (const auto& room : *premises) {
    for (const auto& table : room.Tables) {
      if (table.Id == target) known = true;
    }
  }
  if (!known) return {};

  // The printout's route holds no lock, but a move rewrites open bills and tables: it waits for the
  // locked routes and the cloud merge like every other move.
  syncLock.Lock();
  // Releases the lock on both returns below; the move in the last return statement has finished
  // before the destructor runs.
  struct Unlock {
    SyncLock& lock;
    ~Unlock() { lock.Unlock(); }
  } unlock{syncLock};
  // Marks the bill's lines as printed and skipped by the user. It must precede the move, which
  // gives the bill a new UUId, so that billUuid would no longer find it.
  if (auto declined = openBills.PrintDeclinedBill(ctx, billUuid); !declined) return Fail(declined.error());
  DataStructures::MoveTablesRequest move;
  move.Bills.push_back(billUuid);
  return tabs.UpdateTableIdOnBillByUuid(ctx, move, target);
}

}  // namespace Logic
