// Price lists, their items, modificators (time-bound discount rules), their validity windows and the
// predefined discounts, message to record. Every converter opens a span named after itself.
//
// ConvertValidCondition never fails: an absent message reads as defaults, so every time field is the
// Unix epoch (not the zero time), the day lists are present and empty, the interval empty and both
// flags false. Times are Unix seconds in the machine's zone.
// ConvertPriceList: id (required, reported with breadcrumbs), validity; Default stays false.
// ConvertPriceListItem: id, item id and price-list id, each required and reported with breadcrumbs.
// ConvertModificator: id (required, reported with breadcrumbs); the id lists through
// ArrayToPrimitiveObjectId; the option ids of the message are dropped.
// ConvertPredefinedDiscount: id (required, reported with breadcrumbs).
// Lists follow the frame's list rule; ConvertModificators and ConvertPredefinedDiscounts report an
// element's error once more with breadcrumbs, the others report nothing again.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/catalogue.h"

namespace TarnoGrpcToStruct {

DataStructures::ValidConditions ConvertValidCondition(const platform::Context& ctx,
                                                      const TarnoEndpointAPI_gRPC::ValidConditions& conditions);

platform::Result<DataStructures::PriceList> ConvertPriceList(const platform::Context& ctx,
                                                             const TarnoEndpointAPI_gRPC::PriceList& list);
DataConversion::Partial<platform::List<DataStructures::PriceList>> ConvertPriceLists(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::PriceList>& lists);

platform::Result<DataStructures::PriceListItem> ConvertPriceListItem(const platform::Context& ctx,
                                                                     const TarnoEndpointAPI_gRPC::PriceListItem& item);
DataConversion::Partial<platform::List<DataStructures::PriceListItem>> ConvertPriceListItems(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::PriceListItem>& items);

platform::Result<DataStructures::Modificator> ConvertModificator(const platform::Context& ctx,
                                                                 const TarnoEndpointAPI_gRPC::Modificator& modificator);
DataConversion::Partial<platform::List<DataStructures::Modificator>> ConvertModificators(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::Modificator>& modificators);

platform::Result<DataStructures::PredefinedDiscount> ConvertPredefinedDiscount(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::PredefinedDiscount& discount);
DataConversion::Partial<platform::List<DataStructures::PredefinedDiscount>> ConvertPredefinedDiscounts(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::PredefinedDiscount>& discounts);

}  // namespace TarnoGrpcToStruct
