// Returnable packaging, message to record.
//
// ConvertReturnablePackagingItem: a packaging line of a bill line; an absent message (nullptr) gives no
// record and no error; the packaging id is required (an empty text fails), and a failure is returned
// unreported. No context, no span.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/returnable_packaging.h"

namespace TarnoGrpcToStruct {

platform::Result<std::optional<DataStructures::ReturnablePackagingItem>> ConvertReturnablePackagingItem(
    const TarnoEndpointAPI_gRPC::ReturnablePackagingItem* item);

}  // namespace TarnoGrpcToStruct
