/*
 * Pins the settings functions by exact JSON text and exact error messages. The apply tests walk
 * tables of kinds and inputs, while the read and marshal tests call the functions directly on two
 * shared sample records. A report collector separates the two failure paths: applying bytes must
 * return its errors and report none, whereas reading stored settings must report and give none.
 */
#include "libs/CommonLib/pkg/PaymentIntegrations/payment_integrations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/support/reports.h"

namespace CommonLib::PaymentIntegrations {
namespace {

// Collects the error reports made while it lives.
const MyCardsConfig kCards{"https://cards.example/api", "venue", "s3cret", 42, 7};
// The encoder writes keys in the order of JsonFields, and the tests compare whole strings, so
// reordering the fields of the record breaks these literals.
const char* const kCardsJSON =
    R"({"url":"https://cards.example/api","username":"venue","password":"s3cret","merchant_id":42,"device_id":7})";
const CashlessConfig kWallet{"dev-key", "EUR"};
const char* const kWalletJSON = R"({"device_key":"dev-key","value_type_code":"EUR"})";

// Both records are passed in most rows, so a mix-up between the kinds would show as the wrong
// JSON. A missing record gives empty text, while a default CashlessConfig still gives an object
// with both keys.
TEST(ApplyIntegrationConfig, EncodesTheSettingsOfTheKindAndRefusesUnknownKinds) {
  struct Case {
    std::string kind;
    std::optional<MyCardsConfig> cards;
    std::optional<CashlessConfig> wallet;
    std::string want;  // encoded settings
    bool fails;
  } cases[] = {
      {"", kCards, kWallet, "", false},
      {"pos", kCards, kWallet, "", false},  // settings given to "pos" are ignored
      {"moje_karte", kCards, kWallet, kCardsJSON, false},
      {"moje_karte", std::nullopt, kWallet, "", false},
      {"kastrel_cashless", kCards, kWallet, kWalletJSON, false},
      {"kastrel_cashless", kCards, std::nullopt, "", false},
      {"kastrel_cashless", std::nullopt, CashlessConfig{}, R"({"device_key":"","value_type_code":""})", false},
      {"POS", kCards, kWallet, "", true},
      {"hobex", std::nullopt, std::nullopt, "", true},
  };
  for (const auto& c : cases) {
    auto got = ApplyIntegrationConfig(c.kind, c.cards, c.wallet);
    if (c.fails) {
      // The assertion stops the test here because error() is read next and needs a failed result.
      ASSERT_FALSE(got.has_value()) << c.kind;
      EXPECT_TRUE(got.error().Is(ErrInvalidPaymentIntegrationProvider));
      EXPECT_EQ(got.error().Message(), "invalid payment integration provider");
    } else {
      ASSERT_TRUE(got.has_value()) << c.kind << ": " << got.error().Message();
      EXPECT_EQ(got->text, c.want) << c.kind;
    }
  }
}

TEST(ApplyIntegrationConfigFromBytes, NormalisesKnownKindsAndRefusesTheRest) {
  struct Case {
    std::string kind;
    std::string bytes;
    std::string want;
    // The error text doubles as the switch between the two branches of the loop, so a row that
    // must fail has to name its full message.
    std::string error;  // empty: succeeds
  } cases[] = {
      {"unknown", "", "", ""},  // empty bytes succeed whatever the kind
      {"unknown", "{}", "", "invalid payment integration provider"},
      {"", R"({"device_key":"x"})", "", ""},
      {"pos", "not json at all", "", ""},
      {"kastrel_cashless", R"({"DEVICE_KEY":"abc","colour":"red"})",
       R"({"device_key":"abc","value_type_code":""})", ""},
      {"moje_karte", R"( {"device_id": 7, "URL": "https://cards.example/api", "merchant_id": 42,
                         "username": "venue", "password": "s3cret"} )",
       kCardsJSON, ""},
      {"moje_karte", R"({"merchant_id":"42"})", "",
       "json: cannot unmarshal string into field MyCardsConfig.merchant_id of type int64"},
      {"kastrel_cashless", "[1]", "", "json: cannot unmarshal array into value of type CashlessConfig"},
  };
  // It has to exist before the loop, as the count checked at the end covers the reports made
  // during its lifetime.
  test_support::ReportCollector reports;
  for (const auto& c : cases) {
    auto got = ApplyIntegrationConfigFromBytes(c.kind, c.bytes);
    if (!c.error.empty()) {
      ASSERT_FALSE(got.has_value()) << c.kind << " " << c.bytes;
      EXPECT_EQ(got.error().Message(), c.error);
    } else {
      ASSERT_TRUE(got.has_value()) << c.kind << " " << c.bytes << ": " << got.error().Message();
      EXPECT_EQ(got->text, c.want) << c.kind << " " << c.bytes;
    }
  }
  EXPECT_EQ(reports.Count(), 0u) << "failures while applying are returned, not reported";
}

// Runs in two halves over one collector: first the inputs that must stay silent, checked by a
// count of 0, then two undecodable ones that must add one report each.
TEST(GetIntegrationConfig, DecodesOnlyForItsOwnKindAndReportsUndecodableSettings) {
  test_support::ReportCollector reports;
  EXPECT_EQ(GetMyCardsIntegrationConfig("moje_karte", platform::RawJSON(kCardsJSON)), kCards);
  EXPECT_EQ(GetCashlessIntegrationConfig("kastrel_cashless", platform::RawJSON(kWalletJSON)), kWallet);
  // Another kind, a kind in other letter case, empty or null settings: none, without a report.
  EXPECT_EQ(GetCashlessIntegrationConfig("moje_karte", platform::RawJSON(kWalletJSON)), std::nullopt);
  EXPECT_EQ(GetMyCardsIntegrationConfig("MOJE_KARTE", platform::RawJSON(kCardsJSON)), std::nullopt);
  EXPECT_EQ(GetMyCardsIntegrationConfig("moje_karte", platform::RawJSON()), std::nullopt);
  EXPECT_EQ(GetMyCardsIntegrationConfig("moje_karte", platform::RawJSON("null")), std::nullopt);
  EXPECT_EQ(reports.Count(), 0u);

  EXPECT_EQ(GetMyCardsIntegrationConfig("moje_karte", platform::RawJSON("{not json")), std::nullopt);
  EXPECT_EQ(GetCashlessIntegrationConfig("kastrel_cashless", platform::RawJSON(R"({"device_key":5})")),
            std::nullopt);
  // A fatal check, since the next step indexes the second message; that one belongs to the wallet
  // settings, which were read last.
  ASSERT_EQ(reports.Count(), 2u);
  // A report names what was wrong, never the settings' values.
  EXPECT_EQ(reports.Messages()[1], "json: cannot unmarshal number into field CashlessConfig.device_key of type string");
}

TEST(MarshalIntegrationConfig, WritesEveryKeyOrNothing) {
  EXPECT_EQ(MarshalIntegrationConfigFromMyCards(kCards).text, kCardsJSON);
  // A default record counts as settings and is written with every key, unlike std::nullopt, which
  // gives empty text.
  EXPECT_EQ(MarshalIntegrationConfigFromMyCards(MyCardsConfig{}).text,
            R"({"url":"","username":"","password":"","merchant_id":0,"device_id":0})");
  EXPECT_TRUE(MarshalIntegrationConfigFromMyCards(std::nullopt).empty());
  EXPECT_EQ(MarshalIntegrationConfigFromCashless(kWallet).text, kWalletJSON);
  EXPECT_TRUE(MarshalIntegrationConfigFromCashless(std::nullopt).empty());
}

}  // namespace
}  // namespace CommonLib::PaymentIntegrations
