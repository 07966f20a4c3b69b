// The hotel room charged on an issued bill, message to record.
//
// ConvertRoomInfo: an absent message (nullptr), or one whose account id is empty, gives no record;
// otherwise room id and account id are copied (they are the hotel system's keys, never parsed). Opens a
// span, never fails.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataStructures/issued_bill.h"

namespace TarnoGrpcToStruct {

std::optional<DataStructures::IssuedBillRoomInfo> ConvertRoomInfo(const platform::Context& ctx,
                                                                  const TarnoEndpointAPI_gRPC::IssuedBillRoomInfo* info);

}  // namespace TarnoGrpcToStruct
