// Process payments (the split payments recorded on open bills), message to record.
//
// ConvertProcessPayment (span): custom data (decoded only when the bytes are not empty, a JSON object of
// texts), payment type id and cash-register id (both required), each failure reported with
// breadcrumbs; then the copies and the typed integration data chosen by the integration type (none
// for none; the matching one-of case, else none). The message's time is not read: Timestamp stays the
// zero time. ConvertProcessPayments (span): the frame's list rule, nothing reported again.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/payment_types.h"

namespace TarnoGrpcToStruct {

platform::Result<DataStructures::ProcessPayments> ConvertProcessPayment(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::ProcessPaymentSync& payment);
DataConversion::Partial<platform::List<DataStructures::ProcessPayments>> ConvertProcessPayments(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::ProcessPaymentSync>& payments);

}  // namespace TarnoGrpcToStruct
