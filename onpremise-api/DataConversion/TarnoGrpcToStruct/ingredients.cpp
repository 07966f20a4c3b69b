/*
 * Converts ingredients and the product ingredients that wrap them with a unit type and a quantity.
 * The list converter calls ConvertProductIngredient for each entry, which calls ConvertIngredient,
 * with the span context handed down. A failure is reported again at each level it passes.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/ingredients.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/tax_groups.h"

namespace TarnoGrpcToStruct {

using DataConversion::IdFromGrpc;
using DataConversion::ReportWithBreadcrumbs;
using DataConversion::SpanTypeGrpcToStruct;

// Four steps can fail, in this order: own id, tax group, category id, main category id. The first
// failure is reported and returned, and the later ones are not tried.
platform::Result<DataStructures::Ingredient> ConvertIngredient(const platform::Context& ctx,
                                                               const TarnoEndpointAPI_gRPC::Ingredient& ingredient) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertIngredient", SpanTypeGrpcToStruct);
  const platform::Context& c = span.Ctx();
  auto id = IdFromGrpc(ingredient.id());
  if (!id) return platform::Fail(ReportWithBreadcrumbs(c, id.error()));
  // Null marks an absent tax group, which is allowed; a group that is present but has a bad id
  // fails the ingredient.
  auto vatGroup = ConvertVatGroup(ingredient.has_vat_group() ? &ingredient.vat_group() : nullptr);
  if (!vatGroup) return platform::Fail(ReportWithBreadcrumbs(c, vatGroup.error()));
  auto categoryId = IdFromGrpc(ingredient.ingredient_category_id());
  if (!categoryId) return platform::Fail(ReportWithBreadcrumbs(c, categoryId.error()));
  auto mainCategoryId = IdFromGrpc(ingredient.main_category_id());
  if (!mainCategoryId) return platform::Fail(ReportWithBreadcrumbs(c, mainCategoryId.error()));

  DataStructures::Ingredient out;
  out.Id = *id;
  out.Name = ingredient.name();
  out.AmountType = ingredient.amount_type();
  out.Packaging = ingredient.packaging();
  out.PackagingUnit = ingredient.packaging_unit();
  // The record holds a plain group, not an optional one, so an absent group becomes a default one
  // here.
  out.VATGroup = vatGroup->value_or(DataStructures::VATGroup{});
  out.IngredientCategoryId = *categoryId;
  out.MainCategoryId = *mainCategoryId;
  out.CategoryName = ingredient.ingredient_category_name();
  return out;
}

platform::Result<DataStructures::ProductIngredient> ConvertProductIngredient(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::ProductIngredient& ingredient) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertProductIngredient", SpanTypeGrpcToStruct);
  auto converted = ConvertIngredient(span.Ctx(), ingredient.ingredient());
  // ConvertIngredient has already reported this error; it is reported once more with this span's
  // context.
  if (!converted) return platform::Fail(ReportWithBreadcrumbs(span.Ctx(), converted.error()));
  return DataStructures::ProductIngredient{std::move(*converted), ingredient.selected_unit_type(),
                                           ingredient.quantity()};
}

DataConversion::Partial<platform::List<DataStructures::ProductIngredient>> ConvertProductIngredients(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::ProductIngredient>& ingredients) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertProductIngredients", SpanTypeGrpcToStruct);
  const platform::Context& c = span.Ctx();
  return DataConversion::ConvertEach<DataStructures::ProductIngredient>(
      ingredients,
      [&](const TarnoEndpointAPI_gRPC::ProductIngredient& i) -> platform::Result<DataStructures::ProductIngredient> {
        // The explicit return type is needed because the two returns have different types. An
        // entry with a bad ingredient id is reported three times in all: by ConvertIngredient, by
        // ConvertProductIngredient and here.
        auto converted = ConvertProductIngredient(c, i);
        if (!converted) return platform::Fail(ReportWithBreadcrumbs(c, converted.error()));
        return converted;
      });
}

}  // namespace TarnoGrpcToStruct
