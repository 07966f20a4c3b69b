/*
 * Turns payment messages from the cloud into records for two families: payment types with their
 * integration settings, and payments on issued bills with their transaction data. The single
 * converters read the message and build one record; the list converters run them through
 * ConvertEach under one span and hand that span's context down. The integration is completed at
 * the end of both record converters, because that step reads the flags, settings or data already
 * copied into the record. No state is kept between calls.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/payment_types.h"

#include "libs/CommonLib/pkg/Enums/payment_integration_type.h"
#include "libs/platform/tracing/tracer.h"

namespace TarnoGrpcToStruct {

using DataConversion::IdFromGrpc;
using DataConversion::ReportWithBreadcrumbs;
using DataConversion::SpanTypeGrpcToStruct;
namespace msg = TarnoEndpointAPI_gRPC;
namespace pi = CommonLib::PaymentIntegrations;
namespace providers = CommonLib::Enums::PaymentTypeIntegrationProviders;

// The braces fill MyCardsConfig by position, so the order here must follow the order of its
// members. Swapping two text fields would still compile.
DataStructures::MyCardsConfig ConvertMyCardsConfig(const msg::MojeKarteConfig& config) {
  return {config.url(), config.username(), config.password(), config.merchant_id(), config.device_id()};
}

// Filled by position too: merchant, device, id, result code, reference. A new member in the record
// must be added here at the same place.
DataStructures::MojeKarteTransactionData ConvertMojeKarteTransactionData(const msg::MojeKarteTransactionData& data) {
  return {data.merchant_id(), data.device_id(), data.id(), data.result_code(), data.ref_id()};
}

DataStructures::KastrelCashlessTransactionData ConvertKastrelCashlessTransactionData(
    const msg::KastrelCashlessTransactionData& data) {
  // The amount is handed on as received, without scaling: 300 stays 300.
  return {data.transaction_id(), data.value_type_code(), data.amount()};
}

namespace {

// Step 4 of a payment type: the integration from the type number, the one-of and the legacy fields.
void resolveIntegration(const msg::PaymentType& type, DataStructures::PaymentType& out) {
  // Number 0 and a number outside the known ones, such as 7, both come back as empty text, so one
  // check covers both. A filled settings case is then ignored.
  const std::string kind = providers::FromGrpc(type.integration_type());
  if (kind.empty()) {
    // Reads the legacy flags and settings from out, not from the message, so the caller must have
    // copied them first.
    out.PopulateIntegrationFromLegacyFields();
    return;
  }
  // At most one of the two is filled, the one that belongs to kind. For the terminal both stay
  // empty.
  std::optional<DataStructures::MyCardsConfig> myCards;
  std::optional<DataStructures::CashlessConfig> cashless;
  if (kind == pi::kIntegrationMojeKarte) {
    // The case is tested before the getter because protobuf returns a default instance for a
    // one-of member that is not set. Without the test, absent settings would become present
    // settings with empty fields and hide the legacy ones.
    if (type.integration_config_case() == msg::PaymentType::kMojeKarteConfig) {
      myCards = ConvertMyCardsConfig(type.moje_karte_config());
    } else {
      // This is already an optional, so absent legacy settings pass through as none; the type is
      // still moje_karte, with an empty configuration.
      myCards = out.MyCardsConfig;
    }
  } else if (kind == pi::kIntegrationKastrelCashless &&
             type.integration_config_case() == msg::PaymentType::kKastrelCashlessConfig) {
    // There is no legacy source for the wallet. Without its own case cashless stays empty, and the
    // type is applied all the same.
    cashless = DataStructures::CashlessConfig{type.kastrel_cashless_config().device_key(),
                                              type.kastrel_cashless_config().value_type_code()};
  }
  // Every kind FromGrpc gives is a known one, so applying it cannot fail.
  (void)out.ApplyIntegrationConfig(kind, myCards, cashless);
}

}  // namespace

// Both checks that can fail run before the record is built, the id first. A message with a bad id
// and bad options therefore gives one report, the one for the id.
platform::Result<DataStructures::PaymentType> ConvertPaymentType(const platform::Context& ctx, const msg::PaymentType& type) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertPaymentType", SpanTypeGrpcToStruct);
  const platform::Context& c = span.Ctx();
  auto id = IdFromGrpc(type.id());
  if (!id) return platform::Fail(ReportWithBreadcrumbs(c, id.error()));
  // Read as an object to refuse anything else; kept as the cloud wrote it.
  auto additional = DataConversion::DecodeJSONAlways<DataStructures::FreeJSONObject>(type.additional_options());
  if (!additional) return platform::Fail(ReportWithBreadcrumbs(c, additional.error()));

  DataStructures::PaymentType out;
  out.Id = *id;
  out.Active = type.active();
  out.Name = type.name();
  out.PaymentType = type.payment_type();
  out.TaxCertification = type.tax_certification();
  out.FixedPrice = type.fixed_price();
  out.FixedPriceEnabled = type.fixed_price_enabled();
  // The decoded object serves as a check and is then dropped. When it is null, AdditionalOptions
  // keeps its default instead of taking the received text.
  if (!additional->IsNull()) out.AdditionalOptions = platform::RawJSON(type.additional_options());
  out.UseCustomNumbering = type.use_custom_numbering();
  out.CustomNumberingKey = type.custom_numbering_key();
  out.TypeOfPayment = type.type_of_payment();
  out.OwnConsumptionDifferentPrice = type.own_consumption_different_price();
  out.OpenCashDrawer = type.open_cash_drawer();
  out.PosIntegration = type.unused_pos_integration();
  out.MyCardsIntegration = type.unused_my_cards_integration();
  // The presence test keeps "no legacy settings" apart from "settings with empty fields", a
  // difference the fallback in resolveIntegration depends on.
  if (type.has_unused_my_cards_config()) out.MyCardsConfig = ConvertMyCardsConfig(type.unused_my_cards_config());
  out.SortIndex = type.sort_index();
  out.Color = type.color();
  out.DontIncludeInTurnover = type.dont_include_in_turnover();
  // An absent fiscalization message reads as protobuf's default instance, so the label becomes
  // empty text and no presence test is needed.
  out.FiscalizationData.CroatiaPaymentTypeLabel = type.fiscalization_data().croatia_payment_type_label();
  // Must follow the copies of the two flags and the legacy settings. It may also overwrite the
  // flags: type 1 with a legacy card-scheme flag ends with PosIntegration true and
  // MyCardsIntegration false.
  resolveIntegration(type, out);
  return out;
}

DataConversion::Partial<platform::List<DataStructures::PaymentType>> ConvertPaymentTypes(
    const platform::Context& ctx, const DataConversion::Repeated<msg::PaymentType>& types) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertPaymentTypes", SpanTypeGrpcToStruct);
  // Passing the list span's context makes the span of each element a child of this one.
  return DataConversion::ConvertEach<DataStructures::PaymentType>(
      types, [&](const msg::PaymentType& t) { return ConvertPaymentType(span.Ctx(), t); });
}

DataConversion::Partial<DataStructures::QuickPaymentTypesConfig> ConvertQuickPaymentTypesConfig(
    const platform::Context& ctx, const msg::QuickPaymentTypesConfig& config) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertQuickPaymentTypesConfig", SpanTypeGrpcToStruct);
  // With no payment_types message the getter yields a default instance with zero elements, so the
  // loop simply has nothing to do.
  auto types = ConvertPaymentTypes(span.Ctx(), config.payment_types().payment_types());
  DataConversion::Partial<DataStructures::QuickPaymentTypesConfig> out;
  out.Value.Enabled = config.enabled();
  // Value and error are moved separately, so a failed list still hands over its elements. Callers
  // must look at Err before they rely on the list.
  out.Value.PaymentTypes = std::move(types.Value);
  out.Err = std::move(types.Err);
  return out;
}

namespace {

// A slip value is taken only when it is not the message's default.
void takeText(const std::string& from, std::string& to) {
  // Empty text counts as not sent, so a value set earlier survives. A slip therefore cannot reset
  // a text to empty.
  if (!from.empty()) to = from;
}
// The two types are deduced separately because the message's number type and the record's may
// differ. Only 0 is skipped; a negative number is taken.
template <class N, class M>
void takeNumber(N from, M& to) {
  if (from != 0) to = static_cast<M>(from);
}
void takeFlag(bool from, bool& to) {
  if (from) to = true;
}

}  // namespace

// The pointer separates an absent message from an empty one: null gives no record, while a message
// with no field set gives a record of defaults.
std::optional<DataStructures::PosPaymentData> ConvertPosData(const msg::PosData* data) {
  if (data == nullptr) return std::nullopt;
  DataStructures::PosPaymentData out;
  auto& info = out.PosProviderInfo;
  info.PosId = data->pos_id();
  info.TransactionId = data->transaction_id();
  info.Vendor = data->vendor();
  info.Provider = data->provider();
  auto& slip = out.Slip;
  // These two are set before the slip is read so that the slip can override them. Placed after it,
  // they would replace the slip's own id and vendor with the provider's.
  slip.PosTransactionInfo.TransactionId = data->transaction_id();
  slip.PosTransactionInfo.Vendor = data->vendor();
  if (data->has_slip()) {
    const auto& in = data->slip();
    if (in.has_outcome()) {
      const auto& o = in.outcome();
      takeText(o.uuid(), slip.PosSlipOutcome.Uuid);
      takeNumber(o.type_of_slip(), slip.PosSlipOutcome.TypeOfSlip);
      takeText(o.failure_reason(), slip.PosSlipOutcome.FailureReason);
      takeFlag(o.signature_required(), slip.PosSlipOutcome.SignatureRequired);
      // The status crosses as a plain number, so the numbers of the message's enum and of the
      // record's status constants have to agree.
      takeNumber(static_cast<std::int32_t>(o.status()), slip.PosSlipOutcome.Status);
    }
    if (in.has_amounts()) {
      const auto& a = in.amounts();
      takeNumber(a.amount(), slip.PosSlipAmounts.PaidAmount);
      takeNumber(a.total_amount(), slip.PosSlipAmounts.TotalAmount);
      takeNumber(a.tip_amount(), slip.PosSlipAmounts.TipAmount);
      takeText(a.currency(), slip.PosSlipAmounts.Currency);
      takeText(a.tip_amount_type(), slip.PosSlipAmounts.TipAmountType);
    }
    if (in.has_card_data()) {
      const auto& d = in.card_data();
      takeText(d.mode(), slip.CardData.Mode);
      takeText(d.payment_method(), slip.CardData.PaymentMethod);
      takeText(d.payment_option(), slip.CardData.PaymentOption);
      takeText(d.card_type(), slip.CardData.CardType);
      takeText(d.masked_card(), slip.CardData.CardNumberMasked);
      takeText(d.aid(), slip.CardData.AID);
      takeText(d.application_name(), slip.CardData.ApplicationName);
      takeText(d.authorization_code(), slip.CardData.AuthorizationCode);
      takeText(d.sequence_number(), slip.CardData.SequenceNumber);
    }
    if (in.has_transaction_info()) {
      const auto& t = in.transaction_info();
      // Values below 1000000000000 are read as seconds, values from there on as milliseconds.
      if (t.timestamp() != 0) slip.PosTransactionInfo.Timestamp = DataStructures::PosTimestampFromProtoValue(t.timestamp());
      takeNumber(t.bill_number(), slip.PosTransactionInfo.BillNumber);
      takeText(t.service_id(), slip.PosTransactionInfo.ServiceId);
      takeText(t.sale_id(), slip.PosTransactionInfo.SaleId);
      takeText(t.terminal_id(), slip.PosTransactionInfo.TerminalId);
      takeText(t.transaction_id(), slip.PosTransactionInfo.TransactionId);
      takeText(t.vendor(), slip.PosTransactionInfo.Vendor);
    }
  }
  // Has to run last, as it fills gaps from what was gathered: a paid amount of 5000000 with a
  // total of 0 gives a total of 5000000, and an empty provider transaction id takes the slip's.
  out.Normalize();
  return out;
}

namespace {

// The typed data of a bill payment for resolved kind `kind`; for none, the legacy precedence (wallet,
// card scheme, card terminal).
std::optional<DataStructures::PaymentIntegrationData> mergeGrpcPaymentTypeOnBillIntegrationData(
    const std::string& kind, std::optional<DataStructures::PosPaymentData> pos,
    std::optional<DataStructures::MojeKarteTransactionData> mojeKarte,
    std::optional<DataStructures::KastrelCashlessTransactionData> cashless) {
  // Once the kind is known only its own payload counts. If that is absent the result is none, even
  // when another payload was sent.
  if (kind == pi::kIntegrationPos) {
    if (!pos) return std::nullopt;
    return DataStructures::PaymentIntegrationData{kind, std::move(*pos)};
  }
  if (kind == pi::kIntegrationMojeKarte) {
    if (!mojeKarte) return std::nullopt;
    return DataStructures::PaymentIntegrationData{kind, std::move(*mojeKarte)};
  }
  if (kind == pi::kIntegrationKastrelCashless) {
    if (!cashless) return std::nullopt;
    return DataStructures::PaymentIntegrationData{kind, std::move(*cashless)};
  }
  // Reached with an empty kind. Here the payload itself decides the type, so wallet data sent
  // beside legacy terminal data gives a wallet payment.
  return DataStructures::MergeLegacyPaymentIntegrationData("", std::nullopt, std::move(pos), std::move(mojeKarte),
                                                           std::move(cashless));
}

}  // namespace

platform::Result<DataStructures::PaymentTypeOnBill> ConvertPaymentTypeOnBill(const platform::Context& ctx,
                                                                             const msg::PaymentTypeOnBill& payment) {
  auto id = IdFromGrpc(payment.payment_type_id());
  if (!id) return platform::Fail(ReportWithBreadcrumbs(ctx, id.error()));
  // The one-of holds at most one payload, but the legacy terminal field lies outside it and can
  // accompany any case.
  const auto oneOf = payment.integration_data_case();
  // The presence test is needed because the getter alone would return a default instance, from
  // which ConvertPosData would build a record of defaults.
  auto legacyPos = ConvertPosData(payment.has_unused_pos_data() ? &payment.unused_pos_data() : nullptr);
  auto currentPos = ConvertPosData(oneOf == msg::PaymentTypeOnBill::kPosData ? &payment.pos_data() : nullptr);
  const std::string kind = providers::FromGrpc(payment.integration_type());
  std::optional<DataStructures::MojeKarteTransactionData> mojeKarte;
  if (oneOf == msg::PaymentTypeOnBill::kMojeKarteTransactionData) {
    mojeKarte = ConvertMojeKarteTransactionData(payment.moje_karte_transaction_data());
  }
  std::optional<DataStructures::KastrelCashlessTransactionData> cashless;
  if (oneOf == msg::PaymentTypeOnBill::kKastrelCashlessTransactionData) {
    cashless = ConvertKastrelCashlessTransactionData(payment.kastrel_cashless_transaction_data());
  }

  DataStructures::PaymentTypeOnBill out;
  // The one-of's terminal data wins over the legacy field; legacy data is used only when the
  // one-of has no terminal case.
  out.IntegrationData = mergeGrpcPaymentTypeOnBillIntegrationData(
      kind, currentPos ? std::move(currentPos) : std::move(legacyPos), std::move(mojeKarte), std::move(cashless));
  out.PaymentTypeID = *id;
  out.Name = payment.name();
  out.UseCustomNumbering = payment.use_custom_numbering();
  out.CustomNumberingKey = payment.custom_numbering_key();
  out.TaxCertification = payment.tax_certification();
  out.PaymentType = payment.payment_type();
  out.TotalPrice = payment.total_price();
  out.OpenCashDrawer = payment.open_cash_drawer();
  out.PosIntegration = payment.unused_pos_integration();
  out.TipAmount = payment.tip_amount();
  out.Hidden = payment.hidden();
  out.MyCardsIntegration = payment.unused_my_cards_integration();
  if (payment.has_unused_my_cards_config()) out.MyCardsConfig = ConvertMyCardsConfig(payment.unused_my_cards_config());
  out.PaymentUuid = payment.payment_uuid();
  out.DontIncludeInTurnover = payment.dont_include_in_turnover();
  out.FiscalizationData.CroatiaPaymentTypeLabel = payment.fiscalization_data().croatia_payment_type_label();
  out.IntegrationType = kind;
  // Needs the type, the data and both legacy flags in place. With no type and no data, a legacy
  // card-scheme flag alone gives moje_karte.
  out.PopulateIntegrationFromLegacyFields();
  // Comes after the completion because the flags follow the resolved type. Unlike in
  // ConvertPaymentType, an old flag stays: card-scheme data with the terminal flag set ends with
  // both flags true.
  out.SyncLegacyIntegrationFields();
  return out;
}

DataConversion::Partial<platform::List<DataStructures::PaymentTypeOnBill>> ConvertPaymentTypesOnBill(
    const platform::Context& ctx, const DataConversion::Repeated<msg::PaymentTypeOnBill>& payments) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertPaymentTypesOnBill", SpanTypeGrpcToStruct);
  return DataConversion::ConvertEach<DataStructures::PaymentTypeOnBill>(
      payments, [&](const msg::PaymentTypeOnBill& p) { return ConvertPaymentTypeOnBill(span.Ctx(), p); });
}

}  // namespace TarnoGrpcToStruct
