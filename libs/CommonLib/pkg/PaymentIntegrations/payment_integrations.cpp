/*
 * Converts integration settings between typed records and raw JSON, with the kind text choosing
 * the record. The Get and Marshal functions report a codec failure to the error tracker and hand
 * back nothing, so their callers carry on without settings. The bytes path returns the codec's
 * error to its caller instead and reports nothing. The file-local templates hold the work once for
 * both records, and the public functions only bind a record to its kind.
 */
#include "libs/CommonLib/pkg/PaymentIntegrations/payment_integrations.h"

#include "libs/platform/sentry/capture.h"

namespace CommonLib::PaymentIntegrations {

const platform::Error ErrInvalidPaymentIntegrationProvider =
    platform::Error::New("invalid payment integration provider");

namespace {

// The stored settings of a payment type that has none are written as null; that is no settings, not
// settings with every value empty.
bool holdsSettings(const platform::RawJSON& config) { return !config.text.empty() && config.text != "null"; }

template <class Config>
std::optional<Config> decodeReported(std::string_view wantType, std::string_view integrationType,
                                     const platform::RawJSON& config) {
  // The kind is compared before the decoder runs, so settings that belong to another kind give
  // none without causing a report.
  if (integrationType != wantType || !holdsSettings(config)) return std::nullopt;
  auto decoded = platform::json::Decode<Config>(config.text);
  if (!decoded) {
    // The decoder's message names the field and the JSON kind only, never the settings' values.
    platform::sentry::CaptureException(decoded.error());
    return std::nullopt;
  }
  return std::move(*decoded);
}

// No settings and a failed encoding both come back as empty JSON, so a caller cannot tell them
// apart; only the report marks the failure.
template <class Config>
platform::RawJSON encodeReported(const std::optional<Config>& config) {
  if (!config) return {};
  auto text = platform::json::Encode(*config);
  if (!text) {
    platform::sentry::CaptureException(text.error());
    return {};
  }
  return platform::RawJSON(std::move(*text));
}

// Decoding and encoding again leaves just the record's own keys, in field order and with defaults
// filled in: {"DEVICE_KEY":"abc","colour":"red"} becomes
// {"device_key":"abc","value_type_code":""}.
template <class Config>
platform::Result<platform::RawJSON> normalised(std::string_view bytes) {
  auto decoded = platform::json::Decode<Config>(bytes);
  if (!decoded) return platform::Fail(decoded.error());
  auto text = platform::json::Encode(*decoded);
  if (!text) return platform::Fail(text.error());
  return platform::RawJSON(std::move(*text));
}

}  // namespace

std::optional<MyCardsConfig> GetMyCardsIntegrationConfig(std::string_view integrationType,
                                                         const platform::RawJSON& config) {
  return decodeReported<MyCardsConfig>(kIntegrationMojeKarte, integrationType, config);
}

std::optional<CashlessConfig> GetCashlessIntegrationConfig(std::string_view integrationType,
                                                           const platform::RawJSON& config) {
  return decodeReported<CashlessConfig>(kIntegrationKastrelCashless, integrationType, config);
}

platform::RawJSON MarshalIntegrationConfigFromMyCards(const std::optional<MyCardsConfig>& config) {
  return encodeReported(config);
}

platform::RawJSON MarshalIntegrationConfigFromCashless(const std::optional<CashlessConfig>& config) {
  return encodeReported(config);
}

platform::Result<platform::RawJSON> ApplyIntegrationConfig(std::string_view integrationType,
                                                           const std::optional<MyCardsConfig>& myCards,
                                                           const std::optional<CashlessConfig>& cashless) {
  if (integrationType == kIntegrationNone || integrationType == kIntegrationPos) return platform::RawJSON();
  if (integrationType == kIntegrationMojeKarte) return MarshalIntegrationConfigFromMyCards(myCards);
  if (integrationType == kIntegrationKastrelCashless) return MarshalIntegrationConfigFromCashless(cashless);
  return platform::Fail(ErrInvalidPaymentIntegrationProvider);
}

platform::Result<platform::RawJSON> ApplyIntegrationConfigFromBytes(std::string_view integrationType,
                                                                    std::string_view bytes) {
  // This comes before the kind is looked at, so an unknown kind with empty bytes succeeds; with
  // "{}" the same kind fails below.
  if (bytes.empty()) return platform::RawJSON();
  // The bytes are dropped unparsed for these kinds, so even text that is not JSON succeeds here.
  if (integrationType == kIntegrationNone || integrationType == kIntegrationPos) return platform::RawJSON();
  if (integrationType == kIntegrationMojeKarte) return normalised<MyCardsConfig>(bytes);
  if (integrationType == kIntegrationKastrelCashless) return normalised<CashlessConfig>(bytes);
  return platform::Fail(ErrInvalidPaymentIntegrationProvider);
}

}  // namespace CommonLib::PaymentIntegrations
