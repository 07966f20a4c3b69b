// The buyer as a bill carries it, message to record. Both open a span named after themselves.
//
// An absent message (nullptr) or one with an empty id gives no buyer and no error; otherwise the id and
// then the discount id are required. The two converters differ in what they take: ConvertBuyerOnBill
// (open bills) takes the discount and leaves the additional info empty; ConvertBuyerOnBillGrpc (issued
// bills) takes the additional info, leaves the discount 0 and reports its failures with breadcrumbs.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace TarnoGrpcToStruct {

platform::Result<std::optional<DataStructures::BuyerOnBill>> ConvertBuyerOnBill(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::BuyerOnBill* buyer);
platform::Result<std::optional<DataStructures::BuyerOnBill>> ConvertBuyerOnBillGrpc(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::BuyerOnBill* buyer);

}  // namespace TarnoGrpcToStruct
