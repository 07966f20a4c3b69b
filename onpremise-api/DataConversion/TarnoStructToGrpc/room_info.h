// The hotel room charged on an issued bill, record to message.
//
// ConvertRoomInfo: room id and account id copied. Opens a span, never fails. Its caller sends room
// information only when the bill's account id is not empty.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataStructures/issued_bill.h"

namespace TarnoStructToGrpc {

TarnoEndpointAPI_gRPC::IssuedBillRoomInfo ConvertRoomInfo(const platform::Context& ctx,
                                                          const DataStructures::IssuedBillRoomInfo& info);

}  // namespace TarnoStructToGrpc
