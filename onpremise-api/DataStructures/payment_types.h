// Records of how a bill is paid: the configured means of payment (PaymentType), a means of payment
// as used on an issued bill (PaymentTypeOnBill), the payments entered on an open bill before it is
// issued (ProcessPayments, and ProcessPaymentsFrontend for the front ends), the typed integration
// result a payment keeps (PaymentIntegrationData), the card-terminal configuration of a cash register
// (PosIntegrationConfiguration with one record per provider), and small request and report records.
//
// JSON forms. Most records are plain. These have forms of their own:
// - PaymentIntegrationData: {"integration_type":..,"data":..}; "data" is the member record of the type
//   ("pos", "moje_karte", "kastrel_cashless"), a free JSON value for any other non-empty type (written
//   back as read), and null for none. A member that does not decode fails the enclosing read and is
//   reported to the error tracker.
// - ProcessPayments, ProcessPaymentsFrontend and PaymentTypeOnBill also read an older layout in which
//   the integration type and data stood as top-level keys ("integration_type", "pos_data",
//   "moje_karte_transaction_data", "kastrel_cashless_transaction_data"), merged into IntegrationData by
//   MergeLegacyPaymentIntegrationData. ProcessPayments' own writer leaves "integration_data" out when
//   absent; WritePlainJSON writes it as null (the store's form). PaymentTypeOnBill's writer derives
//   "pos_integration" and "my_card_integration" from the type and appends "pos_data".
//
// The card-terminal configuration may hold the terminal's password and a payment type the card
// scheme's password or the wallet's device key (in IntegrationConfig or MyCardsConfig); they are kept
// as the cloud sends them and never written to a log or error report by this code.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "libs/CommonLib/pkg/PaymentIntegrations/payment_integrations.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/card_terminal.h"

namespace TarnoEndpointAPI_gRPC {
class PosIntegrationConfiguration;
}

namespace DataStructures {

using CommonLib::PaymentIntegrations::CashlessConfig;
using CommonLib::PaymentIntegrations::KastrelCashlessTransactionData;
using CommonLib::PaymentIntegrations::MojeKarteTransactionData;
using CommonLib::PaymentIntegrations::MyCardsConfig;

// The kinds of payment type: the `payment_type` field of a payment type and of a payment line. The kind
// of a bill's first payment line decides its title, its numbering, its copies and what it needs.
inline constexpr std::int64_t PaymentKindBill = 0;
inline constexpr std::int64_t PaymentKindRoomCharge = 1;
inline constexpr std::int64_t PaymentKindDeliveryNote = 2;  // needs a buyer with a tax number
inline constexpr std::int64_t PaymentKindOwnConsumption = 3;

// Process-payment change actions of the cloud's process-payment commands.
inline constexpr std::int64_t ProcessPaymentDelete = 0;
inline constexpr std::int64_t ProcessPaymentAdd = 1;
inline constexpr std::int64_t ProcessPaymentUpdate = 2;  // amount update

struct PaymentTypeFiscalizationData {
  std::string CroatiaPaymentTypeLabel;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&PaymentTypeFiscalizationData::CroatiaPaymentTypeLabel>("croatia_payment_type_label"));
  }
  friend bool operator==(const PaymentTypeFiscalizationData&, const PaymentTypeFiscalizationData&) = default;
};

// A configured means of payment, copied from the cloud into the catalogue set.
struct PaymentType {
  platform::ObjectId Id;
  bool Active = false;
  std::string Name;
  std::int64_t PaymentType = 0;  // a PaymentKind
  bool TaxCertification = false;
  std::int64_t FixedPrice = 0;
  bool FixedPriceEnabled = false;
  platform::RawJSON AdditionalOptions;
  bool UseCustomNumbering = false;
  std::string CustomNumberingKey;
  std::int64_t TypeOfPayment = 0;
  bool OwnConsumptionDifferentPrice = false;
  bool OpenCashDrawer = false;
  bool PosIntegration = false;      // legacy flag
  bool MyCardsIntegration = false;  // legacy flag
  std::optional<DataStructures::MyCardsConfig> MyCardsConfig;  // legacy place of the card-scheme settings
  std::string IntegrationType;
  platform::RawJSON IntegrationConfig;
  std::int64_t SortIndex = 0;
  std::string Color;
  bool DontIncludeInTurnover = false;
  PaymentTypeFiscalizationData FiscalizationData;

