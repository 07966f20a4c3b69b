/*
 * Builds the note message of a bill, or nothing when there is no text to send.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/bill_notes.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/frame.h"

namespace TarnoStructToGrpc {

std::optional<TarnoEndpointAPI_gRPC::BillNote> ConvertBillNote(const platform::Context& ctx,
                                                               const std::optional<DataStructures::BillNote>& note) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertBillNote", DataConversion::SpanTypeStructToGrpc);
  // The presence test must come first, since the texts are read through the optional. One text is
  // enough: an empty title with a description is still sent.
  if (!note || (note->Title.empty() && note->Description.empty())) return std::nullopt;
  TarnoEndpointAPI_gRPC::BillNote out;
  out.set_title(note->Title);
  out.set_description(note->Description);
  return out;
}

}  // namespace TarnoStructToGrpc
