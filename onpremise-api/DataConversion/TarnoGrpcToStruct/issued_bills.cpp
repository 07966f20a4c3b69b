/*
 * Turns issued-bill messages into records by running the steps that can fail first and filling the
 * record only once they have succeeded. A bill goes through its ids, time, table, buyer, employee,
 * lines, payments and packaging, and each line in turn through its VAT group, category,
 * ingredients and options. Sold lines and returnable packaging share one line converter, so both
 * obey the same rules. Failures of ids and JSON decoded here are reported on the spot; errors from
 * nested converters are passed up as they came. List results carry a value and an error side by
 * side, so a caller has to check Ok() before treating the list as complete.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/issued_bills.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/bill_notes.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/buyers.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/employees.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/ingredients.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/open_bills.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/payment_types.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/products.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/returnable_packaging.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/room_info.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/tax_groups.h"

namespace TarnoGrpcToStruct {

using DataConversion::IdFromGrpc;
using DataConversion::ReportWithBreadcrumbs;
using DataConversion::SpanTypeGrpcToStruct;
namespace msg = TarnoEndpointAPI_gRPC;

namespace {

// Plain field copy with no failure path, which is why it returns the record itself and not a
// Result. The Issuer fields are kept apart from the four unprefixed company fields of the same
// kind; mixing them up would still compile.
DataStructures::ForeignCompanyInvoiceConfig convertForeignCompanyInvoiceConfig(
    const msg::ForeignCompanyInvoiceConfig& config) {
  DataStructures::ForeignCompanyInvoiceConfig out;
  out.Enabled = config.enabled();
  out.CompanyName = config.company_name();
  out.CompanyAddress = config.company_address();
  out.TaxNumber = config.tax_number();
  out.IsTaxPayer = config.is_tax_payer();
  out.IssuerCompanyName = config.issuer_company_name();
  out.IssuerCompanyAddress = config.issuer_company_address();
  out.IssuerTaxNumber = config.issuer_tax_number();
  out.IssuerIsTaxPayer = config.issuer_is_tax_payer();
  return out;
}

}  // namespace

// Every early return happens before the record exists, so a caller gets either a whole bill or an
// error. The order of the steps decides which error is seen when several parts are bad: with a
// broken certificate id and a broken logo id, only the certificate id is reported. Nested
// converters that take a context get c, the one belonging to this span, not ctx.
platform::Result<DataStructures::IssuedBill> ConvertIssuedBillGrpc(const platform::Context& ctx,
                                                                   const msg::IssuedBill& bill) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertIssuedBillGrpc", SpanTypeGrpcToStruct);
  const platform::Context& c = span.Ctx();
  auto id = IdFromGrpc(bill.id());
  if (!id) return platform::Fail(ReportWithBreadcrumbs(c, id.error()));
  auto certificateId = IdFromGrpc(bill.certificate_id());
  if (!certificateId) return platform::Fail(ReportWithBreadcrumbs(c, certificateId.error()));
  // An unset millisecond field reads as 0 and so selects the seconds field. With timestamp_ms
  // 1700000000123 the bill keeps its 123 ms; with timestamp_ms 0 and timestamp 1700000000 it gets
  // the whole second. A negative timestamp_ms also falls back to seconds.
  const platform::Time timestamp = bill.timestamp_ms() > 0 ? DataConversion::TimeFromMillis(bill.timestamp_ms())
                                                           : DataConversion::TimeFromSeconds(bill.timestamp());
  // Reading an unset sub-message in protobuf yields a default instance, never null, so the has_
  // check is what lets the converter tell an absent table from an empty one. The same pattern is
  // used below for buyer, room information, note and fiscal data.
  auto table = ConvertOpenTable(c, bill.has_table() ? &bill.table() : nullptr);
  if (!table) return platform::Fail(table.error());
  auto buyer = ConvertBuyerOnBillGrpc(c, bill.has_buyer() ? &bill.buyer() : nullptr);
  if (!buyer) return platform::Fail(buyer.error());
  // No presence check here: a bill without an employee hands over an empty message, and
  // ConvertEmployee decides what that means.
  auto employee = ConvertEmployee(c, bill.employee());
  if (!employee) return platform::Fail(employee.error());
  // The list may hold lines converted before the failure, but they are thrown away: a bill with
  // three lines of which the second is bad fails as a whole, since its totals would no longer
  // match its lines.
  auto lines = ConvertIssuedProducts(c, bill.products());
  if (!lines.Ok()) return platform::Fail(lines.Err);
  // A payment the cloud sent unreadable does not cost the bill: it keeps the payments read before it.
  auto payments = ConvertPaymentTypesOnBill(c, bill.payment_types());
  // Room information and note come back without an error to check, so neither can stop the bill.
  auto roomInfo = ConvertRoomInfo(c, bill.has_room_info() ? &bill.room_info() : nullptr);
  auto note = ConvertBillNote(c, bill.has_bill_note() ? &bill.bill_note() : nullptr);
  // Packaging goes through the converter for sold lines, so a packaging line also needs a valid
  // product id and decodable additional options, and a bad one fails the bill.
  auto packaging = ConvertIssuedProducts(c, bill.returnable_packaging_items());
  if (!packaging.Ok()) return platform::Fail(packaging.Err);
  auto logoId = IdFromGrpc(bill.logo_id());
  if (!logoId) return platform::Fail(ReportWithBreadcrumbs(c, logoId.error()));
  auto fiscalization = ConvertFiscalization(bill.has_fiscalization() ? &bill.fiscalization() : nullptr);
  if (!fiscalization) return platform::Fail(fiscalization.error());

  // Nothing from here on can fail. Converted parts are moved out of their locals, so each local
  // may be used only once below.
  DataStructures::IssuedBill out;
  out.Id = *id;
  out.UUId = bill.uuid();
  out.OriginalUUId = bill.original_uuid();
  out.CustomNumberingId = bill.custom_numbering_id();
  out.BillIdentifier = bill.bill_identifier();
  out.BillBusinessUnitId = bill.bill_business_unit_id();
  out.BillCashRegisterId = bill.bill_cash_register_id();
  out.Discount = bill.discount();
  out.Table = std::move(*table);
  out.Buyer = std::move(*buyer);
  out.Employee = std::move(*employee);
  out.Products = std::move(lines.Value);
  out.TotalPrice = bill.total_price();
  out.TotalPriceWithoutVat = bill.total_price_without_vat();
  out.TotalPriceWithoutDiscount = bill.total_price_without_discount();
  out.DiscountValue = bill.discount_value();
  out.PaymentTypes = std::move(payments.Value);
  out.Notes = bill.notes();
  out.ReversalBill = bill.reversal_bill();
  out.ReversalBillReason = bill.reversal_bill_reason();
  out.ParentId = bill.parent_id();
  out.CertificateId = *certificateId;
  out.Timestamp = timestamp;
  // The names differ on the two sides: subsequent_bill in the message feeds SubsequentSubmit in
  // the record.
  out.SubsequentSubmit = bill.subsequent_bill();
  out.RoomInfo = std::move(roomInfo);
  out.CopyNumber = bill.copy_number();
  out.PrinterHeader = bill.printer_header();
  out.PrinterFooter = bill.printer_footer();
  out.BillNote = std::move(note);
  out.InvoiceNote = bill.invoice_note();
  out.OrderNumber = bill.order_number();
  out.LogoId = *logoId;
  out.TipIncludedAsProduct = bill.tip_included_as_product();
  out.ChangeIndex = bill.change_index();
  out.ReturnablePackagingItems = std::move(packaging.Value);
  out.Fiscalization = std::move(*fiscalization);
  // Presence of the message decides, not its enabled flag: a setting sent with enabled false is
  // still copied in full. Without the message the field keeps its default value.
  if (bill.has_foreign_company_invoice_config()) {
    out.ForeignCompanyInvoiceConfig = convertForeignCompanyInvoiceConfig(bill.foreign_company_invoice_config());
  }
  return out;
}

// Runs without a span of its own, so each bill's span starts directly from the caller's context.
DataConversion::Partial<platform::List<DataStructures::IssuedBill>> ConvertIssuedBillsGrpc(
    const platform::Context& ctx, const DataConversion::Repeated<msg::IssuedBill>& bills) {
  auto out = DataConversion::ConvertEach<DataStructures::IssuedBill>(
      bills, [&](const msg::IssuedBill& b) { return ConvertIssuedBillGrpc(ctx, b); });
  // What the report returns is dropped and the caller receives out.Err. Since ConvertIssuedProduct
  // already reported a bad product id, the same failure is reported here a second time.
  if (!out.Ok()) ReportWithBreadcrumbs(ctx, out.Err);
  return out;
}

// The result has three outcomes: an error, success holding nothing, and success holding data.
// Callers must check the Result before looking into the optional.
platform::Result<std::optional<DataStructures::FiscalizationData>> ConvertFiscalization(
    const msg::IssuedBillFiscalization* fiscalization) {
  // This is a success with an empty optional, so a bill without fiscal data still converts.
  if (fiscalization == nullptr) return std::nullopt;
  auto data = DataConversion::DecodeJSONAlways<platform::Map<std::string>>(fiscalization->data());
  if (!data) return platform::Fail(DataConversion::ReportPlain(data.error()));
  return DataStructures::FiscalizationData{fiscalization->country(), std::move(*data)};
}

// Follows the same plan as the bill: convert everything that can fail, then fill the record. VAT
// group, category, packaging item, consumption tax and product options are converted without a
// context, and their errors are returned here without a further report.
platform::Result<DataStructures::IssuedProduct> ConvertIssuedProduct(const platform::Context& ctx,
                                                                     const msg::IssuedProduct& line) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertIssuedProduct", SpanTypeGrpcToStruct);
  const platform::Context& c = span.Ctx();
  auto productId = IdFromGrpc(line.product_id());
  if (!productId) return platform::Fail(ReportWithBreadcrumbs(c, productId.error()));
  auto additional = DataConversion::DecodeJSONAlways<DataStructures::FreeJSONObject>(line.additional_options());
  if (!additional) return platform::Fail(ReportWithBreadcrumbs(c, additional.error()));
  // Gives an optional group inside a Result, so an absent group is no error at this point; it is
  // settled when the record is filled.
  auto vatGroup = ConvertVatGroupWithTaxAmount(line.has_vat_group() ? &line.vat_group() : nullptr);
  if (!vatGroup) return platform::Fail(vatGroup.error());
  auto category = ConvertProductSubCategory(line.product_category());
  if (!category) return platform::Fail(category.error());
  // As with a bill's lines, one bad ingredient fails the whole line, and the ingredients converted
  // before it are discarded.
  auto ingredients = ConvertProductIngredients(c, line.ingredient());
  if (!ingredients.Ok()) return platform::Fail(ingredients.Err);
  auto packaging = ConvertReturnablePackagingItem(line.has_returnable_packaging() ? &line.returnable_packaging() : nullptr);
  if (!packaging) return platform::Fail(packaging.error());
  auto consumptionTax =
      ConvertVatGroupWithTaxAmount(line.has_consumption_tax_group() ? &line.consumption_tax_group() : nullptr);
  if (!consumptionTax) return platform::Fail(consumptionTax.error());
  auto productOptions = ConvertAdditionalProductOptions(
      line.has_additional_product_options() ? &line.additional_product_options() : nullptr);
  if (!productOptions) return platform::Fail(productOptions.error());
  // Unlike additional_options above, empty bytes are accepted here, so a line may leave out its
  // custom data without failing.
  auto customData = DataConversion::DecodeJSONWhenPresent<DataStructures::FreeJSONObject>(line.custom_data());
  if (!customData) return platform::Fail(ReportWithBreadcrumbs(c, customData.error()));

  DataStructures::IssuedProduct out;
  out.ProductId = *productId;
  out.ProductUUId = line.product_uuid();
  out.Name = line.name();
  // VAT group and consumption tax come from the same converter but treat absence differently: a
  // missing VAT group becomes a zero group, while a missing consumption tax stays an empty
  // optional.
  out.VATGroup = vatGroup->value_or(DataStructures::VATGroupWithTaxAmount{});
  out.ConsumptionTaxGroup = std::move(*consumptionTax);
  out.ProductCategory = std::move(*category);
  out.AdditionalOptions = std::move(*additional);
  out.Ingredient = std::move(ingredients.Value);
  out.Quantity = line.quantity();
  out.Notes = line.notes();
  out.Discount = line.discount();
  out.TotalPrice = line.total_price();
  out.PricePerItem = line.price_per_item();
  out.TotalPriceWithoutVat = line.total_price_without_vat();
  out.PricePerItemWithoutVat = line.price_per_item_without_vat();
  out.TotalPriceWithoutDiscount = line.total_price_without_discount();
  out.PricePerItemWithoutDiscount = line.price_per_item_without_discount();
  out.IgnoreOnReceiptButCountForStock = line.ignore_on_receipt_but_count_for_stock();
  out.AdditionalProductOptions = std::move(*productOptions);
  out.ReturnablePackaging = std::move(*packaging);
  out.ExternalId = line.external_id();
  out.CustomData = std::move(*customData);
  out.InvoiceName = line.invoice_name();
  return out;
}

// Each line's span starts from this span's context and so nests under it. A bill with two sold
// lines and one packaging line that converts fully opens two of these list spans and three line
// spans.
DataConversion::Partial<platform::List<DataStructures::IssuedProduct>> ConvertIssuedProducts(
    const platform::Context& ctx, const DataConversion::Repeated<msg::IssuedProduct>& lines) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertIssuedProducts", SpanTypeGrpcToStruct);
  return DataConversion::ConvertEach<DataStructures::IssuedProduct>(
      lines, [&](const msg::IssuedProduct& l) { return ConvertIssuedProduct(span.Ctx(), l); });
}

}  // namespace TarnoGrpcToStruct
