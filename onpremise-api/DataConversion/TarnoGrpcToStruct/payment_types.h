// Payment types and the payments of issued bills, message to record.
//
// The cloud carries a payment integration twice: as the integration-type enum with a one-of of typed
// settings or data (current form) and as legacy fields ("unused_" flags, card-scheme settings and
// card-terminal data). These converters take the current form where it is given and fall back to the
// legacy fields; a one-of case that does not match the integration type is ignored, an integration
// number outside the known ones counts as none, and the resolution itself never fails.
//
// ConvertPaymentType (span): id (required) and additional options (a free JSON object decoded even
// from empty bytes), each failure reported with breadcrumbs; then the copies and the integration:
//   none      - derived from the legacy fields (PaymentType::PopulateIntegrationFromLegacyFields);
//   card scheme - settings from the one-of, else from the legacy settings, else none;
//   wallet    - settings from the one-of, else none;
//   terminal  - no settings.
// The legacy settings are kept as received in every case.
// ConvertPaymentTypes (span): the frame's list rule, nothing reported again.
// ConvertQuickPaymentTypesConfig (span): the flag and the payment types (absent: a present, empty
// list); the record comes back with the list's error and the list as far as it was filled.
//
// ConvertPosData (no context): no record for an absent message; the provider info, then the slip part
// by part taking only non-default values (so the slip's transaction id and vendor default to the
// provider's), then completed by PosPaymentData::Normalize. A slip time of 0 stays the zero time.
//
// ConvertPaymentTypeOnBill (no span; reports with the caller's context): the payment type id (required,
// reported with breadcrumbs); the typed data of the current form, else of the legacy card-terminal
// field; the copies; then the legacy completion of PaymentTypeOnBill and the legacy flags set (never
// cleared) from the resolved type. ConvertPaymentTypesOnBill (span): the frame's list rule, nothing
// reported again.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/register_settings.h"

namespace TarnoGrpcToStruct {

platform::Result<DataStructures::PaymentType> ConvertPaymentType(const platform::Context& ctx,
                                                                 const TarnoEndpointAPI_gRPC::PaymentType& type);
DataConversion::Partial<platform::List<DataStructures::PaymentType>> ConvertPaymentTypes(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::PaymentType>& types);
DataConversion::Partial<DataStructures::QuickPaymentTypesConfig> ConvertQuickPaymentTypesConfig(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::QuickPaymentTypesConfig& config);

std::optional<DataStructures::PosPaymentData> ConvertPosData(const TarnoEndpointAPI_gRPC::PosData* data);

platform::Result<DataStructures::PaymentTypeOnBill> ConvertPaymentTypeOnBill(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::PaymentTypeOnBill& payment);
DataConversion::Partial<platform::List<DataStructures::PaymentTypeOnBill>> ConvertPaymentTypesOnBill(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::PaymentTypeOnBill>& payments);

// The card-scheme settings and transaction data, field by field.
DataStructures::MyCardsConfig ConvertMyCardsConfig(const TarnoEndpointAPI_gRPC::MojeKarteConfig& config);
DataStructures::MojeKarteTransactionData ConvertMojeKarteTransactionData(
    const TarnoEndpointAPI_gRPC::MojeKarteTransactionData& data);
DataStructures::KastrelCashlessTransactionData ConvertKastrelCashlessTransactionData(
    const TarnoEndpointAPI_gRPC::KastrelCashlessTransactionData& data);

}  // namespace TarnoGrpcToStruct
