// The note of an open or issued bill, message to record.
//
// ConvertBillNote: an absent note (nullptr), or one whose title and description are both empty, gives
// no record. Opens a span, never fails.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace TarnoGrpcToStruct {

std::optional<DataStructures::BillNote> ConvertBillNote(const platform::Context& ctx,
                                                        const TarnoEndpointAPI_gRPC::BillNote* note);

}  // namespace TarnoGrpcToStruct
