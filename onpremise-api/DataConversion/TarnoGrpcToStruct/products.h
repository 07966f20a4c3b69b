// Products, message to record: the catalogue product, the product carried on a bill line, and the small
// parts both share (sub-category, additional product options).
//
// ConvertProduct (span): id (required, reported with breadcrumbs); VAT group (absent: the zero group;
// a bad id fails, reported plainly by the group converter only); sub-category (required, so an absent
// one fails); additional options (a free JSON object decoded even from empty bytes, a failure reported
// with breadcrumbs); ingredients; option groups; course; additional product options; consumption tax
// group (absent stays absent); then the copies, printer ids through ArrayToPrimitiveObjectId. Nested
// failures are not reported again. ConvertProducts: the frame's list rule, nothing reported again.
//
// ConvertProductOnBill (no context, no span): id (required, reported plainly), VAT group (absent: the
// zero group), sub-category, additional options (decoded even from empty bytes, a failure reported
// plainly), then printer ids and the copies.
//
// ConvertProductSubCategory (no context): both ids required, failures reported plainly; an absent
// sub-category (the default message) fails on its empty id.
// ConvertAdditionalProductOptions (no context): an absent message gives no record; an empty packaging
// id or preferred reports payment type id is the zero id, any other text must be an id; failures are
// returned unreported.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace TarnoGrpcToStruct {

platform::Result<DataStructures::Product> ConvertProduct(const platform::Context& ctx,
                                                         const TarnoEndpointAPI_gRPC::Product& product);
DataConversion::Partial<platform::List<DataStructures::Product>> ConvertProducts(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::Product>& products);

platform::Result<DataStructures::ProductOnBill> ConvertProductOnBill(const TarnoEndpointAPI_gRPC::ProductOnBill& product);

platform::Result<DataStructures::ProductSubcategory> ConvertProductSubCategory(
    const TarnoEndpointAPI_gRPC::ProductSubcategory& category);

platform::Result<std::optional<DataStructures::AdditionalProductOptions>> ConvertAdditionalProductOptions(
    const TarnoEndpointAPI_gRPC::AdditionalProductOptions* options);

}  // namespace TarnoGrpcToStruct
