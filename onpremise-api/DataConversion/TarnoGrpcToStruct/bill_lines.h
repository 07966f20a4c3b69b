// Lines of open bills (also the returnable-packaging lines a bill carries), message to record.
//
// ConvertOrderProduct (span), in this order, stopping at the first failure: the product (an absent one
// fails on its empty id), the options, the free options, the creator id and the adding employee's id
// (both required), the course, the packaging item, the additional product options, the custom data
// (empty bytes or null give none, {} an empty map; a decoding error is reported with breadcrumbs). Times
// come from seconds (creation, printed change) and milliseconds (last edit). The external id is not
// carried. Other failures are returned as the nested converters report them.
// ConvertOrderProducts (span): the frame's list rule.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace TarnoGrpcToStruct {

platform::Result<DataStructures::OrderProducts> ConvertOrderProduct(const platform::Context& ctx,
                                                                    const TarnoEndpointAPI_gRPC::OrderProduct& line);
DataConversion::Partial<platform::List<DataStructures::OrderProducts>> ConvertOrderProducts(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::OrderProduct>& lines);

}  // namespace TarnoGrpcToStruct
