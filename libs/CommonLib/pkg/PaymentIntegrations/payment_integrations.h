// Payment-integration kinds and their settings.
//
// A payment type names its integration by a kind text ("pos", "moje_karte", "kastrel_cashless" or ""
// for none, compared exactly, letter case included) and keeps the settings of that kind beside it as
// raw JSON. This package holds the settings records of the card scheme (MyCardsConfig) and of the
// cashless wallet (CashlessConfig), the records those integrations leave on a payment, and the small
// operations that read, encode and apply settings.
//
// Settings hold credentials (the card scheme's password, the wallet's device key). Nothing here writes
// them anywhere but the encoded settings that are returned; decode failures that are reported carry
// the decoder's message only, never the settings text.
//
// Thread safety: pure functions over values; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "libs/platform/errors/error.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"

namespace CommonLib::PaymentIntegrations {

inline constexpr std::string_view kIntegrationNone = "";
inline constexpr std::string_view kIntegrationPos = "pos";
inline constexpr std::string_view kIntegrationMojeKarte = "moje_karte";
inline constexpr std::string_view kIntegrationKastrelCashless = "kastrel_cashless";

// Settings of the card scheme. Values come from the cloud; Password is a credential.
struct MyCardsConfig {
  std::string URL;
  std::string Username;
  std::string Password;
  std::int64_t MerchantId = 0;
  std::int64_t DeviceId = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = MyCardsConfig;
    return Fields(Field<&T::URL>("url"), Field<&T::Username>("username"), Field<&T::Password>("password"),
                  Field<&T::MerchantId>("merchant_id"), Field<&T::DeviceId>("device_id"));
  }
  friend bool operator==(const MyCardsConfig&, const MyCardsConfig&) = default;
};

// Settings of the cashless wallet. DeviceKey is a credential.
struct CashlessConfig {
  std::string DeviceKey;
  std::string ValueTypeCode;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CashlessConfig;
    return Fields(Field<&T::DeviceKey>("device_key"), Field<&T::ValueTypeCode>("value_type_code"));
  }
  friend bool operator==(const CashlessConfig&, const CashlessConfig&) = default;
};

// Result of a card-scheme transaction, kept on the payment.
struct MojeKarteTransactionData {
  std::int64_t MerchantId = 0;
  std::int64_t DeviceId = 0;
  std::int64_t Id = 0;
  std::int64_t ResultCode = 0;
  std::int64_t RefId = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = MojeKarteTransactionData;
    return Fields(Field<&T::MerchantId>("merchant_id"), Field<&T::DeviceId>("device_id"), Field<&T::Id>("id"),
                  Field<&T::ResultCode>("result_code"), Field<&T::RefId>("ref_id"));
  }
  friend bool operator==(const MojeKarteTransactionData&, const MojeKarteTransactionData&) = default;
};

// Result of a cashless-wallet charge, kept on the payment. Amount has 6 implied decimals.
struct KastrelCashlessTransactionData {
  std::string TransactionId;
  std::string ValueTypeCode;
  std::int64_t Amount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = KastrelCashlessTransactionData;
    return Fields(Field<&T::TransactionId>("transaction_id"), Field<&T::ValueTypeCode>("value_type_code"),
                  Field<&T::Amount>("amount"));
  }
  friend bool operator==(const KastrelCashlessTransactionData&, const KastrelCashlessTransactionData&) = default;
};

// "invalid payment integration provider": settings applied for a kind outside the list.
extern const platform::Error ErrInvalidPaymentIntegrationProvider;

// The card-scheme settings when `integrationType` is exactly "moje_karte" and `config` holds a value
// (the literal null counts as none); otherwise none. Settings that do not decode are reported to the
// error tracker and give none.
std::optional<MyCardsConfig> GetMyCardsIntegrationConfig(std::string_view integrationType,
                                                         const platform::RawJSON& config);
// The same for "kastrel_cashless" and the wallet settings.
std::optional<CashlessConfig> GetCashlessIntegrationConfig(std::string_view integrationType,
                                                           const platform::RawJSON& config);

// The settings as one JSON object with every key written; empty for none. An encoding failure is
// reported and gives empty.
platform::RawJSON MarshalIntegrationConfigFromMyCards(const std::optional<MyCardsConfig>& config);
platform::RawJSON MarshalIntegrationConfigFromCashless(const std::optional<CashlessConfig>& config);

// The encoded settings for `integrationType`: empty for "" and "pos" (the settings are not looked at),
// the card-scheme settings for "moje_karte", the wallet settings for "kastrel_cashless" (empty when none
// are given); any other kind fails with ErrInvalidPaymentIntegrationProvider.
platform::Result<platform::RawJSON> ApplyIntegrationConfig(std::string_view integrationType,
                                                           const std::optional<MyCardsConfig>& myCards,
                                                           const std::optional<CashlessConfig>& cashless);

// The encoded settings from JSON bytes: empty bytes give empty settings for every kind; "" and "pos"
// give empty settings; "moje_karte" and "kastrel_cashless" decode the bytes as their record and give it
// encoded again (a decode failure is returned, not reported); any other kind fails with
// ErrInvalidPaymentIntegrationProvider.
platform::Result<platform::RawJSON> ApplyIntegrationConfigFromBytes(std::string_view integrationType,
                                                                    std::string_view bytes);

}  // namespace CommonLib::PaymentIntegrations