  bool IsPosIntegration() const;
  bool IsMojeKarteIntegration() const;
  bool IsCashlessIntegration() const;
  // A payment through a card service whose slip prints with the bill: the card scheme (by its legacy
  // flag) or the cashless wallet.
  bool IsCardServiceIntegration() const;
  // MyCardsConfig when present, else the settings decoded from IntegrationType and IntegrationConfig.
  std::optional<DataStructures::MyCardsConfig> GetMyCardsConfig() const;
  std::optional<CashlessConfig> GetCashlessConfig() const;
  // PosIntegration = (type is "pos"), MyCardsIntegration = (type is "moje_karte").
  void SyncLegacyIntegrationFields();
  // Fills an empty IntegrationType and IntegrationConfig from the legacy fields.
  void PopulateIntegrationFromLegacyFields();
  // Sets IntegrationType, then the encoded settings and the legacy flags; on failure (a type outside
  // the list) the type stays set and the settings and flags keep their earlier values.
  platform::Result<void> ApplyIntegrationConfig(std::string_view integrationType,
                                                const std::optional<DataStructures::MyCardsConfig>& myCards,
                                                const std::optional<CashlessConfig>& cashless);
  // The same from configuration bytes as the cloud sends them.
  platform::Result<void> ApplyIntegrationConfigFromGrpc(std::string_view integrationType, std::string_view bytes);

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PaymentType;
    return Fields(Field<&T::Id>("id"), Field<&T::Active>("active"), Field<&T::Name>("name"),
                  Field<&T::PaymentType>("payment_type"), Field<&T::TaxCertification>("tax_certification"),
                  Field<&T::FixedPrice>("fixed_price"), Field<&T::FixedPriceEnabled>("fixed_price_enabled"),
                  Field<&T::AdditionalOptions>("additional_options"),
                  Field<&T::UseCustomNumbering>("use_custom_numbering"),
                  Field<&T::CustomNumberingKey>("custom_numbering_key"), Field<&T::TypeOfPayment>("type_of_payment"),
                  Field<&T::OwnConsumptionDifferentPrice>("own_consumption_different_price"),
                  Field<&T::OpenCashDrawer>("open_cash_drawer"), Field<&T::PosIntegration>("pos_integration"),
                  Field<&T::MyCardsIntegration>("my_cards_integration"), Field<&T::MyCardsConfig>("my_cards_config"),
                  Field<&T::IntegrationType>("integration_type"), Field<&T::IntegrationConfig>("integration_config"),
                  Field<&T::SortIndex>("sort_index"), Field<&T::Color>("color"),
                  Field<&T::DontIncludeInTurnover>("dont_include_in_turnover"),
                  Field<&T::FiscalizationData>("fiscalization_data"));
  }
  friend bool operator==(const DataStructures::PaymentType&, const DataStructures::PaymentType&) = default;
};

// The typed integration result of a payment.
struct PaymentIntegrationData {
  // Member of the union: nothing, the record of a listed type, or the free JSON value of another type.
  using Value = std::variant<std::monostate, PosPaymentData, MojeKarteTransactionData,
                             KastrelCashlessTransactionData, platform::RawJSON>;

  std::string IntegrationType;
  Value Data;

  // The record when the type is exactly that member's type and Data holds it; else nullptr.
  const PosPaymentData* GetPosData() const;
  const MojeKarteTransactionData* GetMojeKarteTransactionData() const;
  const KastrelCashlessTransactionData* GetKastrelCashlessTransactionData() const;

  void WriteJSON(platform::json::Writer& w) const;
  bool ReadJSON(platform::json::Reader& r);
  friend bool operator==(const PaymentIntegrationData&, const PaymentIntegrationData&) = default;
};

// The accessors on a union that may be absent (empty type, nullptr).
std::string GetIntegrationType(const std::optional<PaymentIntegrationData>& data);
const PosPaymentData* GetPosData(const std::optional<PaymentIntegrationData>& data);
const MojeKarteTransactionData* GetMojeKarteTransactionData(const std::optional<PaymentIntegrationData>& data);
const KastrelCashlessTransactionData* GetKastrelCashlessTransactionData(
    const std::optional<PaymentIntegrationData>& data);

// The union of a payment read in the older layout: a present union with a type wins; else wallet, then
// card-scheme, then terminal data make a union of their type; else a non-empty type makes a union
// without data; else none (a present union with an empty type is dropped).
std::optional<PaymentIntegrationData> MergeLegacyPaymentIntegrationData(
    std::string_view integrationType, std::optional<PaymentIntegrationData> data,
    std::optional<PosPaymentData> posData, std::optional<MojeKarteTransactionData> mojeKarteData,
    std::optional<KastrelCashlessTransactionData> cashlessData);

