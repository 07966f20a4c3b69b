/*
 * Builds the protobuf form of issued bills. The bill converter gathers the nested parts from
 * sibling converters, then copies the flat fields. Only the product lines, the packaging lines and
 * the fiscal data can fail, because they encode JSON; such an error is passed up unchanged, and a
 * partly filled message is dropped. The list converter applies the same rule one level higher, so
 * one bad bill yields no list at all.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/issued_bills.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/bill_notes.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/buyers.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/employees.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/ingredients.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/open_bills.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/payment_types.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/products.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/returnable_packaging.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/room_info.h"

namespace TarnoStructToGrpc {

using DataConversion::IdToGrpc;
using DataConversion::ReportPlain;
namespace msg = TarnoEndpointAPI_gRPC;

namespace {

// Writes into the sub-message owned by the bill and has no test for `Enabled`: a disabled setting
// still sends its names, addresses and tax numbers, and the receiver has to look at the flag.
void convertForeignCompanyInvoiceConfig(const DataStructures::ForeignCompanyInvoiceConfig& config,
                                        msg::ForeignCompanyInvoiceConfig* out) {
  out->set_enabled(config.Enabled);
  out->set_company_name(config.CompanyName);
  out->set_company_address(config.CompanyAddress);
  out->set_tax_number(config.TaxNumber);
  out->set_is_tax_payer(config.IsTaxPayer);
  out->set_issuer_company_name(config.IssuerCompanyName);
  out->set_issuer_company_address(config.IssuerCompanyAddress);
  out->set_issuer_tax_number(config.IssuerTaxNumber);
  out->set_issuer_is_tax_payer(config.IssuerIsTaxPayer);
}

}  // namespace

platform::Result<msg::IssuedBill> ConvertIssuedBill(const platform::Context& ctx, const DataStructures::IssuedBill& bill) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertIssuedBill", DataConversion::SpanTypeStructToGrpc);
  // Nested converters that take a context get the span's one, so that their spans start from this
  // bill's span and not from the caller's.
  const platform::Context& c = span.Ctx();
  msg::IssuedBill out;
  if (bill.Table) {
    *out.mutable_table() = ConvertOpenTable(c, *bill.Table);
    // Has to follow the assignment above, which replaces the whole table message; clearing first
    // would let the edit time back in.
    out.mutable_table()->clear_last_edit_timestamp();
  }
  if (auto buyer = ConvertBuyerOnBill(c, bill.Buyer)) *out.mutable_buyer() = std::move(*buyer);
  *out.mutable_employee() = ConvertEmployee(c, bill.Employee);
  auto lines = ConvertIssuedProducts(c, bill.Products);
  if (!lines) return platform::Fail(lines.error());
  *out.mutable_products() = std::move(*lines);
  *out.mutable_payment_types() = ConvertPaymentTypesOnBill(c, bill.PaymentTypes);
  // Room information with an empty account id is treated like none at all, so the receiver sees no
  // room_info in either case.
  if (bill.RoomInfo && !bill.RoomInfo->AccountId.empty()) *out.mutable_room_info() = ConvertRoomInfo(c, *bill.RoomInfo);
  if (auto note = ConvertBillNote(c, bill.BillNote)) *out.mutable_bill_note() = std::move(*note);
  // Packaging lines have the same record type as product lines and run through the same converter.
  // They fail in the same way, and they open a second span of the same name.
  auto packaging = ConvertIssuedProducts(c, bill.ReturnablePackagingItems);
  if (!packaging) return platform::Fail(packaging.error());
  *out.mutable_returnable_packaging_items() = std::move(*packaging);
  auto fiscalization = ConvertFiscalization(bill.Fiscalization);
  if (!fiscalization) return platform::Fail(fiscalization.error());
  // Two layers are unwrapped here: the result says whether encoding worked, the optional inside it
  // whether the bill has a fiscal record. A bill without one passes the error check above and
  // simply leaves the field unset.
  if (*fiscalization) *out.mutable_fiscalization() = std::move(**fiscalization);

  out.set_id(IdToGrpc(bill.Id));
  out.set_certificate_id(IdToGrpc(bill.CertificateId));
  out.set_logo_id(IdToGrpc(bill.LogoId));
  // Both fields come from the same time: 2024-03-05T12:00:00.750Z gives 1709640000 here and
  // 1709640000750 in the next one. Change them together, or readers of one would see another
  // moment than readers of the other.
  out.set_timestamp(DataConversion::TimeToSeconds(bill.Timestamp));
  out.set_timestamp_ms(DataConversion::TimeToMillis(bill.Timestamp));
  out.set_uuid(bill.UUId);
  out.set_total_price(bill.TotalPrice);
  out.set_total_price_without_vat(bill.TotalPriceWithoutVat);
  out.set_total_price_without_discount(bill.TotalPriceWithoutDiscount);
  out.set_discount_value(bill.DiscountValue);
  out.set_notes(bill.Notes);
  out.set_reversal_bill(bill.ReversalBill);
  out.set_parent_id(bill.ParentId);
  out.set_bill_identifier(bill.BillIdentifier);
  out.set_bill_business_unit_id(bill.BillBusinessUnitId);
  out.set_bill_cash_register_id(bill.BillCashRegisterId);
  // The names differ between the two sides: the record's SubsequentSubmit is the message's
  // subsequent_bill.
  out.set_subsequent_bill(bill.SubsequentSubmit);
  out.set_original_uuid(bill.OriginalUUId);
  out.set_copy_number(bill.CopyNumber);
  out.set_reversal_bill_reason(bill.ReversalBillReason);
  out.set_custom_numbering_id(bill.CustomNumberingId);
  out.set_discount(bill.Discount);
  out.set_printer_header(bill.PrinterHeader);
  out.set_printer_footer(bill.PrinterFooter);
  out.set_tip_included_as_product(bill.TipIncludedAsProduct);
  convertForeignCompanyInvoiceConfig(bill.ForeignCompanyInvoiceConfig, out.mutable_foreign_company_invoice_config());
  out.set_invoice_note(bill.InvoiceNote);
  out.set_order_number(bill.OrderNumber);
  return out;
}

platform::Result<msg::IssuedBills> ConvertIssuedBills(const platform::Context& ctx,
                                                      const platform::List<DataStructures::IssuedBill>& bills) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertIssuedBills", DataConversion::SpanTypeStructToGrpc);
  msg::IssuedBills out;
  // Reserve takes an int, hence the cast. It only spares repeated growth of the list and adds no
  // entries.
  out.mutable_issuedbills()->Reserve(static_cast<int>(bills.size()));
  for (const auto& b : bills) {
    auto bill = ConvertIssuedBill(span.Ctx(), b);
    // Returning here drops the bills already converted, so a caller never gets a shortened list
    // that looks complete.
    if (!bill) return platform::Fail(bill.error());
    *out.add_issuedbills() = std::move(*bill);
  }
  return out;
}

platform::Result<std::optional<msg::IssuedBillFiscalization>> ConvertFiscalization(
    const std::optional<DataStructures::FiscalizationData>& fiscalization) {
  // Success with an empty optional, not an error: having no fiscal record is a normal state of a
  // bill.
  if (!fiscalization) return std::nullopt;
  auto data = DataConversion::EncodeJSONAlways(fiscalization->Data);
  if (!data) return platform::Fail(data.error());
  msg::IssuedBillFiscalization out;
  out.set_country(fiscalization->Country);
  out.set_data(std::move(*data));
  return out;
}

platform::Result<msg::IssuedProduct> ConvertIssuedProduct(const DataStructures::IssuedProduct& line) {
  // Encoded before the message is built, so a failure costs nothing else. The text is moved into
  // the message further down and must not be read after that.
  auto additional = DataConversion::EncodeJSONAlways(line.AdditionalOptions);
  // ReportPlain is applied here, where the failure arises. The list and bill converters above only
  // pass the error on; reporting there as well would repeat it.
  if (!additional) return platform::Fail(ReportPlain(additional.error()));
  msg::IssuedProduct out;
  if (line.ConsumptionTaxGroup) *out.mutable_consumption_tax_group() = ConvertVatGroupWithTaxAmount(*line.ConsumptionTaxGroup);
  auto customData = DataConversion::EncodeJSONWhenPresent(line.CustomData);
  if (!customData) return platform::Fail(ReportPlain(customData.error()));
  *out.mutable_vat_group() = ConvertVatGroupWithTaxAmount(line.VATGroup);
  *out.mutable_product_category() = ConvertProductSubCategory(line.ProductCategory);
  *out.mutable_ingredient() = ConvertProductIngredients(line.Ingredient);
  // The sub-message is set only when the converter yields one, so a line without packaging stays
  // distinguishable from a line with empty packaging. The product options below follow the same
  // pattern.
  if (auto packaging = ConvertReturnablePackagingItemGrpc(line.ReturnablePackaging)) {
    *out.mutable_returnable_packaging() = std::move(*packaging);
  }
  if (auto options = ConvertAdditionalProductOptions(line.AdditionalProductOptions)) {
    *out.mutable_additional_product_options() = std::move(*options);
  }
  out.set_product_id(IdToGrpc(line.ProductId));
  out.set_product_uuid(line.ProductUUId);
  out.set_name(line.Name);
  out.set_additional_options(std::move(*additional));
  out.set_quantity(line.Quantity);
  out.set_notes(line.Notes);
  out.set_discount(line.Discount);
  out.set_total_price(line.TotalPrice);
  out.set_price_per_item(line.PricePerItem);
  out.set_total_price_without_vat(line.TotalPriceWithoutVat);
  out.set_price_per_item_without_vat(line.PricePerItemWithoutVat);
  out.set_total_price_without_discount(line.TotalPriceWithoutDiscount);
  out.set_price_per_item_without_discount(line.PricePerItemWithoutDiscount);
  out.set_ignore_on_receipt_but_count_for_stock(line.IgnoreOnReceiptButCountForStock);
  out.set_external_id(line.ExternalId);
  out.set_invoice_name(line.InvoiceName);
  out.set_custom_data(std::move(*customData));
  return out;
}

platform::Result<DataConversion::Repeated<msg::IssuedProduct>> ConvertIssuedProducts(
    const platform::Context& ctx, const platform::List<DataStructures::IssuedProduct>& lines) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertIssuedProducts", DataConversion::SpanTypeStructToGrpc);
  // The line converter takes no context, so a single span covers the whole list and no line has a
  // span of its own. ToResult turns the outcome into either the full list or the first error.
  return DataConversion::ConvertEachToGrpc<msg::IssuedProduct>(lines, ConvertIssuedProduct).ToResult();
}

}  // namespace TarnoStructToGrpc
