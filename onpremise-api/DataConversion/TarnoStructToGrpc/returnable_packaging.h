// Returnable packaging, record to message.
//
// ConvertReturnablePackagingItemGrpc: a packaging line of a bill line; no message for an absent line,
// the packaging id as 24 digits, everything else copied. No context, no span, never fails.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/DataStructures/returnable_packaging.h"

namespace TarnoStructToGrpc {

std::optional<TarnoEndpointAPI_gRPC::ReturnablePackagingItem> ConvertReturnablePackagingItemGrpc(
    const std::optional<DataStructures::ReturnablePackagingItem>& item);

}  // namespace TarnoStructToGrpc