// One payment of an issued bill.
struct PaymentTypeOnBill {
  platform::ObjectId PaymentTypeID;
  std::string Name;
  std::int64_t TotalPrice = 0;
  bool UseCustomNumbering = false;
  std::string CustomNumberingKey;
  bool TaxCertification = false;
  std::int64_t PaymentType = 0;
  std::int64_t TypeOfPayment = 0;
  bool OwnConsumptionDifferentPrice = false;
  platform::Map<std::string> CustomData;
  bool OpenCashDrawer = false;
  bool PosIntegration = false;      // legacy flag
  std::int64_t TipAmount = 0;
  bool Hidden = false;
  bool MyCardsIntegration = false;  // legacy flag
  std::optional<DataStructures::MyCardsConfig> MyCardsConfig;
  std::string IntegrationType;
  std::string PaymentUuid;
  bool DontIncludeInTurnover = false;
  PaymentTypeFiscalizationData FiscalizationData;
  std::optional<PaymentIntegrationData> IntegrationData;

  const PosPaymentData* GetPosData() const { return DataStructures::GetPosData(IntegrationData); }
  const MojeKarteTransactionData* GetMojeKarteTransactionData() const {
    return DataStructures::GetMojeKarteTransactionData(IntegrationData);
  }
  const KastrelCashlessTransactionData* GetKastrelCashlessTransactionData() const {
    return DataStructures::GetKastrelCashlessTransactionData(IntegrationData);
  }
  // As PaymentType::IsCardServiceIntegration, for the payment type as the bill holds it.
  bool IsCardServiceIntegration() const;
  void PopulateIntegrationFromLegacyFields();
  // Sets PosIntegration when the type is "pos" and MyCardsIntegration when it is "moje_karte"; never
  // clears either.
  void SyncLegacyIntegrationFields();

  // The field table is the reading form; writing always goes through WriteJSON.
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PaymentTypeOnBill;
    return Fields(Field<&T::PaymentTypeID>("payment_type_id"), Field<&T::Name>("name"),
                  Field<&T::TotalPrice>("total_price"), Field<&T::UseCustomNumbering>("use_custom_numbering"),
                  Field<&T::CustomNumberingKey>("custom_numbering_key"),
                  Field<&T::TaxCertification>("tax_certification"), Field<&T::PaymentType>("payment_type"),
                  Field<&T::TypeOfPayment>("type_of_payment"),
                  Field<&T::OwnConsumptionDifferentPrice>("own_consumption_different_price"),
                  Field<&T::CustomData>("custom_data"), Field<&T::OpenCashDrawer>("open_cash_drawer"),
                  Field<&T::PosIntegration>("pos_integration"), Field<&T::TipAmount>("tip_amount"),
                  Field<&T::Hidden>("hidden"), Field<&T::MyCardsIntegration>("my_card_integration"),
                  Field<&T::MyCardsConfig>("my_cards_config", OmitEmpty),
                  Field<&T::IntegrationType>("integration_type"), Field<&T::PaymentUuid>("payment_uuid"),
                  Field<&T::DontIncludeInTurnover>("dont_include_in_turnover"),
                  Field<&T::FiscalizationData>("fiscalization_data"),
                  Field<&T::IntegrationData>("integration_data", OmitEmpty));
  }
  void WriteJSON(platform::json::Writer& w) const;
  bool ReadJSON(platform::json::Reader& r);
  friend bool operator==(const PaymentTypeOnBill&, const PaymentTypeOnBill&) = default;
};

// One payment entered on an open bill and not yet issued.
struct ProcessPayments {
  std::string BillUuid;
  platform::ObjectId PaymentTypeId;
  platform::ObjectId CashRegisterId;
  std::int64_t Amount = 0;
  platform::Map<std::string> CustomData;
  bool Hidden = false;
  std::string PaymentUuid;
  bool AlreadyProcessed = false;
  platform::Time Timestamp;
  std::optional<PaymentIntegrationData> IntegrationData;

  std::string GetIntegrationType() const { return DataStructures::GetIntegrationType(IntegrationData); }
  const PosPaymentData* GetPosData() const { return DataStructures::GetPosData(IntegrationData); }
  const MojeKarteTransactionData* GetMojeKarteTransactionData() const {
    return DataStructures::GetMojeKarteTransactionData(IntegrationData);
  }
  const KastrelCashlessTransactionData* GetKastrelCashlessTransactionData() const {
    return DataStructures::GetKastrelCashlessTransactionData(IntegrationData);
  }
  // Drops a union that is absent or has an empty type.
  void PopulateIntegrationFromLegacyFields();

