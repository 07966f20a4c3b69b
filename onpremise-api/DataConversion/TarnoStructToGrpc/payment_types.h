// Payments of issued bills and their card-terminal data, record to message. Both the current form of
// the integration (type enum and one-of) and the legacy fields are filled. None of these fail, and none
// changes its input: completions happen on copies.
//
// ConvertPosData (no context): no message for an absent record; the record is completed
// (PosPaymentData::Normalize) on a copy, then sent with the slip and all four of its parts always
// present; the card data's mode, method, option and type fall back on one another; the slip time in
// milliseconds, 0 for a time never set.
// ConvertPaymentTypeOnBill (context, no span): on a copy, the legacy completion of PaymentTypeOnBill
// and the legacy flags from the type; the card-terminal data (when the data is typed "pos") goes to the
// legacy field and, for a "pos" payment, to the one-of; card-scheme and wallet data go to the one-of
// when both the payment's type and the data's type name them, the card-scheme numbers narrowed to 32
// bits. ConvertPaymentTypesOnBill (span): one message per record, in order.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/payment_types.h"

namespace TarnoStructToGrpc {

std::optional<TarnoEndpointAPI_gRPC::PosData> ConvertPosData(const DataStructures::PosPaymentData* data);

TarnoEndpointAPI_gRPC::PaymentTypeOnBill ConvertPaymentTypeOnBill(const platform::Context& ctx,
                                                                  const DataStructures::PaymentTypeOnBill& payment);
DataConversion::Repeated<TarnoEndpointAPI_gRPC::PaymentTypeOnBill> ConvertPaymentTypesOnBill(
    const platform::Context& ctx, const platform::List<DataStructures::PaymentTypeOnBill>& payments);

// The card-scheme transaction with each number narrowed to 32 bits, and the wallet transaction.
TarnoEndpointAPI_gRPC::MojeKarteTransactionData ConvertMojeKarteTransactionData(
    const DataStructures::MojeKarteTransactionData& data);
TarnoEndpointAPI_gRPC::KastrelCashlessTransactionData ConvertKastrelCashlessTransactionData(
    const DataStructures::KastrelCashlessTransactionData& data);

}  // namespace TarnoStructToGrpc
