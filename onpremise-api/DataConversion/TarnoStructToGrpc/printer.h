// Print requests that travel to another cash register's printer through the cloud.
//
// ConvertPrintRequest: printer id as 24 hex digits, the local report type number, payload and request
// UUID copied; the business unit is left out. Opens a span, never fails.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataStructures/report_types.h"

namespace TarnoStructToGrpc {

TarnoEndpointAPI_gRPC::PrintRequest ConvertPrintRequest(const platform::Context& ctx,
                                                        const DataStructures::PrintRequest& request);

}  // namespace TarnoStructToGrpc