  // The plain field list: the store's form, "integration_data" null when absent.
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ProcessPayments;
    return Fields(Field<&T::BillUuid>("bill_uuid"), Field<&T::PaymentTypeId>("payment_type_id"),
                  Field<&T::CashRegisterId>("cash_register_id"), Field<&T::Amount>("amount"),
                  Field<&T::CustomData>("custom_data"), Field<&T::Hidden>("hidden"),
                  Field<&T::PaymentUuid>("payment_uuid"), Field<&T::AlreadyProcessed>("already_processed"),
                  Field<&T::Timestamp>("timestamp"), Field<&T::IntegrationData>("integration_data"));
  }
  // The record's own form: "integration_data" left out when absent.
  void WriteJSON(platform::json::Writer& w) const;
  // The store's form.
  void WritePlainJSON(platform::json::Writer& w) const;
  bool ReadJSON(platform::json::Reader& r);
  friend bool operator==(const ProcessPayments&, const ProcessPayments&) = default;
};

// The store's form of a process payment ("integration_data" null when absent).
platform::Result<std::string> EncodePlain(const ProcessPayments& payment);

// A process payment with its payment type, as the front ends read it: the ProcessPayments keys then
// "payment_type".
struct ProcessPaymentsFrontend {
  DataStructures::ProcessPayments ProcessPayments;
  DataStructures::PaymentType PaymentType;

  std::string GetIntegrationType() const { return ProcessPayments.GetIntegrationType(); }
  const PosPaymentData* GetPosData() const { return ProcessPayments.GetPosData(); }
  const MojeKarteTransactionData* GetMojeKarteTransactionData() const {
    return ProcessPayments.GetMojeKarteTransactionData();
  }
  const KastrelCashlessTransactionData* GetKastrelCashlessTransactionData() const {
    return ProcessPayments.GetKastrelCashlessTransactionData();
  }
  void PopulateIntegrationFromLegacyFields() { ProcessPayments.PopulateIntegrationFromLegacyFields(); }

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ProcessPaymentsFrontend;
    return Fields(Inline<&T::ProcessPayments>(), Field<&T::PaymentType>("payment_type"));
  }
  void WriteJSON(platform::json::Writer& w) const;
  bool ReadJSON(platform::json::Reader& r);
  friend bool operator==(const ProcessPaymentsFrontend&, const ProcessPaymentsFrontend&) = default;
};

// The card-terminal configuration of a cash register. Data holds the provider record's JSON object.
struct PosIntegrationConfiguration {
  bool PosIntegration = false;
  std::string Provider;  // "None", "Tandrix", "Besteron", ... as the cloud sends it
  platform::RawJSON Data;

  // The value of "tid", "ip_address" or "password" in Data: its text, a number or true/false as text,
  // else empty.
  std::string GetTid() const;
  std::string GetIpAddress() const;
  std::string GetPassword() const;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PosIntegrationConfiguration;
    return Fields(Field<&T::PosIntegration>("pos_integration"), Field<&T::Provider>("provider"),
                  Field<&T::Data>("data"));
  }
  friend bool operator==(const PosIntegrationConfiguration&, const PosIntegrationConfiguration&) = default;
};

// The configuration from the cloud's message; none for an absent message or one without a listed data
// case. An unreadable terminal id becomes the all-zero id.
std::optional<PosIntegrationConfiguration> FromProto(const TarnoEndpointAPI_gRPC::PosIntegrationConfiguration* message);

struct BesteronPOSIntegrationConfiguration {
  std::string IpAddress;
  std::string Tid;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = BesteronPOSIntegrationConfiguration;
    return Fields(Field<&T::IpAddress>("ip_address"), Field<&T::Tid>("tid"));
  }
  friend bool operator==(const BesteronPOSIntegrationConfiguration&, const BesteronPOSIntegrationConfiguration&) = default;
};

struct HobexPOSIntegrationConfiguration {
  std::string IpAddress;
  std::string Tid;
  std::string Password;  // terminal credential

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = HobexPOSIntegrationConfiguration;
    return Fields(Field<&T::IpAddress>("ip_address"), Field<&T::Tid>("tid"), Field<&T::Password>("password"));
  }
  friend bool operator==(const HobexPOSIntegrationConfiguration&, const HobexPOSIntegrationConfiguration&) = default;
};

struct MyPosPOSIntegrationConfiguration {
  std::string IpAddress;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&MyPosPOSIntegrationConfiguration::IpAddress>("ip_address"));
  }
  friend bool operator==(const MyPosPOSIntegrationConfiguration&, const MyPosPOSIntegrationConfiguration&) = default;
};

