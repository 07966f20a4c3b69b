// Ingredients of issued-bill lines, record to message. Neither takes a context or opens a span, and
// neither fails.
//
// ConvertIngredient: ids as 24 digits (the zero id as 24 zeros), the VAT group always present (also the
// zero group); the category name is not sent. ConvertProductIngredients: one message per record, in
// order.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/catalogue.h"

namespace TarnoStructToGrpc {

TarnoEndpointAPI_gRPC::Ingredient ConvertIngredient(const DataStructures::Ingredient& ingredient);
DataConversion::Repeated<TarnoEndpointAPI_gRPC::ProductIngredient> ConvertProductIngredients(
    const platform::List<DataStructures::ProductIngredient>& ingredients);

}  // namespace TarnoStructToGrpc
