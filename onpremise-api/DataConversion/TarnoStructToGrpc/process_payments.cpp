/*
 * Turns recorded payments into sync messages, singly or as a list. The list conversion calls the
 * single one for each record under its own span, and the single one hands typed integration data
 * to the converters that bill payments use. Encoding the custom data is the only step that can
 * fail.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/process_payments.h"

#include "libs/CommonLib/pkg/Enums/payment_integration_type.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/payment_types.h"

namespace TarnoStructToGrpc {

namespace msg = TarnoEndpointAPI_gRPC;

platform::Result<msg::ProcessPaymentSync> ConvertProcessPayment(const platform::Context& ctx,
                                                                const DataStructures::ProcessPayments& payment) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertProcessPayment", DataConversion::SpanTypeStructToGrpc);
  // Encoded before the message is started, so a failure returns without a half-filled one.
  auto customData = DataConversion::EncodeJSONWhenPresent(payment.CustomData);
  if (!customData) return platform::Fail(DataConversion::ReportWithBreadcrumbs(span.Ctx(), customData.error()));

  msg::ProcessPaymentSync out;
  out.set_uuid(payment.BillUuid);
  out.set_cash_register_id(DataConversion::IdToGrpc(payment.CashRegisterId));
  out.set_bill_payment_id(DataConversion::IdToGrpc(payment.PaymentTypeId));
  out.set_amount(payment.Amount);
  // Moves the text out; customData must not be read after this.
  out.set_custom_data(std::move(*customData));
  out.set_hidden(payment.Hidden);
  out.set_payment_uuid(payment.PaymentUuid);
  out.set_already_processed(payment.AlreadyProcessed);
  out.set_integration_type(CommonLib::Enums::PaymentTypeIntegrationProviders::ToGrpc(payment.GetIntegrationType()));
  // At most one branch runs, which suits a one-of that holds a single member. ConvertPosData
  // returns nothing only for a null pointer, and pos is not null here, so its result can be
  // dereferenced directly. With no match the one-of stays unset.
  if (const auto* pos = payment.GetPosData()) {
    *out.mutable_pos_data() = *ConvertPosData(pos);
  } else if (const auto* mojeKarte = payment.GetMojeKarteTransactionData()) {
    *out.mutable_moje_karte_transaction_data() = ConvertMojeKarteTransactionData(*mojeKarte);
  } else if (const auto* cashless = payment.GetKastrelCashlessTransactionData()) {
    *out.mutable_kastrel_cashless_transaction_data() = ConvertKastrelCashlessTransactionData(*cashless);
  }
  return out;
}

DataConversion::Partial<DataConversion::Repeated<msg::ProcessPaymentSync>> ConvertProcessPayments(
    const platform::Context& ctx, const platform::List<DataStructures::ProcessPayments>& payments) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertProcessPayments", DataConversion::SpanTypeStructToGrpc);
  // Passing span.Ctx() rather than ctx ties each record's span to the list's span.
  return DataConversion::ConvertEachToGrpc<msg::ProcessPaymentSync>(
      payments, [&](const DataStructures::ProcessPayments& p) { return ConvertProcessPayment(span.Ctx(), p); });
}

}  // namespace TarnoStructToGrpc
