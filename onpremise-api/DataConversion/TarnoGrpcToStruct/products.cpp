/*
 * Builds catalogue products and bill-line products from their messages, with shared helpers for
 * the sub-category and the additional options. Both product converters run their fallible steps
 * first, stop at the first error, and only then fill the record by moving or copying the parts. A
 * failure is reported where the faulty value is read, so an outer converter passes a nested error
 * on as it is. The catalogue path carries a context for spans and breadcrumbs, while the bill-line
 * path has none and reports plainly.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/products.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/course_menus.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/ingredients.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/order_options.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/tax_groups.h"

namespace TarnoGrpcToStruct {

using DataConversion::IdFromGrpc;
using DataConversion::IdsFromGrpc;
using DataConversion::ReportPlain;
using DataConversion::ReportWithBreadcrumbs;
namespace msg = TarnoEndpointAPI_gRPC;

// The order of the steps decides which error the caller sees: a product with both a bad VAT group
// and bad ingredients returns only the VAT error. Failures found here, the product's own id and
// its JSON options, are reported on this span. Errors from nested converters are returned
// untouched, since reporting them again would duplicate them.
platform::Result<DataStructures::Product> ConvertProduct(const platform::Context& ctx, const msg::Product& product) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertProduct", DataConversion::SpanTypeGrpcToStruct);
  const platform::Context& c = span.Ctx();
  auto id = IdFromGrpc(product.id());
  if (!id) return platform::Fail(ReportWithBreadcrumbs(c, id.error()));
  // A protobuf accessor returns a default message when the field is unset, so the presence test is
  // what lets the converter tell an absent group from one with an empty id.
  auto vatGroup = ConvertVatGroupWithTaxAmount(product.has_vat_group() ? &product.vat_group() : nullptr);
  if (!vatGroup) return platform::Fail(vatGroup.error());
  // Passed without a presence test, so an unset category and an empty one look the same to the
  // converter.
  auto category = ConvertProductSubCategory(product.product_category());
  if (!category) return platform::Fail(category.error());
  auto additional = DataConversion::DecodeJSONAlways<DataStructures::FreeJSONObject>(product.additional_options());
  if (!additional) return platform::Fail(ReportWithBreadcrumbs(c, additional.error()));
  // List converters return a Partial, which can hold both an error and the elements converted so
  // far. On failure only the error is passed on and the partial list is dropped.
  auto ingredients = ConvertProductIngredients(c, product.ingredients());
  if (!ingredients.Ok()) return platform::Fail(ingredients.Err);
  auto optionGroups = ConvertOrderOptionGroups(c, product.order_option_groups());
  if (!optionGroups.Ok()) return platform::Fail(optionGroups.Err);
  auto course = ConvertCourseMenu(product.has_course_menu() ? &product.course_menu() : nullptr);
  if (!course) return platform::Fail(course.error());
  auto productOptions = ConvertAdditionalProductOptions(
      product.has_additional_product_options() ? &product.additional_product_options() : nullptr);
  if (!productOptions) return platform::Fail(productOptions.error());
  auto consumptionTax =
      ConvertVatGroupWithTaxAmount(product.has_consumption_tax_group() ? &product.consumption_tax_group() : nullptr);
  if (!consumptionTax) return platform::Fail(consumptionTax.error());

  DataStructures::Product out;
  out.Id = *id;
  out.ProductCode = product.product_code();
  out.Name = product.name();
  // The arrow reaches the optional inside the Result. An absent VAT group becomes a zero group
  // here, whereas the consumption tax group on the next line stays an optional, so readers can
  // still see that it was absent.
  out.VATGroup = vatGroup->value_or(DataStructures::VATGroupWithTaxAmount{});
  out.ConsumptionTaxGroup = std::move(*consumptionTax);
  out.ProductCategory = std::move(*category);
  out.AdditionalOptions = std::move(*additional);
  out.Ingredients = std::move(ingredients.Value);
  out.Color = product.color();
  out.TextColor = product.text_color();
  out.OrderOptionGroups = std::move(optionGroups.Value);
  // IdsFromGrpc gives no error to test, unlike IdFromGrpc, so printer ids cannot make the product
  // fail here.
  out.PrinterIds = IdsFromGrpc(product.printer_ids());
  out.Disabled = product.disabled();
  out.CourseMenu = std::move(*course);
  out.NoPredefinedPrice = product.no_predefined_price();
  out.AllowNegativePrice = product.allow_negative_price();
  out.AdditionalProductOptions = std::move(*productOptions);
  out.ExternalId = product.external_id();
  out.InvoiceName = product.invoice_name();
  out.Barcode = product.barcode();
  out.RequiredQuantityInput = product.required_quantity_input();
  return out;
}

DataConversion::Partial<platform::List<DataStructures::Product>> ConvertProducts(
    const platform::Context& ctx, const DataConversion::Repeated<msg::Product>& products) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertProducts", DataConversion::SpanTypeGrpcToStruct);
  return DataConversion::ConvertEach<DataStructures::Product>(
      products, [&](const msg::Product& p) { return ConvertProduct(span.Ctx(), p); });
}

// Uses ConvertVatGroup, the variant without the tax amount that ConvertProduct reads, because the
// bill-line record holds a plain VATGroup. The steps otherwise follow the same pattern of checking
// first and filling afterwards.
platform::Result<DataStructures::ProductOnBill> ConvertProductOnBill(const msg::ProductOnBill& product) {
  auto id = IdFromGrpc(product.id());
  if (!id) return platform::Fail(ReportPlain(id.error()));
  auto vatGroup = ConvertVatGroup(product.has_vat_group() ? &product.vat_group() : nullptr);
  if (!vatGroup) return platform::Fail(vatGroup.error());
  auto category = ConvertProductSubCategory(product.product_category());
  if (!category) return platform::Fail(category.error());
  auto additional = DataConversion::DecodeJSONAlways<DataStructures::FreeJSONObject>(product.additional_options());
  if (!additional) return platform::Fail(ReportPlain(additional.error()));

  DataStructures::ProductOnBill out;
  out.Id = *id;
  out.Name = product.name();
  out.VATGroup = vatGroup->value_or(DataStructures::VATGroup{});
  out.ProductCategory = std::move(*category);
  out.AdditionalOptions = std::move(*additional);
  out.PrinterIds = IdsFromGrpc(product.printer_ids());
  out.ExternalId = product.external_id();
  out.InvoiceName = product.invoice_name();
  return out;
}

platform::Result<DataStructures::ProductSubcategory> ConvertProductSubCategory(const msg::ProductSubcategory& category) {
  auto id = IdFromGrpc(category.id());
  if (!id) return platform::Fail(ReportPlain(id.error()));
  auto mainId = IdFromGrpc(category.main_category_id());
  if (!mainId) return platform::Fail(ReportPlain(mainId.error()));
  // Braces fill the fields by position: own id, name, then main category id. Both ids have the
  // same type, so swapping them would still compile.
  return DataStructures::ProductSubcategory{*id, category.name(), *mainId};
}

// Has three outcomes a caller must tell apart: an error, success without a record, and success
// with one. Testing the Result only rules out the error; the optional inside it may still be
// empty.
platform::Result<std::optional<DataStructures::AdditionalProductOptions>> ConvertAdditionalProductOptions(
    const msg::AdditionalProductOptions* options) {
  if (options == nullptr) return std::nullopt;
  auto packagingId = DataConversion::OptionalIdFromGrpc(options->returnable_packaging_id());
  if (!packagingId) return platform::Fail(packagingId.error());
  // An empty preferred payment type reads as none, like the packaging id: one product or bill line
  // without that setting must not fail a whole product list or open-bill exchange.
  auto paymentTypeId = DataConversion::OptionalIdFromGrpc(options->preferred_reports_payment_type_id());
  if (!paymentTypeId) return platform::Fail(paymentTypeId.error());

  DataStructures::AdditionalProductOptions out;
  out.MaxDiscountEnabled = options->max_discount_enabled();
  out.MaxDiscount = options->max_discount();
  out.ReturnablePackagingEnabled = options->returnable_packaging_enabled();
  out.ReturnablePackagingId = *packagingId;
  out.PreferredReportsPaymentTypeId = *paymentTypeId;
  out.NameChangePolicy = DataConversion::NameChangePolicyFromGrpc(options->name_change_policy());
  return out;
}

}  // namespace TarnoGrpcToStruct
