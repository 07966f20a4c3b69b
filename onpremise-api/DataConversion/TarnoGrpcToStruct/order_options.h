// Order options, message to record: the option groups and items of the catalogue, the priced options
// chosen on a bill line and the free options typed on one.
//
// ConvertOrderOptionGroup: id (required, reported with breadcrumbs), additional options (a free JSON
// object decoded even from empty bytes, a failure reported with breadcrumbs), items; the free option
// names are copied into a present list. ConvertOrderOptionItem: id (required, reported with
// breadcrumbs), name, flag; price and discount stay 0.
// ConvertOrderOptionBill: product id then group id, both required and not reported here; the time from
// Unix seconds. ConvertAdditionalOrderOptionBill (no context, no span): group id required.
// The list converters follow the frame's list rule and report nothing again. Converters with a context
// open a span named after themselves.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace TarnoGrpcToStruct {

platform::Result<DataStructures::OrderOptionGroup> ConvertOrderOptionGroup(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::OrderOptionGroup& group);
DataConversion::Partial<platform::List<DataStructures::OrderOptionGroup>> ConvertOrderOptionGroups(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::OrderOptionGroup>& groups);
platform::Result<DataStructures::OrderOptionItem> ConvertOrderOptionItem(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::OrderOptionItem& item);
DataConversion::Partial<platform::List<DataStructures::OrderOptionItem>> ConvertOrderOptionItems(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::OrderOptionItem>& items);

platform::Result<DataStructures::ProductOrderOptionBill> ConvertOrderOptionBill(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::ProductOrderOptionBill& option);
DataConversion::Partial<platform::List<DataStructures::ProductOrderOptionBill>> ConvertOrderOptionsBill(
    const platform::Context& ctx,
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::ProductOrderOptionBill>& options);

platform::Result<DataStructures::AdditionalOrderOption> ConvertAdditionalOrderOptionBill(
    const TarnoEndpointAPI_gRPC::AdditionalOrderOptions& option);
DataConversion::Partial<platform::List<DataStructures::AdditionalOrderOption>> ConvertAdditionalOrderOptionsBill(
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::AdditionalOrderOptions>& options);

}  // namespace TarnoGrpcToStruct
