// Lines of open bills (also the returnable-packaging lines a bill carries), record to message.
//
// ConvertOrderProduct (span): the product first (a failure there, an additional-options encoding error
// reported plainly, is returned with no message); then options, free options, packaging item and
// course; the custom data encoded when present (a failure reported with breadcrumbs and returned);
// times in seconds (creation, printed change) and milliseconds (last edit); ids as 24 digits.
// ConvertOrderProducts (span): one message per line; the first failure stops the list and is returned.
// A line's external id is not carried.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace TarnoStructToGrpc {

platform::Result<TarnoEndpointAPI_gRPC::OrderProduct> ConvertOrderProduct(const platform::Context& ctx,
                                                                          const DataStructures::OrderProducts& line);
DataConversion::Partial<DataConversion::Repeated<TarnoEndpointAPI_gRPC::OrderProduct>> ConvertOrderProducts(
    const platform::Context& ctx, const platform::List<DataStructures::OrderProducts>& lines);

}  // namespace TarnoStructToGrpc
