/*
 * Turns the room of an issued bill into an optional record, with the account id alone deciding
 * whether there is one.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/room_info.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/frame.h"

namespace TarnoGrpcToStruct {

std::optional<DataStructures::IssuedBillRoomInfo> ConvertRoomInfo(const platform::Context& ctx,
                                                                  const TarnoEndpointAPI_gRPC::IssuedBillRoomInfo* info) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertRoomInfo", DataConversion::SpanTypeGrpcToStruct);
  // The null test must stay first, because account_id() is read through the pointer. An empty room
  // id does not prevent a record.
  if (info == nullptr || info->account_id().empty()) return std::nullopt;
  return DataStructures::IssuedBillRoomInfo{info->room_id(), info->account_id()};
}

}  // namespace TarnoGrpcToStruct
