/*
 * Converts a product together with the small records that hang off it. ConvertProductOnBill builds
 * on the VAT group and sub-category converters below, while the remaining functions stand alone
 * for other bill converters. Only the product can fail, through its additional options; the two
 * optional records pass their absence on as an empty result.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/products.h"

namespace TarnoStructToGrpc {

using DataConversion::IdToGrpc;
namespace msg = TarnoEndpointAPI_gRPC;

platform::Result<msg::ProductOnBill> ConvertProductOnBill(const DataStructures::ProductOnBill& product) {
  msg::ProductOnBill out;
  *out.mutable_vat_group() = ConvertVatGroup(product.VATGroup);
  *out.mutable_product_category() = ConvertProductSubCategory(product.ProductCategory);
  auto additional = DataConversion::EncodeJSONAlways(product.AdditionalOptions);
  // Drops the partly filled message, so a caller gets either a complete product or an error.
  if (!additional) return platform::Fail(DataConversion::ReportPlain(additional.error()));
  out.set_additional_options(std::move(*additional));
  // Writes straight into the message's repeated field instead of returning a list.
  DataConversion::IdsToGrpc(product.PrinterIds, out.mutable_printer_ids());
  out.set_id(IdToGrpc(product.Id));
  out.set_name(product.Name);
  out.set_external_id(product.ExternalId);
  out.set_invoice_name(product.InvoiceName);
  return out;
}

msg::VATGroup ConvertVatGroup(const DataStructures::VATGroup& group) {
  msg::VATGroup out;
  out.set_id(IdToGrpc(group.Id));
  out.set_name(group.Name);
  out.set_percentage(group.Percentage);
  return out;
}

// Repeats the fields of ConvertVatGroup because the two message types are unrelated; a field added
// to one usually has to be added here too.
msg::VATGroupWithTaxAmount ConvertVatGroupWithTaxAmount(const DataStructures::VATGroupWithTaxAmount& group) {
  msg::VATGroupWithTaxAmount out;
  out.set_id(IdToGrpc(group.Id));
  out.set_name(group.Name);
  out.set_percentage(group.Percentage);
  out.set_tax_amount(group.TaxAmount);
  return out;
}

msg::ProductSubcategory ConvertProductSubCategory(const DataStructures::ProductSubcategory& category) {
  msg::ProductSubcategory out;
  out.set_id(IdToGrpc(category.Id));
  out.set_name(category.Name);
  out.set_main_category_id(IdToGrpc(category.MainCategoryId));
  return out;
}

std::optional<msg::CourseMenu> ConvertCourseMenu(const std::optional<DataStructures::CourseMenu>& course) {
  // An empty result lets the caller leave its field unset, which differs from sending a course
  // with default values.
  if (!course) return std::nullopt;
  msg::CourseMenu out;
  out.set_id(IdToGrpc(course->Id));
  out.set_name(course->Name);
  out.set_short_label(course->ShortLabel);
  out.set_index(course->Index);
  return out;
}

std::optional<msg::AdditionalProductOptions> ConvertAdditionalProductOptions(
    const std::optional<DataStructures::AdditionalProductOptions>& options) {
  if (!options) return std::nullopt;
  msg::AdditionalProductOptions out;
  out.set_max_discount_enabled(options->MaxDiscountEnabled);
  out.set_max_discount(options->MaxDiscount);
  out.set_returnable_packaging_enabled(options->ReturnablePackagingEnabled);
  // An id never set still goes out, as 24 zeros, so a receiver cannot test for empty text to find
  // a missing one. The same holds for the payment type id below.
  out.set_returnable_packaging_id(IdToGrpc(options->ReturnablePackagingId));
  out.set_preferred_reports_payment_type_id(IdToGrpc(options->PreferredReportsPaymentTypeId));
  // The policy is translated by a shared helper rather than cast, so the local values and the
  // message's values need not have the same numbers.
  out.set_name_change_policy(DataConversion::NameChangePolicyToGrpc(options->NameChangePolicy));
  return out;
}

}  // namespace TarnoStructToGrpc
