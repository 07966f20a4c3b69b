// Receipt data of issued bills: what the printer service needs to lay out the receipt of a stored bill.
// The texts are fixed or come from the bill and the business unit; nothing here is translated, and the
// amounts printed are the stored ones, never recomputed.
#include <cstdint>
#include <string>
#include <vector>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/Logic/core/printed_cells.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {
namespace {

using DataStructures::IssuedBill;
using DataStructures::IssuedProduct;
using platform::Context;
using platform::Fail;
using platform::Result;

// The first payment line alone decides the title, so a bill paid first as an ordinary bill and
// then as a room charge is still a "Racun". An unknown kind, or a bill without payments, gives an
// empty title and not an error.
std::string billTitle(const IssuedBill& bill) {
  // Must come before front(), which is undefined on an empty list.
  if (bill.PaymentTypes.empty()) return {};
  switch (bill.PaymentTypes.front().PaymentType) {
    case DataStructures::PaymentKindBill:
      return "Racun";
    case DataStructures::PaymentKindRoomCharge:
      return "Prenos na sobo";
    case DataStructures::PaymentKindDeliveryNote:
      return "Dobavnica";
    case DataStructures::PaymentKindOwnConsumption:
      return "Lastna poraba";
    default:
      return {};
  }
}

// Joins unit, register and number with dashes, led by the custom prefix if there is one:
// "HOTEL-PP1-BL2-17", or "PP1-BL2-17" without it.
std::string printedIdentifier(const IssuedBill& bill) {
  std::string id;
  if (!bill.CustomNumberingId.empty()) id = bill.CustomNumberingId + "-";
  id += bill.BillBusinessUnitId + "-" + bill.BillCashRegisterId + "-" + std::to_string(bill.BillIdentifier);
  return id;
}

}  // namespace

// Looks the taxes up by the bill's uuid, so the bill must already be stored; for one that is not,
// the look-up error is returned and no receipt is built.
Result<PrintService::Receipt> Issuing::GetIssuedBillData(const Context& outer, const IssuedBill& bill,
                                                            const DataStructures::BusinessUnit& businessUnit,
                                                            bool isTaxPayer, bool isCopy, bool hasSlip) {
  auto span = platform::tracing::StartSpan(outer, "GetIssuedBillData", kSpanType);
  const Context& ctx = span.Ctx();
  auto taxes = issuedBills.GetConsumptionTax(ctx, bill.UUId);
  if (!taxes) return Fail(taxes.error());
  return receiptData(ctx, bill, businessUnit, isTaxPayer, isCopy, hasSlip, *taxes);
}

// For callers that already hold the taxes: the tax look-up is skipped. The store is still read for
// the parent when the bill is a reversal.
Result<PrintService::Receipt> Issuing::GetIssuedBillData(const Context& outer, const IssuedBill& bill,
                                                            const DataStructures::BusinessUnit& businessUnit,
                                                            bool isTaxPayer, bool isCopy, bool hasSlip,
                                                            const platform::List<DataStructures::Tax>& taxes) {
  auto span = platform::tracing::StartSpan(outer, "GetIssuedBillData", kSpanType);
  return receiptData(span.Ctx(), bill, businessUnit, isTaxPayer, isCopy, hasSlip, taxes);
}

