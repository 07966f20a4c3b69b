// Process payments (the split payments recorded on open bills), record to message.
//
// ConvertProcessPayment (span): custom data encoded when present (an encoding failure reported with
// breadcrumbs and returned with no message); ids as 24 digits; the time is not sent (0); the
// integration type from the typed data (none when the data is absent or untyped) and the one-of from
// the data of that type (card-terminal data completed on a copy). ConvertProcessPayments (span): one
// message per record; the first failure stops the list, leaving empty messages from there on, and is
// returned unreported.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/payment_types.h"

namespace TarnoStructToGrpc {

platform::Result<TarnoEndpointAPI_gRPC::ProcessPaymentSync> ConvertProcessPayment(
    const platform::Context& ctx, const DataStructures::ProcessPayments& payment);
DataConversion::Partial<DataConversion::Repeated<TarnoEndpointAPI_gRPC::ProcessPaymentSync>> ConvertProcessPayments(
    const platform::Context& ctx, const platform::List<DataStructures::ProcessPayments>& payments);

}  // namespace TarnoStructToGrpc
