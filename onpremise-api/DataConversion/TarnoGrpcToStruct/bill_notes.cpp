/*
 * Converts a bill's note to an optional record, treating a note without any text like a missing
 * one.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/bill_notes.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/frame.h"

namespace TarnoGrpcToStruct {

std::optional<DataStructures::BillNote> ConvertBillNote(const platform::Context& ctx,
                                                        const TarnoEndpointAPI_gRPC::BillNote* note) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertBillNote", DataConversion::SpanTypeGrpcToStruct);
  // The null test must come first, as it guards the reads after it. A note with only a title is
  // kept.
  if (note == nullptr || (note->title().empty() && note->description().empty())) return std::nullopt;
  return DataStructures::BillNote{note->title(), note->description()};
}

}  // namespace TarnoGrpcToStruct
