// The buyer as a bill carries it, record to message.
//
// ConvertBuyerOnBill: no message when the bill has no buyer; ids as 24 digits (a buyer without a
// discount sends 24 zeros), everything else copied. Opens a span, never fails.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace TarnoStructToGrpc {

std::optional<TarnoEndpointAPI_gRPC::BuyerOnBill> ConvertBuyerOnBill(
    const platform::Context& ctx, const std::optional<DataStructures::BuyerOnBill>& buyer);

}  // namespace TarnoStructToGrpc
