/*
 * Fills the outgoing print message field by field under a tracing span; only the printer id
 * changes form, from a binary id to text.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/printer.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/frame.h"

namespace TarnoStructToGrpc {

TarnoEndpointAPI_gRPC::PrintRequest ConvertPrintRequest(const platform::Context& ctx,
                                                        const DataStructures::PrintRequest& request) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertPrintRequest", DataConversion::SpanTypeStructToGrpc);
  TarnoEndpointAPI_gRPC::PrintRequest out;
  out.set_printer_id(DataConversion::IdToGrpc(request.PrinterId));
  out.set_type(request.Type);
  // Copied as a string with its own length, so zero bytes inside the payload survive.
  out.set_data(request.Data.data);
  out.set_uuid(request.Uuid);
  return out;
}

}  // namespace TarnoStructToGrpc