// Shared by both overloads. Products, taxes and payments go out as flat lists of cells, so the
// flags sent along must agree with the row widths used here, or the rows cannot be cut apart
// again.
Result<PrintService::Receipt> Issuing::receiptData(const Context& ctx, const IssuedBill& bill,
                                                   const DataStructures::BusinessUnit& businessUnit, bool isTaxPayer,
                                                   bool isCopy, bool hasSlip,
                                                   const platform::List<DataStructures::Tax>& taxes) {
  PrintService::Receipt receipt;

  // Hidden lines count here: the discount they carry is part of the bill the guest pays.
  const bool discountColumn = PrintedCells::DiscountColumn(bill.Products);
  // Whether there is a discount column is settled before the first line is added, since it changes
  // the width of every product row: five cells without it, six with it.
  PrintedCells cells(discountColumn, isTaxPayer);
  for (const auto& line : bill.Products) {
    // Only the printed row is left out. The tax summary comes from the separate tax list, so the
    // line's tax still appears there, without a label if no printed line shares its rate.
    if (line.IgnoreOnReceiptButCountForStock) continue;
    // The invoice name, when set, replaces the product name on paper only; the bill keeps both.
    cells.AddLine(line.InvoiceName.empty() ? line.Name : line.InvoiceName, line);
  }
  cells.MoveTo(receipt.mutable_products());

  for (const auto& tax : taxes) {
    cells.AddTaxRow(tax.TaxPercentage, tax.HasConsumptionTax, tax.ConsumptionTaxPercentage, tax.Net, tax.TaxAmount,
                    tax.ConsumptionTaxAmount, tax.Gross);
  }
  cells.MoveTo(receipt.mutable_taxes());

  // Each payment adds two cells, name then amount. A hidden one must skip both, or the later pairs
  // would shift. The listed amounts may then fall short of the total: 1.00 and 1.50 are shown for
  // a bill of 3.00 with 0.50 hidden.
  for (const auto& payment : bill.PaymentTypes) {
    if (payment.Hidden) continue;
    receipt.add_payment_types(payment.Name);
    receipt.add_payment_types(NumberRounding::Round(payment.TotalPrice));
  }

  if (bill.ReversalBill) {
    auto parent = issuedBills.GetIssuedBillById(ctx, bill.ParentId);
    if (parent) {
      // The store indexes numbers without the custom prefix, and so does the reference to the parent.
      receipt.set_parent_identificator(parent->BillBusinessUnitId + "-" + parent->BillCashRegisterId + "-" +
                                       std::to_string(parent->BillIdentifier));
    } else if (!parent.error().Is(InternalErrors::ErrNotFound)) {
      // Other store errors stop the receipt, so a reversal is not printed without its reference
      // just because a read failed.
      return Fail(parent.error());
    }
    // A parent the store does not have leaves the reference empty rather than printing made-up ids.
  }

  if (bill.Fiscalization) {
    // A copy, because the bill is const and marking the data as filled changes it.
    auto data = bill.Fiscalization->Data;
    data.MarkFilled();  // the printer service reads an object, also when no code is known yet
    auto encoded = platform::json::Encode(data);
    if (!encoded) {
      CustomSentry::CaptureError(ctx, encoded.error());
      return Fail(encoded.error());
    }
    // Asking for the mutable message is what makes it present, so a bill without fiscal data sends
    // none at all. The buyer below works the same way.
    auto* fiscalization = receipt.mutable_fiscalization();
    fiscalization->set_country(bill.Fiscalization->Country);
    fiscalization->set_data(std::move(*encoded));
  }

  receipt.set_total_price(NumberRounding::Round(bill.TotalPrice));
  receipt.set_served(bill.Employee.PrintName);
  receipt.set_bill_identificator(printedIdentifier(bill));
  receipt.set_bill_type(billTitle(bill));
  if (bill.Buyer) {
    auto* buyer = receipt.mutable_buyer();
    buyer->set_name(bill.Buyer->Name);
    buyer->set_address(bill.Buyer->Address);
    buyer->set_tax_number(bill.Buyer->TaxNumber);
    buyer->set_type(bill.Buyer->Type);
  }
  receipt.set_notes(bill.Notes);
  // The printed room name is filled from RoomId, such as "204".
  if (bill.RoomInfo) receipt.set_room_name(bill.RoomInfo->RoomId);
  receipt.set_is_reversal(bill.ReversalBill);
  receipt.set_is_copy(isCopy);
  receipt.set_date(bill.Timestamp.Unix());
  receipt.set_city(businessUnit.City);
  // The stored number counts from zero and the printed one from one: 0 prints as 1, and 2 as 3.
  receipt.set_copy_number(bill.CopyNumber + 1);
  receipt.set_is_tax_payer(isTaxPayer);
  receipt.set_print_discount_on_receipt(discountColumn);
  receipt.set_printer_footer(bill.PrinterFooter);
  receipt.set_printer_header(bill.PrinterHeader);
  // A table needs both a real id and a name. With the id left at zero nothing is printed, even if
  // room and table names are filled in; otherwise the result reads "Terasa - 5".
  if (bill.Table && !bill.Table->TableId.IsZero() && !bill.Table->TableName.empty()) {
    receipt.set_table_name(bill.Table->RoomName + " - " + bill.Table->TableName);
  }
  // A bill without a logo sends the zero id as 24 zeros, not an empty text.
  receipt.set_logo_id(bill.LogoId.Hex());

  const auto& config = businessUnit.ReceiptConfig;
  // Taken unconditionally, so the message is present even when all its settings are off.
  auto* receiptConfig = receipt.mutable_receipt_config();
  receiptConfig->set_table_and_room(config.TableAndRoom);
  receiptConfig->set_payment_type_table(config.PaymentTypeTable);
  receiptConfig->set_payment_type_table_header(config.PaymentTypeTableHeader);
  receiptConfig->set_additional_spaces(config.AdditionalSpaces);
  receiptConfig->set_print_header_lines_table(config.PrintHeaderLinesTable);
  receiptConfig->set_line_spacing(config.LineSpacing);

  receipt.set_has_slip(hasSlip);
  // Tells whether tax rows have seven cells or five. It stays false for a non-taxpayer, even if a
  // line carries consumption tax.
  receipt.set_has_consumption_tax(cells.HasConsumptionTax());

  const auto& foreign = bill.ForeignCompanyInvoiceConfig;
  // Copied whole even when disabled, so the reader has to look at the enabled flag and not at
  // whether the names are filled.
  auto* foreignConfig = receipt.mutable_foreign_company_invoice_config();
  foreignConfig->set_enabled(foreign.Enabled);
  foreignConfig->set_company_name(foreign.CompanyName);
  foreignConfig->set_company_address(foreign.CompanyAddress);
  foreignConfig->set_tax_number(foreign.TaxNumber);
  foreignConfig->set_is_tax_payer(foreign.IsTaxPayer);
  foreignConfig->set_issuer_company_name(foreign.IssuerCompanyName);
  foreignConfig->set_issuer_company_address(foreign.IssuerCompanyAddress);
  foreignConfig->set_issuer_tax_number(foreign.IssuerTaxNumber);
  foreignConfig->set_issuer_is_tax_payer(foreign.IssuerIsTaxPayer);

  receipt.set_invoice_note(bill.InvoiceNote);
  const auto& numbering = businessUnit.OrderNumberingConfig;
  // Both switches are needed; otherwise the order number stays empty although the bill has one.
  if (numbering.Enabled && numbering.PrintOnBill) receipt.set_order_number(bill.OrderNumber);
  return receipt;
}

}  // namespace Logic
