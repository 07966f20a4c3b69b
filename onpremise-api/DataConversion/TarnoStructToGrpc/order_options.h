// Options of bill lines, record to message: the priced options chosen on a line and the free options
// typed on one. None of these fail.
//
// ConvertProductOrderOptionBill (span): ids as 24 digits, the time in Unix seconds, the rest copied.
// ConvertProductOrderOptionsBill (span) and ConvertAdditionalOrderOptionsBill (no context, no span):
// one message per record, in order.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace TarnoStructToGrpc {

TarnoEndpointAPI_gRPC::ProductOrderOptionBill ConvertProductOrderOptionBill(
    const platform::Context& ctx, const DataStructures::ProductOrderOptionBill& option);
DataConversion::Repeated<TarnoEndpointAPI_gRPC::ProductOrderOptionBill> ConvertProductOrderOptionsBill(
    const platform::Context& ctx, const platform::List<DataStructures::ProductOrderOptionBill>& options);
DataConversion::Repeated<TarnoEndpointAPI_gRPC::AdditionalOrderOptions> ConvertAdditionalOrderOptionsBill(
    const platform::List<DataStructures::AdditionalOrderOption>& options);

}  // namespace TarnoStructToGrpc
