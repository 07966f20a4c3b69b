// The note of an open or issued bill, record to message.
//
// ConvertBillNote: a note whose title and description are both empty is not carried, so an absent note
// and an empty one both give no message. Opens a span, never fails.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace TarnoStructToGrpc {

std::optional<TarnoEndpointAPI_gRPC::BillNote> ConvertBillNote(const platform::Context& ctx,
                                                               const std::optional<DataStructures::BillNote>& note);

}  // namespace TarnoStructToGrpc
