/*
 * Turns the payments recorded on a bill into messages, together with the data of the payment
 * integration behind each one. A payment is copied and its integration fields are brought up to
 * date on the copy, so the caller's record is left alone. The general fields are then written,
 * followed by at most one integration-specific block chosen by the integration type. POS data is
 * converted once and may be placed in two fields of the same message.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/payment_types.h"

#include "libs/CommonLib/pkg/Enums/payment_integration_type.h"
#include "libs/platform/tracing/tracer.h"

namespace TarnoStructToGrpc {

namespace msg = TarnoEndpointAPI_gRPC;
namespace pi = CommonLib::PaymentIntegrations;

// A null pointer means no POS data and gives nullopt, so callers can pass a getter's result
// unchecked. With data present, the slip's four parts are always created, even if their source
// values are empty.
std::optional<msg::PosData> ConvertPosData(const DataStructures::PosPaymentData* data) {
  if (data == nullptr) return std::nullopt;
  // The input is const, so Normalize() works on a local copy. It has to run before the first read,
  // because everything below, including the references into the slip, is taken from d.
  DataStructures::PosPaymentData d = *data;
  d.Normalize();
  msg::PosData out;
  out.set_pos_id(d.PosProviderInfo.PosId);
  out.set_transaction_id(d.PosProviderInfo.TransactionId);
  out.set_vendor(d.PosProviderInfo.Vendor);
  out.set_provider(d.PosProviderInfo.Provider);

  auto* slip = out.mutable_slip();
  const auto& outcome = d.Slip.PosSlipOutcome;
  auto* o = slip->mutable_outcome();
  o->set_uuid(outcome.Uuid);
  o->set_type_of_slip(outcome.TypeOfSlip);
  o->set_failure_reason(outcome.FailureReason);
  o->set_signature_required(outcome.SignatureRequired);
  o->set_status(DataStructures::ToGrpc(outcome.Status));

  const auto& amounts = d.Slip.PosSlipAmounts;
  auto* a = slip->mutable_amounts();
  a->set_amount(amounts.PaidAmount);
  a->set_total_amount(amounts.TotalAmount);
  a->set_tip_amount(amounts.TipAmount);
  a->set_tip_amount_type(amounts.TipAmountType);
  a->set_currency(amounts.Currency);

  const auto& card = d.Slip.CardData;
  auto* c = slip->mutable_card_data();
  // These four card values come from Resolved methods, while the remaining ones are plain fields.
  // Reading the raw fields instead would bypass that resolution.
  c->set_mode(card.ResolvedDisplayMode());
  c->set_payment_method(card.ResolvedPaymentMethod());
  c->set_payment_option(card.ResolvedPaymentOption());
  c->set_card_type(card.ResolvedCardType());
  c->set_masked_card(card.CardNumberMasked);
  c->set_aid(card.AID);
  c->set_application_name(card.ApplicationName);
  c->set_authorization_code(card.AuthorizationCode);
  c->set_sequence_number(card.SequenceNumber);

  const auto& info = d.Slip.PosTransactionInfo;
  auto* t = slip->mutable_transaction_info();
  // The slip time is in milliseconds, whereas option times and bill creation times are sent in
  // seconds.
  t->set_timestamp(DataConversion::TimeToMillisOrZero(info.Timestamp));
  t->set_bill_number(info.BillNumber);
  t->set_service_id(info.ServiceId);
  t->set_sale_id(info.SaleId);
  t->set_terminal_id(info.TerminalId);
  t->set_transaction_id(info.TransactionId);
  t->set_vendor(info.Vendor);
  return out;
}

// The message holds 32-bit signed numbers, so each value has to lie within -2147483648 to
// 2147483647 to arrive unchanged.
msg::MojeKarteTransactionData ConvertMojeKarteTransactionData(const DataStructures::MojeKarteTransactionData& data) {
  msg::MojeKarteTransactionData out;
  out.set_merchant_id(static_cast<std::int32_t>(data.MerchantId));
  out.set_device_id(static_cast<std::int32_t>(data.DeviceId));
  out.set_id(static_cast<std::int32_t>(data.Id));
  out.set_result_code(static_cast<std::int32_t>(data.ResultCode));
  out.set_ref_id(static_cast<std::int32_t>(data.RefId));
  return out;
}

msg::KastrelCashlessTransactionData ConvertKastrelCashlessTransactionData(
    const DataStructures::KastrelCashlessTransactionData& data) {
  msg::KastrelCashlessTransactionData out;
  out.set_transaction_id(data.TransactionId);
  out.set_value_type_code(data.ValueTypeCode);
  out.set_amount(data.Amount);
  return out;
}

// The context is unnamed because no span is opened per payment; the list converter's single span
// covers them all.
msg::PaymentTypeOnBill ConvertPaymentTypeOnBill(const platform::Context&, const DataStructures::PaymentTypeOnBill& payment) {
  DataStructures::PaymentTypeOnBill p = payment;
  // Both calls change p, and they run in this order before anything is read from it, GetPosData()
  // included. From here on, use p and not payment, or the message would mix updated and stored
  // values.
  p.PopulateIntegrationFromLegacyFields();
  p.SyncLegacyIntegrationFields();
  const auto posData = ConvertPosData(p.GetPosData());

  msg::PaymentTypeOnBill out;
  out.set_payment_type_id(DataConversion::IdToGrpc(p.PaymentTypeID));
  out.set_name(p.Name);
  out.set_use_custom_numbering(p.UseCustomNumbering);
  out.set_custom_numbering_key(p.CustomNumberingKey);
  out.set_tax_certification(p.TaxCertification);
  out.set_payment_type(p.PaymentType);
  out.set_total_price(p.TotalPrice);
  out.set_open_cash_drawer(p.OpenCashDrawer);
  out.set_unused_pos_integration(p.PosIntegration);
  // Copied rather than moved, because the same data may be needed again for pos_data below. This
  // field depends only on the data being present, not on the integration type.
  if (posData) *out.mutable_unused_pos_data() = *posData;
  out.set_tip_amount(p.TipAmount);
  out.set_hidden(p.Hidden);
  out.set_unused_my_cards_integration(p.MyCardsIntegration);
  // Without a configuration the submessage is never created, so it stays unset instead of arriving
  // with blank fields.
  if (p.MyCardsConfig) {
    auto* config = out.mutable_unused_my_cards_config();
    config->set_url(p.MyCardsConfig->URL);
    config->set_username(p.MyCardsConfig->Username);
    config->set_password(p.MyCardsConfig->Password);
    config->set_merchant_id(p.MyCardsConfig->MerchantId);
    config->set_device_id(p.MyCardsConfig->DeviceId);
  }
  out.set_payment_uuid(p.PaymentUuid);
  out.set_dont_include_in_turnover(p.DontIncludeInTurnover);
  out.mutable_fiscalization_data()->set_croatia_payment_type_label(p.FiscalizationData.CroatiaPaymentTypeLabel);
  out.set_integration_type(CommonLib::Enums::PaymentTypeIntegrationProviders::ToGrpc(p.IntegrationType));
  // Type and data must both match. A payment of the POS type without POS data fails this test and
  // the ones after it, so none of the three blocks is set, though integration_type still names the
  // integration.
  if (p.IntegrationType == pi::kIntegrationPos && posData) {
    *out.mutable_pos_data() = *posData;
  } else if (p.IntegrationType == pi::kIntegrationMojeKarte && p.GetMojeKarteTransactionData() != nullptr) {
    *out.mutable_moje_karte_transaction_data() = ConvertMojeKarteTransactionData(*p.GetMojeKarteTransactionData());
  } else if (p.IntegrationType == pi::kIntegrationKastrelCashless && p.GetKastrelCashlessTransactionData() != nullptr) {
    *out.mutable_kastrel_cashless_transaction_data() =
        ConvertKastrelCashlessTransactionData(*p.GetKastrelCashlessTransactionData());
  }
  return out;
}

DataConversion::Repeated<msg::PaymentTypeOnBill> ConvertPaymentTypesOnBill(
    const platform::Context& ctx, const platform::List<DataStructures::PaymentTypeOnBill>& payments) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertPaymentTypesOnBill", DataConversion::SpanTypeStructToGrpc);
  // No payment can fail, so the result has one message for each input, and an empty list gives an
  // empty result.
  return DataConversion::ConvertAllToGrpc<msg::PaymentTypeOnBill>(
      payments, [&](const DataStructures::PaymentTypeOnBill& p) { return ConvertPaymentTypeOnBill(span.Ctx(), p); });
}

}  // namespace TarnoStructToGrpc
