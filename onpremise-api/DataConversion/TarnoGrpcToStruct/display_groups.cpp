/*
 * Turns display group messages into records over three nested levels: a super group converts its
 * display groups, a display group its products, and a product its options and course. Each
 * converter hands its span's context down, so the spans nest in the same way. Errors travel
 * upwards: one bad product fails its display group, and that fails the super group around it. The
 * converters for a single message run the steps that can fail first and fill the record
 * afterwards, so a failure never returns a half-filled record.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/display_groups.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/course_menus.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/order_options.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/products.h"

namespace TarnoGrpcToStruct {

using DataConversion::IdFromGrpc;
using DataConversion::ReportWithBreadcrumbs;
using DataConversion::SpanTypeGrpcToStruct;
namespace msg = TarnoEndpointAPI_gRPC;

// The checks run in a fixed order and the first failure wins: with both ids bad, only the
// product's own id is reported. Failures of the two ids and of the additional options are reported
// here; those of the option groups, course and product options are passed on without a report at
// this level.
platform::Result<DataStructures::ProductDisplayGroup> ConvertDisplayGroupProduct(const platform::Context& ctx,
                                                                                 const msg::ProductDisplayGroup& product) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertDisplayGroupProduct", SpanTypeGrpcToStruct);
  // Reports and nested converters use the span's context, not the caller's, which ties them to
  // this product's span.
  const platform::Context& c = span.Ctx();
  auto id = IdFromGrpc(product.id());
  if (!id) return platform::Fail(ReportWithBreadcrumbs(c, id.error()));
  auto categoryId = IdFromGrpc(product.product_category_id());
  if (!categoryId) return platform::Fail(ReportWithBreadcrumbs(c, categoryId.error()));
  auto optionGroups = ConvertOrderOptionGroups(c, product.order_option_groups());
  if (!optionGroups.Ok()) return platform::Fail(optionGroups.Err);
  auto additional = DataConversion::DecodeJSONAlways<DataStructures::FreeJSONObject>(product.additional_options());
  if (!additional) return platform::Fail(ReportWithBreadcrumbs(c, additional.error()));
  // The presence check matters: for an absent message the protobuf getter returns an empty
  // default, which could not be told apart from a course that was sent empty. Null keeps that
  // difference.
  auto course = ConvertCourseMenu(product.has_course_menu() ? &product.course_menu() : nullptr);
  if (!course) return platform::Fail(course.error());
  auto productOptions = ConvertAdditionalProductOptions(
      product.has_additional_product_options() ? &product.additional_product_options() : nullptr);
  if (!productOptions) return platform::Fail(productOptions.error());

  // Nothing below can fail, so the converted parts can be moved out of their results.
  DataStructures::ProductDisplayGroup out;
  out.Id = *id;
  out.Name = product.name();
  out.Color = product.color();
  out.TextColor = product.text_color();
  out.ProductCategoryId = *categoryId;
  out.OrderOptionGroups = std::move(optionGroups.Value);
  out.AdditionalOptions = std::move(*additional);
  out.Disabled = product.disabled();
  out.CourseMenu = std::move(*course);
  out.NoPredefinedPrice = product.no_predefined_price();
  out.AllowNegativePrice = product.allow_negative_price();
  out.AdditionalProductOptions = std::move(*productOptions);
  out.ExternalId = product.external_id();
  out.RequiredQuantityInput = product.required_quantity_input();
  return out;
}

// The caller has to check Ok() before using the list, since a Partial carries a value even beside
// an error.
DataConversion::Partial<platform::List<DataStructures::ProductDisplayGroup>> ConvertDisplayGroupProducts(
    const platform::Context& ctx, const DataConversion::Repeated<msg::ProductDisplayGroup>& products) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertDisplayGroupProducts", SpanTypeGrpcToStruct);
  return DataConversion::ConvertEach<DataStructures::ProductDisplayGroup>(
      products, [&](const msg::ProductDisplayGroup& p) { return ConvertDisplayGroupProduct(span.Ctx(), p); });
}

platform::Result<DataStructures::DisplayGroup> ConvertDisplayGroup(const platform::Context& ctx,
                                                                   const msg::DisplayGroup& group) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertDisplayGroup", SpanTypeGrpcToStruct);
  auto id = IdFromGrpc(group.id());
  // Returned without a report, unlike the ids of a product, so reporting a bad group id is left to
  // the caller.
  if (!id) return platform::Fail(id.error());
  auto products = ConvertDisplayGroupProducts(span.Ctx(), group.products());
  // The products converted before the failure are discarded; a display group is never returned
  // with part of its products.
  if (!products.Ok()) return platform::Fail(products.Err);

  DataStructures::DisplayGroup out;
  out.Id = *id;
  out.Name = group.name();
  out.Color = group.color();
  out.TextColor = group.text_color();
  out.Products = std::move(products.Value);
  out.OrderIndex = group.order_index();
  return out;
}

DataConversion::Partial<platform::List<DataStructures::DisplayGroup>> ConvertDisplayGroups(
    const platform::Context& ctx, const DataConversion::Repeated<msg::DisplayGroup>& groups) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertDisplayGroups", SpanTypeGrpcToStruct);
  // The lambda borrows the span by reference. That holds because the span is a local, destroyed
  // only after the return expression has been evaluated.
  return DataConversion::ConvertEach<DataStructures::DisplayGroup>(
      groups, [&](const msg::DisplayGroup& g) { return ConvertDisplayGroup(span.Ctx(), g); });
}

platform::Result<DataStructures::SupergroupDisplayGroup> ConvertSupergroupDisplayGroup(
    const platform::Context& ctx, const msg::SupergroupDisplayGroup& group) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertSupergroupDisplayGroup", SpanTypeGrpcToStruct);
  auto id = IdFromGrpc(group.id());
  if (!id) return platform::Fail(id.error());
  // Goes through ConvertEach directly and not through ConvertDisplayGroups, so the trace shows
  // each ConvertDisplayGroup span right under the super group's, with no list span between them.
  auto displayGroups = DataConversion::ConvertEach<DataStructures::DisplayGroup>(
      group.display_groups(), [&](const msg::DisplayGroup& g) { return ConvertDisplayGroup(span.Ctx(), g); });
  if (!displayGroups.Ok()) return platform::Fail(displayGroups.Err);

  DataStructures::SupergroupDisplayGroup out;
  out.Id = *id;
  out.Name = group.name();
  out.Color = group.color();
  out.TextColor = group.text_color();
  out.OrderIndex = group.order_index();
  out.DisplayGroups = std::move(displayGroups.Value);
  return out;
}

// Top of the nesting: a single unreadable product id deep inside a super group surfaces here as
// the error of the whole list.
DataConversion::Partial<platform::List<DataStructures::SupergroupDisplayGroup>> ConvertSupergroupDisplayGroups(
    const platform::Context& ctx, const DataConversion::Repeated<msg::SupergroupDisplayGroup>& groups) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertSupergroupDisplayGroups", SpanTypeGrpcToStruct);
  return DataConversion::ConvertEach<DataStructures::SupergroupDisplayGroup>(
      groups, [&](const msg::SupergroupDisplayGroup& g) { return ConvertSupergroupDisplayGroup(span.Ctx(), g); });
}

}  // namespace TarnoGrpcToStruct
