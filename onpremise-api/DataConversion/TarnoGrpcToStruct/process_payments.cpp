/*
 * Turns split-payment messages into ProcessPayments records, one at a time or as a list. The list
 * function opens a span and runs the single converter on each message under it. The single
 * converter first decodes everything that can fail and returns at the first error, so a record is
 * built only once all checked parts are good. The integration data comes last and cannot fail the
 * payment.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/process_payments.h"

#include "libs/CommonLib/pkg/Enums/payment_integration_type.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/payment_types.h"

namespace TarnoGrpcToStruct {

using DataConversion::IdFromGrpc;
using DataConversion::ReportWithBreadcrumbs;
namespace msg = TarnoEndpointAPI_gRPC;
namespace pi = CommonLib::PaymentIntegrations;

namespace {

// Picks the typed integration data by two tests that must agree: the provider text from the
// integration type and the one-of case actually set. A mismatch is no error. For example, a
// kIntegrationPos payment carrying kMojeKarteTransactionData passes all three tests by and gives
// nullopt, and the payment still converts.
std::optional<DataStructures::PaymentIntegrationData> convertGrpcProcessPaymentIntegrationData(
    const msg::ProcessPaymentSync& payment) {
  const std::string kind = CommonLib::Enums::PaymentTypeIntegrationProviders::FromGrpc(payment.integration_type());
  const auto oneOf = payment.integration_data_case();
  if (kind == pi::kIntegrationPos && oneOf == msg::ProcessPaymentSync::kPosData) {
    return DataStructures::PaymentIntegrationData{kind, *ConvertPosData(&payment.pos_data())};
  }
  if (kind == pi::kIntegrationMojeKarte && oneOf == msg::ProcessPaymentSync::kMojeKarteTransactionData) {
    return DataStructures::PaymentIntegrationData{kind,
                                                  ConvertMojeKarteTransactionData(payment.moje_karte_transaction_data())};
  }
  if (kind == pi::kIntegrationKastrelCashless && oneOf == msg::ProcessPaymentSync::kKastrelCashlessTransactionData) {
    return DataStructures::PaymentIntegrationData{
        kind, ConvertKastrelCashlessTransactionData(payment.kastrel_cashless_transaction_data())};
  }
  return std::nullopt;
}

}  // namespace

platform::Result<DataStructures::ProcessPayments> ConvertProcessPayment(const platform::Context& ctx,
                                                                        const msg::ProcessPaymentSync& payment) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertProcessPayment", DataConversion::SpanTypeGrpcToStruct);
  const platform::Context& c = span.Ctx();
  auto customData = DataConversion::DecodeJSONWhenPresent<platform::Map<std::string>>(payment.custom_data());
  if (!customData) return platform::Fail(ReportWithBreadcrumbs(c, customData.error()));
  auto paymentTypeId = IdFromGrpc(payment.bill_payment_id());
  // The record's payment type id travels in the message field bill_payment_id, despite the
  // different name.
  if (!paymentTypeId) return platform::Fail(ReportWithBreadcrumbs(c, paymentTypeId.error()));
  auto cashRegisterId = IdFromGrpc(payment.cash_register_id());
  if (!cashRegisterId) return platform::Fail(ReportWithBreadcrumbs(c, cashRegisterId.error()));

  DataStructures::ProcessPayments out;
  // Two identifiers that must not be swapped: uuid names the bill, payment_uuid below names the
  // payment itself.
  out.BillUuid = payment.uuid();
  out.PaymentTypeId = *paymentTypeId;
  out.CashRegisterId = *cashRegisterId;
  out.Amount = payment.amount();
  out.CustomData = std::move(*customData);
  out.Hidden = payment.hidden();
  out.PaymentUuid = payment.payment_uuid();
  out.AlreadyProcessed = payment.already_processed();
  out.IntegrationData = convertGrpcProcessPaymentIntegrationData(payment);
  return out;
}

DataConversion::Partial<platform::List<DataStructures::ProcessPayments>> ConvertProcessPayments(
    const platform::Context& ctx, const DataConversion::Repeated<msg::ProcessPaymentSync>& payments) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertProcessPayments", DataConversion::SpanTypeGrpcToStruct);
  return DataConversion::ConvertEach<DataStructures::ProcessPayments>(
      payments, [&](const msg::ProcessPaymentSync& p) { return ConvertProcessPayment(span.Ctx(), p); });
}

}  // namespace TarnoGrpcToStruct
