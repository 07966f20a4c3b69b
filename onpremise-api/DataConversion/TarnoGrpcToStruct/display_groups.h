// Display groups of the product buttons, message to record: the products as a display group lists
// them, the display groups, and the super groups that gather display groups.
//
// ConvertDisplayGroupProduct: id and category id (both required, reported with breadcrumbs), option
// groups, additional options (decoded even from empty bytes, a failure reported with breadcrumbs),
// course, additional product options; the barcode is dropped, price and discount stay 0.
// ConvertDisplayGroup: id (required, not reported), products. ConvertSupergroupDisplayGroup: id
// (required, not reported), then its display groups one at a time; the first failing one fails the
// super group, unreported. The list converters follow the frame's list rule and report nothing again.
// Every converter here opens a span named after itself.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/catalogue.h"

namespace TarnoGrpcToStruct {

platform::Result<DataStructures::ProductDisplayGroup> ConvertDisplayGroupProduct(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::ProductDisplayGroup& product);
DataConversion::Partial<platform::List<DataStructures::ProductDisplayGroup>> ConvertDisplayGroupProducts(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::ProductDisplayGroup>& products);

platform::Result<DataStructures::DisplayGroup> ConvertDisplayGroup(const platform::Context& ctx,
                                                                   const TarnoEndpointAPI_gRPC::DisplayGroup& group);
DataConversion::Partial<platform::List<DataStructures::DisplayGroup>> ConvertDisplayGroups(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::DisplayGroup>& groups);

platform::Result<DataStructures::SupergroupDisplayGroup> ConvertSupergroupDisplayGroup(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::SupergroupDisplayGroup& group);
DataConversion::Partial<platform::List<DataStructures::SupergroupDisplayGroup>> ConvertSupergroupDisplayGroups(
    const platform::Context& ctx,
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::SupergroupDisplayGroup>& groups);

}  // namespace TarnoGrpcToStruct
