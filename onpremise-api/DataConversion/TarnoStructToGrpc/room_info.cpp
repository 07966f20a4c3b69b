/*
 * Copies the room charge of an issued bill into its message under a tracing span.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/room_info.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/frame.h"

namespace TarnoStructToGrpc {

TarnoEndpointAPI_gRPC::IssuedBillRoomInfo ConvertRoomInfo(const platform::Context& ctx,
                                                          const DataStructures::IssuedBillRoomInfo& info) {
  // The local variable keeps the span open until the function returns, so it covers the whole
  // conversion.
  auto span = platform::tracing::StartSpan(ctx, "ConvertRoomInfo", DataConversion::SpanTypeStructToGrpc);
  TarnoEndpointAPI_gRPC::IssuedBillRoomInfo out;
  out.set_room_id(info.RoomId);
  out.set_account_id(info.AccountId);
  return out;
}

}  // namespace TarnoStructToGrpc
