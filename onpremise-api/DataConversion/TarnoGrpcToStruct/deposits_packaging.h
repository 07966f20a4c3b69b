// Cash-ups (an employee's daily count of the drawer) and returnable packaging from the cloud, message
// to record: the cash-ups with their data versions, the packaging configuration, and the cloud's
// read-only packaging reports (statuses per register, statistics, details and turnover per payment
// type, packaging offered on refund bills). None of these opens a span. All daily cash-up times
// are Unix milliseconds read into the machine's zone (0 is the epoch).
//
// ConvertDepositSpecification: `id`, `created_by`, `last_edited_by` (required) and then
//   `business_unit_id` when not empty (empty: the zero id); the first failure is reported plainly (no
//   breadcrumbs) and returned with the default record. Then `data` by the data rule (absent: fails on
//   its empty creator; returned, the data rule has reported it), then each history version by the data
//   rule, in order, a failing version left out.
// convertDepositSpecificationDataFromGrpc (the data rule): `created_by`, `last_edited_by` required,
//   a failure reported plainly and returned; every expense in order (its `uuid` is ignored); every final
//   amount whose payment type id reads, in order, the others reported plainly and left out.
// ConvertDepositSpecifications: one place per message; the first failure stops it, list as far as
//   filled.
// ConvertReturnablePackagingConfiguration: the packaging types by ConvertReturnablePackagingItems (id,
//   then the tax group: absent gives none, a bad id fails); the first failure gives the empty
//   configuration and that error. Only the tax-group converter reports (plainly).
// The reports: an absent report message gives an empty list; statuses and packaging for refund bills
//   need their id and stop at the first failure (statuses: list as far as filled, the failing place
//   default; for-bill: the entries before the failing one); statistics, details and turnover cannot fail.
//   A statistic's 32-bit availability is widened; its product id, price and tax group stay empty. A
//   turnover entry's per-payment-type `price` is not taken (stays 0).
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/deposit_specification.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/returnable_packaging.h"

namespace TarnoGrpcToStruct {

platform::Result<DataStructures::DepositSpecification> ConvertDepositSpecification(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::DepositSpecification& deposit);

platform::Result<DataStructures::DepositSpecificationData> convertDepositSpecificationDataFromGrpc(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::DepositSpecificationData& data);

DataConversion::Partial<platform::List<DataStructures::DepositSpecification>> ConvertDepositSpecifications(
    const platform::Context& ctx,
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::DepositSpecification>& specifications);

platform::Result<DataStructures::ReturnablePackagingConfiguration> ConvertReturnablePackagingConfiguration(
    const TarnoEndpointAPI_gRPC::ReturnablePackagingConfig* config);

DataConversion::Partial<platform::List<DataStructures::ReturnablePackagingType>> ConvertReturnablePackagingItems(
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::ReturnablePackaging>& packagings);

platform::Result<DataStructures::ReturnablePackagingStatus> ConvertReturnablePackagingStatus(
    const TarnoEndpointAPI_gRPC::ReturnablePackagingStatus& status);

DataConversion::Partial<platform::List<DataStructures::ReturnablePackagingStatus>> ConvertReturnablePackagingStatuses(
    const TarnoEndpointAPI_gRPC::ReturnablePackagingStatuses* statuses);

DataStructures::ReturnablePackagingStatistics ConvertReturnablePackagingStatistic(
    const TarnoEndpointAPI_gRPC::ReturnablePackagingStatistic& statistic);

platform::List<DataStructures::ReturnablePackagingStatistics> ConvertReturnablePackagingStatistics(
    const TarnoEndpointAPI_gRPC::ReturnablePackagingStatistics* statistics);

DataStructures::PaymentTypeDetails ConvertPaymentTypeDetail(const TarnoEndpointAPI_gRPC::PaymentTypeDetails& detail);

platform::List<DataStructures::PaymentTypeDetails> ConvertPaymentTypesDetails(
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::PaymentTypeDetails>& details);

DataStructures::ReturnablePackagingDetails ConvertReturnablePackagingDetail(
    const TarnoEndpointAPI_gRPC::ReturnablePackagingDetail& detail);

platform::List<DataStructures::ReturnablePackagingDetails> ConvertReturnablePackagingDetails(
    const TarnoEndpointAPI_gRPC::ReturnablePackagingDetails* details);

DataStructures::ReturnablePackagingByPaymentType ConvertReturnablePackagingByPaymentType(
    const TarnoEndpointAPI_gRPC::ReturnablePackagingByPaymentType& entry);

platform::List<DataStructures::ReturnablePackagingByPaymentType> ConvertReturnablePackagingByPaymentTypesGrpc(
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::ReturnablePackagingByPaymentType>& entries);

DataStructures::ReturnablePackagingTurnover ConvertReturnablePackagingTurnoverItemGrpc(
    const TarnoEndpointAPI_gRPC::ReturnablePackagingTurnover& turnover);

platform::List<DataStructures::ReturnablePackagingTurnover> ConvertReturnablePackagingTurnover(
    const TarnoEndpointAPI_gRPC::ReturnablePackagingTurnovers* turnovers);

platform::Result<DataStructures::ReturnablePackagingForBill> ConvertReturnablePackagingForBill(
    const TarnoEndpointAPI_gRPC::ReturnablePackagingForBill& packaging);

DataConversion::Partial<platform::List<DataStructures::ReturnablePackagingForBill>> ConvertReturnablePackagingsForBill(
    const TarnoEndpointAPI_gRPC::ReturnablePackagingsForBill* packagings);

}  // namespace TarnoGrpcToStruct