struct TandrixIntegrationConfiguration {
  platform::ObjectId TerminalId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&TandrixIntegrationConfiguration::TerminalId>("terminal_id"));
  }
  friend bool operator==(const TandrixIntegrationConfiguration&, const TandrixIntegrationConfiguration&) = default;
};

// No settings of its own; written as an empty object.
struct WorldlinePOSIntegrationConfiguration {
  template <int = 0>
  static constexpr auto JsonFields() { return platform::json::Fields(); }
  friend bool operator==(const WorldlinePOSIntegrationConfiguration&,
                         const WorldlinePOSIntegrationConfiguration&) = default;
};

// Body of a card-terminal payment or reversal request from a front end.
struct PosIntegration {
  std::string BillUuid;
  platform::ObjectId PaymentTypeId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PosIntegration;
    return Fields(Field<&T::BillUuid>("bill_uuid"), Field<&T::PaymentTypeId>("payment_type_id"));
  }
  friend bool operator==(const PosIntegration&, const PosIntegration&) = default;
};

// A card payment, refund or reversal as a front end posts it and the card-terminal provider receives it.
struct CardPaymentRequest {
  std::string Uuid;
  std::int64_t Amount = 0;
  std::int64_t BillNumber = 0;
  platform::Time Timestamp;
  std::string TransactionId;
  std::string OriginalUuid;
  std::string PaymentType;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CardPaymentRequest;
    return Fields(Field<&T::Uuid>("uuid"), Field<&T::Amount>("amount"), Field<&T::BillNumber>("bill_number"),
                  Field<&T::Timestamp>("timestamp"), Field<&T::TransactionId>("transaction_id", OmitEmpty),
                  Field<&T::OriginalUuid>("original_uuid", OmitEmpty),
                  Field<&T::PaymentType>("payment_type", OmitEmpty));
  }
  friend bool operator==(const CardPaymentRequest&, const CardPaymentRequest&) = default;
};

// The card-terminal operation in progress: status -1 when none; Type the payment type id as 24 hex digits.
struct PaymentInProgress {
  std::int64_t Status = 0;
  std::string Type;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&PaymentInProgress::Status>("status"), Field<&PaymentInProgress::Type>("type"));
  }
  friend bool operator==(const PaymentInProgress&, const PaymentInProgress&) = default;
};

// Returnable-packaging figures of one payment type, from the cloud.
struct PaymentTypeDetails {
  std::string Name;
  std::int64_t Issued = 0;
  std::int64_t Returned = 0;
  std::int64_t TotalIssued = 0;
  std::int64_t TotalReturned = 0;
  std::int64_t Difference = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PaymentTypeDetails;
    return Fields(Field<&T::Name>("name"), Field<&T::Issued>("issued"), Field<&T::Returned>("returned"),
                  Field<&T::TotalIssued>("total_issued"), Field<&T::TotalReturned>("total_returned"),
                  Field<&T::Difference>("difference"));
  }
  friend bool operator==(const PaymentTypeDetails&, const PaymentTypeDetails&) = default;
};

// Turnover of one payment type at one tax rate. Rate texts: "25.00%", "/" when none.
struct PaymentTypeObject {
  platform::ObjectId PaymentTypeId;
  platform::ObjectId VatGroupId;
  platform::ObjectId ConsumptionGroupId;
  std::string PaymentType;
  std::int64_t TotalPrice = 0;
  std::int64_t Net = 0;
  std::string TaxRate;
  std::int64_t TaxRateProcent = 0;
  std::string ConsumptionRate;
  std::int64_t ConsumptionRatePercentage = 0;  // -1 when no consumption tax
  std::int64_t Tax = 0;
  std::int64_t Consumption = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PaymentTypeObject;
    return Fields(Field<&T::PaymentTypeId>("payment_type_id"), Field<&T::VatGroupId>("vat_group_id"),
                  Field<&T::ConsumptionGroupId>("consumption_group_id"), Field<&T::PaymentType>("payment_type"),
                  Field<&T::TotalPrice>("total_price"), Field<&T::Net>("net"), Field<&T::TaxRate>("tax_rate"),
                  Field<&T::TaxRateProcent>("tax_rate_procent"), Field<&T::ConsumptionRate>("consumption_rate"),
                  Field<&T::ConsumptionRatePercentage>("consumption_rate_percentage"), Field<&T::Tax>("tax"),
                  Field<&T::Consumption>("consumption"));
  }
  friend bool operator==(const PaymentTypeObject&, const PaymentTypeObject&) = default;
};

}  // namespace DataStructures
