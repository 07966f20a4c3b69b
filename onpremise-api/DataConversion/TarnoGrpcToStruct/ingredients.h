// Ingredients of products and issued-bill lines, message to record.
//
// ConvertIngredient: id, VAT group, ingredient category and main category in that order, each id
// required and each failure reported with the request's breadcrumbs (a VAT group with a bad id was
// reported plainly by ConvertVatGroup first); an absent VAT group is the zero group. The ingredient's
// category name arrives in CategoryName.
// ConvertProductIngredient: the ingredient (an absent one fails on its empty id), its failure reported
// with breadcrumbs once more; then unit type and quantity.
// ConvertProductIngredients: the list rule of the frame; an element's failure is reported once more, so
// a bad ingredient id inside a product's list is reported three times with breadcrumbs.
// All three open a span named after themselves.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/catalogue.h"

namespace TarnoGrpcToStruct {

platform::Result<DataStructures::Ingredient> ConvertIngredient(const platform::Context& ctx,
                                                               const TarnoEndpointAPI_gRPC::Ingredient& ingredient);
platform::Result<DataStructures::ProductIngredient> ConvertProductIngredient(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::ProductIngredient& ingredient);
DataConversion::Partial<platform::List<DataStructures::ProductIngredient>> ConvertProductIngredients(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::ProductIngredient>& ingredients);

}  // namespace TarnoGrpcToStruct
