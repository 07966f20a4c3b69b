/*
 * Pins the JSON text of the payment records and the rules that tie an integration type to its
 * settings, its data and the older flags. Expected texts are spelled out key by key, so a renamed,
 * moved or newly omitted key fails a test. Most rules are checked by tables of cases, where a row
 * holds the input and the wanted result and a loop runs the rows on fresh records. The sample
 * records and text constants near their first use are shared by later tests, so a change to one
 * reaches several expectations. Decoding failures are checked together with the reports they
 * raise.
 */
#include "onpremise-api/DataStructures/payment_types.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/DataStructures/golden_json_test.h"
#include "testing/support/reports.h"
#include "testing/support/values.h"

namespace DataStructures {
namespace {

using golden_json::ExpectGoldenJSON;
using test_support::At;
using test_support::Id;

// Must stay in step with kPosDataJSON, which is this record as text. The inner records are filled
// by position, so a member inserted or moved in one of them shifts the values after it. The
// amounts agree with each other: 1500000 paid plus 200000 tip gives 1700000 in total.
PosPaymentData samplePosData() {
  PosPaymentData d;
  d.PosProviderInfo = {"T1", "tx-9", "VISA", "Besteron"};
  d.Slip.PosSlipOutcome = {"slip-1", 0, "", true, PosTransactionStatusSuccess};
  d.Slip.PosSlipAmounts = {1500000, 1700000, 200000, "tip", "EUR"};
  d.Slip.CardData.Mode = "CONTACTLESS";
  d.Slip.CardData.CardNumberMasked = "****1234";
  d.Slip.PosTransactionInfo = {At("2024-03-01T09:05:00+01:00"), 17, "svc", "sale", "T1", "tx-9", "VISA"};
  return d;
}

// The first four keys stand directly in the outer object, although the record keeps them in
// PosProviderInfo; the slip's parts are nested. Card fields that samplePosData leaves unset appear
// as empty strings, not as missing keys, and "status":3 is PosTransactionStatusSuccess. The text
// has no surrounding key, so tests can place it under "data" or "pos_data".
const std::string kPosDataJSON =
    R"({"pos_id":"T1","transaction_id":"tx-9","vendor":"VISA","provider":"Besteron","slip":{)"
    R"("pos_slip_outcome":{"uuid":"slip-1","type_of_slip":0,"failure_reason":"","signature_required":true,"status":3},)"
    R"("pos_slip_amounts":{"paid_amount":1500000,"total_amount":1700000,"tip_amount":200000,"tip_amount_type":"tip","currency":"EUR"},)"
    R"("card_data":{"mode":"CONTACTLESS","card_number_masked":"****1234","aid":"","application_name":"",)"
    R"("authorization_code":"","sequence_number":""},)"
    R"("pos_transaction_info":{"timestamp":"2024-03-01T09:05:00+01:00","bill_number":17,"service_id":"svc",)"
    R"("sale_id":"sale","terminal_id":"T1","transaction_id":"tx-9","vendor":"VISA"}}})";

// The fiscalization object is written even when its label is empty, because its field is not
// marked OmitEmpty. Expectations for records without a label append this text.
const std::string kFiscal = R"("fiscalization_data":{"croatia_payment_type_label":""})";

// ---- PaymentType ----

TEST(PaymentType, GoldenJSON) {
  PaymentType p;
  p.Id = Id("5f3a9c1b2d4e6f708192a3b4");
  p.Active = true;
  p.Name = "Kartica";
  p.PaymentType = 2;
  p.TaxCertification = true;
  p.FixedPrice = 1000000;
  p.AdditionalOptions = platform::RawJSON(R"({"a":1})");
  p.TypeOfPayment = 4;
  // The terminal flag is set while the type is "moje_karte" and the card flag stays false. The
  // expected text repeats this contradiction: PaymentType is written as it stands, whereas
  // PaymentTypeOnBill derives both flags from the type when writing.
  p.PosIntegration = true;
  p.MyCardsConfig = MyCardsConfig{"u", "n", "p", 1, 2};
  p.IntegrationType = "moje_karte";
  p.IntegrationConfig = platform::RawJSON(R"({"url":"u","username":"n","password":"p","merchant_id":1,"device_id":2})");
  p.SortIndex = 3;
  p.Color = "#ff0000";
  p.FiscalizationData.CroatiaPaymentTypeLabel = "K";
  ExpectGoldenJSON(
      p, R"({"id":"5f3a9c1b2d4e6f708192a3b4","active":true,"name":"Kartica","payment_type":2,"tax_certification":true,)"
         R"("fixed_price":1000000,"fixed_price_enabled":false,"additional_options":{"a":1},"use_custom_numbering":false,)"
         R"("custom_numbering_key":"","type_of_payment":4,"own_consumption_different_price":false,"open_cash_drawer":false,)"
         R"("pos_integration":true,"my_cards_integration":false,)"
         R"("my_cards_config":{"url":"u","username":"n","password":"p","merchant_id":1,"device_id":2},)"
         R"("integration_type":"moje_karte",)"
         R"("integration_config":{"url":"u","username":"n","password":"p","merchant_id":1,"device_id":2},)"
         R"("sort_index":3,"color":"#ff0000","dont_include_in_turnover":false,)"
         R"("fiscalization_data":{"croatia_payment_type_label":"K"}})");
  // A null raw value reads back as the text "null", which writes null again.
  PaymentType zero;
  zero.AdditionalOptions = platform::RawJSON("null");
  zero.IntegrationConfig = platform::RawJSON("null");
  ExpectGoldenJSON(
      zero,
      R"({"id":"000000000000000000000000","active":false,"name":"","payment_type":0,"tax_certification":false,)"
      R"("fixed_price":0,"fixed_price_enabled":false,"additional_options":null,"use_custom_numbering":false,)"
      R"("custom_numbering_key":"","type_of_payment":0,"own_consumption_different_price":false,"open_cash_drawer":false,)"
      R"("pos_integration":false,"my_cards_integration":false,"my_cards_config":null,"integration_type":"",)"
      R"("integration_config":null,"sort_index":0,"color":"","dont_include_in_turnover":false,)" +
          kFiscal + "}");
}

// For the terminal and the card scheme either the type text or the older flag is enough; the
// wallet has no flag and is known by its type alone. The last row shows that the type text is
// compared with letter case, so "Kastrel_Cashless" is no kind at all.
TEST(PaymentType, IntegrationKindsFromTypeAndLegacyFlags) {
  struct Case {
    std::string type;
    bool posFlag, cardsFlag;
    bool pos, cards, cashless;
  } cases[] = {
      {"", false, false, false, false, false},      {"pos", false, false, true, false, false},
      {"", true, false, true, false, false},        {"moje_karte", false, false, false, true, false},
      {"", false, true, false, true, false},        {"kastrel_cashless", false, false, false, false, true},
      {"Kastrel_Cashless", false, false, false, false, false},
  };
  for (const auto& c : cases) {
    PaymentType p;
    p.IntegrationType = c.type;
    p.PosIntegration = c.posFlag;
    p.MyCardsIntegration = c.cardsFlag;
    EXPECT_EQ(p.IsPosIntegration(), c.pos) << c.type;
    EXPECT_EQ(p.IsMojeKarteIntegration(), c.cards) << c.type;
    EXPECT_EQ(p.IsCashlessIntegration(), c.cashless) << c.type;
  }
}

// Whether a payment's slip prints with the bill: the card scheme counts by its legacy flag only (a type
// text of "moje_karte" alone does not), the wallet by its type text; a payment type and the payment line
// made from it judge alike.
TEST(PaymentType, CardServicePaymentsAreTheFlaggedCardSchemeAndTheWallet) {
  // Compare the "moje_karte" row without the flag with the test above: there the same input counts
  // as a card-scheme integration, here it does not count as a card service. The two questions are
  // not interchangeable.
  const struct {
    std::string type;
    bool cardsFlag;
    bool want;
  } cases[] = {
      {"", false, false},          {"", true, true},           {"moje_karte", false, false},
      {"moje_karte", true, true},  {"kastrel_cashless", false, true}, {"Kastrel_Cashless", false, false},
      {"pos", false, false},
  };
  for (const auto& c : cases) {
    PaymentType type;
    type.IntegrationType = c.type;
    type.MyCardsIntegration = c.cardsFlag;
    PaymentTypeOnBill line;
    line.IntegrationType = c.type;
    line.MyCardsIntegration = c.cardsFlag;
    EXPECT_EQ(type.IsCardServiceIntegration(), c.want) << c.type << " " << c.cardsFlag;
    EXPECT_EQ(line.IsCardServiceIntegration(), c.want) << c.type << " " << c.cardsFlag;
  }
}

TEST(PaymentType, SettingsComeFromTheLegacyFieldFirstThenFromTheEncodedConfiguration) {
  PaymentType p;
  p.IntegrationType = "moje_karte";
  // Keys left out of the encoded settings do not make them unreadable; "device_id" and the login
  // are missing here and the other values are still returned.
  p.IntegrationConfig = platform::RawJSON(R"({"url":"from-config","merchant_id":5})");
  EXPECT_EQ(p.GetMyCardsConfig()->URL, "from-config");
  EXPECT_EQ(p.GetMyCardsConfig()->MerchantId, 5);
  // The older field wins as a whole once it is present, even though IntegrationConfig still holds
  // readable settings for the same type.
  p.MyCardsConfig = MyCardsConfig{"legacy", "", "", 0, 0};
  EXPECT_EQ(p.GetMyCardsConfig()->URL, "legacy");
  // The settings of one type are not offered as those of another: with type "moje_karte" the
  // wallet getter gives none, and the wallet record below gives no card-scheme settings.
  EXPECT_EQ(p.GetCashlessConfig(), std::nullopt);

  PaymentType wallet;
  wallet.IntegrationType = "kastrel_cashless";
  wallet.IntegrationConfig = platform::RawJSON(R"({"device_key":"k","value_type_code":"CASH"})");
  EXPECT_EQ(wallet.GetCashlessConfig(), (CashlessConfig{"k", "CASH"}));
  EXPECT_EQ(wallet.GetMyCardsConfig(), std::nullopt);

  // Created before the bad configuration is read, so that it sees the report. "[]" is valid JSON
  // but not an object; the getter answers with none, just as for a type mismatch, and only the
  // report tells the two apart.
  test_support::ReportCollector reports;
  wallet.IntegrationConfig = platform::RawJSON("[]");
  EXPECT_EQ(wallet.GetCashlessConfig(), std::nullopt);
  EXPECT_EQ(reports.Count(), 1u);
}

// The card scheme is chosen only when its flag and its settings are both there. The flag without
// settings, or settings without the flag, falls through to the terminal flag, so rows three and
// four both end as "pos".
TEST(PaymentType, PopulateIntegrationFromLegacyFields) {
  const MyCardsConfig cards{"u", "n", "p", 1, 2};
  struct Case {
    std::string type;
    bool cardsFlag;
    std::optional<MyCardsConfig> cardsConfig;
    bool posFlag;
    std::string wantType;
    std::string wantConfig;
  } cases[] = {
      {"kastrel_cashless", true, cards, true, "kastrel_cashless", "{}"},  // a set type is kept as it is
      {"", true, cards, true, "moje_karte", R"({"url":"u","username":"n","password":"p","merchant_id":1,"device_id":2})"},
      {"", true, std::nullopt, true, "pos", ""},  // no settings: the terminal flag decides
      {"", false, cards, true, "pos", ""},
      {"", false, std::nullopt, false, "", ""},
  };
  for (const auto& c : cases) {
    PaymentType p;
    p.IntegrationType = c.type;
    // A non-empty start value makes a change of the configuration visible. It survives only in the
    // first row, where a type is already set. With an empty type it is replaced by the encoded
    // card settings or emptied, even in the last row, where no type is found.
    p.IntegrationConfig = platform::RawJSON("{}");
    p.MyCardsIntegration = c.cardsFlag;
    p.MyCardsConfig = c.cardsConfig;
    p.PosIntegration = c.posFlag;
    p.PopulateIntegrationFromLegacyFields();
    EXPECT_EQ(p.IntegrationType, c.wantType) << c.type << c.cardsFlag << c.posFlag;
    EXPECT_EQ(p.IntegrationConfig.text, c.wantConfig) << c.type << c.cardsFlag << c.posFlag;
  }
}

// The steps run on one record and each relies on what the step before left behind. Moving or
// removing a step changes what the later checks on kept settings and flags mean.
TEST(PaymentType, ApplyIntegrationConfigSetsTypeSettingsAndFlagsOrKeepsThemOnFailure) {
  PaymentType p;
  ASSERT_TRUE(p.ApplyIntegrationConfig("moje_karte", MyCardsConfig{"u", "", "", 0, 0}, std::nullopt).has_value());
  EXPECT_EQ(p.IntegrationType, "moje_karte");
  EXPECT_EQ(p.IntegrationConfig.text, R"({"url":"u","username":"","password":"","merchant_id":0,"device_id":0})");
  EXPECT_TRUE(p.MyCardsIntegration);
  EXPECT_FALSE(p.PosIntegration);

  // "hobex" is a terminal provider, not an integration type. After the failure the record is
  // mixed: the new type stands beside the card-scheme settings and flag of the earlier call, so a
  // caller that gets an error must not use the record as if it were consistent.
  auto bad = p.ApplyIntegrationConfig("hobex", std::nullopt, std::nullopt);
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(bad.error().Is(CommonLib::PaymentIntegrations::ErrInvalidPaymentIntegrationProvider));
  EXPECT_EQ(p.IntegrationType, "hobex");  // the type stays set
  EXPECT_EQ(p.IntegrationConfig.text, R"({"url":"u","username":"","password":"","merchant_id":0,"device_id":0})");
  EXPECT_TRUE(p.MyCardsIntegration);

  // Card settings passed along with "pos" are ignored. The terminal type has no settings here, so
  // the earlier configuration is emptied and the two flags change places.
  ASSERT_TRUE(p.ApplyIntegrationConfig("pos", MyCardsConfig{}, std::nullopt).has_value());
  EXPECT_TRUE(p.IntegrationConfig.empty());
  EXPECT_TRUE(p.PosIntegration);
  EXPECT_FALSE(p.MyCardsIntegration);

  // The bytes are decoded and encoded again, not stored as received. "Device_Key" is matched
  // without regard to letter case and written as "device_key", the unknown key "x" is dropped, and
  // the missing "value_type_code" appears as an empty string.
  ASSERT_TRUE(p.ApplyIntegrationConfigFromGrpc("kastrel_cashless", R"({"Device_Key":"k","x":1})").has_value());
  EXPECT_EQ(p.IntegrationConfig.text, R"({"device_key":"k","value_type_code":""})");
  EXPECT_FALSE(p.PosIntegration);
  EXPECT_FALSE(p.MyCardsIntegration);

  // A number sent as text does not decode, so the call fails and the wallet's settings from the
  // step before stay in place.
  auto undecodable = p.ApplyIntegrationConfigFromGrpc("moje_karte", R"({"merchant_id":"1"})");
  ASSERT_FALSE(undecodable.has_value());
  EXPECT_EQ(p.IntegrationConfig.text, R"({"device_key":"k","value_type_code":""})");
  // Empty bytes succeed even for a type outside the list, which ApplyIntegrationConfig refused
  // above for "hobex". They also clear the stored configuration.
  ASSERT_TRUE(p.ApplyIntegrationConfigFromGrpc("anything", "").has_value());
  EXPECT_EQ(p.IntegrationType, "anything");
  EXPECT_TRUE(p.IntegrationConfig.empty());
}

// ---- PaymentIntegrationData ----

TEST(PaymentIntegrationData, ReadsEachTypeAndKeepsFreeValuesOfOtherTypes) {
  // wantIndex is the position in PaymentIntegrationData::Value: 0 nothing, 1 terminal, 2 card
  // scheme, 3 wallet, 4 free JSON. Reordering the variant breaks these numbers here and in the
  // merge and older-layout tables.
  struct Case {
    std::string json;
    std::string wantType;
    std::size_t wantIndex;  // alternative of Data
    std::string writtenBack;
  } cases[] = {
      {R"({"integration_type":"pos","data":null})", "pos", 0, R"({"integration_type":"pos","data":null})"},
      {R"({"integration_type":"pos"})", "pos", 0, R"({"integration_type":"pos","data":null})"},
      {R"({"INTEGRATION_TYPE":"moje_karte","Data":{"merchant_id":1,"ref_id":9}})", "moje_karte", 2,
       R"({"integration_type":"moje_karte","data":{"merchant_id":1,"device_id":0,"id":0,"result_code":0,"ref_id":9}})"},
      {R"({"integration_type":"kastrel_cashless","data":{"transaction_id":"t","value_type_code":"EUR","amount":2500000}})",
       "kastrel_cashless", 3,
       R"({"integration_type":"kastrel_cashless","data":{"transaction_id":"t","value_type_code":"EUR","amount":2500000}})"},
      {R"({"integration_type":"","data":{"a":1}})", "", 0, R"({"integration_type":"","data":null})"},
      {R"({"data":{"a":1}})", "", 0, R"({"integration_type":"","data":null})"},
      {R"({"integration_type":"voucher","data":{"a": [1, "x"], "b": true}})", "voucher", 4,
       R"({"integration_type":"voucher","data":{"a":[1,"x"],"b":true}})"},
      {R"({"integration_type":"voucher","data":"code-7"})", "voucher", 4,
       R"({"integration_type":"voucher","data":"code-7"})"},
      // Letter case matters: "POS" is a type outside the list, its data a free value.
      {R"({"integration_type":"POS","data":{"pos_id":"x"}})", "POS", 4,
       R"({"integration_type":"POS","data":{"pos_id":"x"}})"},
  };
  // Reading and writing back normalises a value. Keys are matched without letter case, numbers
  // missing from a listed record come back as 0, and spaces inside a free value are dropped. Data
  // under an empty or missing type is lost: {"data":{"a":1}} is written back with null data.
  for (const auto& c : cases) {
    auto got = platform::json::Decode<PaymentIntegrationData>(c.json);
    ASSERT_TRUE(got.has_value()) << c.json << ": " << got.error().Message();
    EXPECT_EQ(got->IntegrationType, c.wantType) << c.json;
    EXPECT_EQ(got->Data.index(), c.wantIndex) << c.json;
    EXPECT_EQ(platform::json::Encode(*got).value(), c.writtenBack) << c.json;
  }
  auto pos = platform::json::Decode<PaymentIntegrationData>(R"({"integration_type":"pos","data":)" + kPosDataJSON + "}");
  ASSERT_TRUE(pos.has_value()) << pos.error().Message();
  // Stops the test before the pointer is followed, since the accessor answers nullptr when type
  // and data do not both match. The card-scheme accessor on the same union shows that answer.
  ASSERT_NE(pos->GetPosData(), nullptr);
  EXPECT_EQ(*pos->GetPosData(), samplePosData());
  EXPECT_EQ(pos->GetMojeKarteTransactionData(), nullptr);
  EXPECT_EQ(GetPosData(std::optional<PaymentIntegrationData>()), nullptr);
  EXPECT_EQ(GetIntegrationType(std::optional<PaymentIntegrationData>()), "");
}

TEST(PaymentIntegrationData, AMemberThatDoesNotDecodeFailsTheEnclosingRecordAndIsReported) {
  // The failure passes through two reads, first the union and then the payment around it, yet
  // exactly one report is expected. The message names the JSON kind and the wanted type but does
  // not repeat the value "text".
  test_support::ReportCollector reports;
  auto payment = platform::json::Decode<ProcessPayments>(
      R"({"bill_uuid":"b","integration_data":{"integration_type":"moje_karte","data":"text"}})");
  ASSERT_FALSE(payment.has_value());
  EXPECT_EQ(payment.error().Message(), "json: cannot unmarshal string into value of type MojeKarteTransactionData");
  EXPECT_EQ(reports.Count(), 1u);

  // These fail for the shape of the union itself: an array, a bare string, and a type that is a
  // number rather than text. The report count is checked before this loop and says nothing about
  // these inputs.
  for (const char* notAnObject : {R"([1])", R"("pos")", R"({"integration_type":5})"}) {
    EXPECT_FALSE(platform::json::Decode<PaymentIntegrationData>(notAnObject).has_value()) << notAnObject;
  }
}

TEST(MergeLegacyPaymentIntegrationData, PrefersTheTypedUnionThenWalletThenCardSchemeThenTerminal) {
  const PaymentIntegrationData typed{"pos", samplePosData()};
  // Carries real card data under an empty type. The last row of the table shows that this data
  // cannot stand in for the type: nothing is inferred from it and the result is none.
  const PaymentIntegrationData untyped{"", MojeKarteTransactionData{1, 2, 3, 4, 5}};
  const KastrelCashlessTransactionData wallet{"t", "EUR", 1};
  const MojeKarteTransactionData cards{1, 2, 3, 4, 5};
  const PosPaymentData pos = samplePosData();
  // The three flags say which older records are passed in. In the first row the type argument says
  // "moje_karte" and all three records are given, yet the typed "pos" union is returned. In the
  // "voucher" row only a type is given, which yields a union with index 0, a type without data.
  // wantIndex is not looked at when wantType is absent.
  struct Case {
    std::string type;
    std::optional<PaymentIntegrationData> data;
    bool pos, cards, wallet;
    std::optional<std::string> wantType;
    std::size_t wantIndex;
  } cases[] = {
      {"moje_karte", typed, true, true, true, "pos", 1},
      {"", std::nullopt, true, true, true, "kastrel_cashless", 3},
      {"", untyped, true, true, false, "moje_karte", 2},
      {"pos", std::nullopt, true, false, false, "pos", 1},
      {"voucher", std::nullopt, false, false, false, "voucher", 0},
      {"", untyped, false, false, false, std::nullopt, 0},  // an untyped union is dropped with its data
  };
  for (const auto& c : cases) {
    auto got = MergeLegacyPaymentIntegrationData(c.type, c.data, c.pos ? std::optional(pos) : std::nullopt,
                                                 c.cards ? std::optional(cards) : std::nullopt,
                                                 c.wallet ? std::optional(wallet) : std::nullopt);
    ASSERT_EQ(got.has_value(), c.wantType.has_value()) << c.type;
    if (got) {
      EXPECT_EQ(got->IntegrationType, *c.wantType);
      EXPECT_EQ(got->Data.index(), c.wantIndex) << *c.wantType;
    }
  }
}

// ---- ProcessPayments ----

ProcessPayments samplePayment() {
  // Leaves IntegrationData absent, so that tests can add their own union and can compare the
  // remaining fields with this record.
  ProcessPayments p;
  p.BillUuid = "bill-1";
  p.PaymentTypeId = Id("5f3a9c1b2d4e6f708192a3b4");
  p.CashRegisterId = Id("6f3a9c1b2d4e6f708192a3b5");
  p.Amount = 2500000;
  // Entered with "room_name" first, while kPaymentKeys expects "account_id" first: the map's
  // entries appear in key order, not in the order given here.
  p.CustomData = {{"room_name", "12"}, {"account_id", "A7"}};
  p.PaymentUuid = "pay-1";
  p.AlreadyProcessed = true;
  p.Timestamp = At("2024-03-01T09:05:00.5+01:00");
  return p;
}

// The text of samplePayment without its braces, so that tests can append further keys before
// closing the object. The timestamp keeps both its half second and its +01:00 offset.
const std::string kPaymentKeys =
    R"("bill_uuid":"bill-1","payment_type_id":"5f3a9c1b2d4e6f708192a3b4","cash_register_id":"6f3a9c1b2d4e6f708192a3b5",)"
    R"("amount":2500000,"custom_data":{"account_id":"A7","room_name":"12"},"hidden":false,"payment_uuid":"pay-1",)"
    R"("already_processed":true,"timestamp":"2024-03-01T09:05:00.5+01:00")";

TEST(ProcessPayments, WrittenByItsOwnWriterAndByThePlainFieldList) {
  // The two writers differ only while the union is absent: the record's own form ends after
  // "timestamp", the plain form adds a null. Once a union is set below, both give the same text.
  ProcessPayments p = samplePayment();
  ExpectGoldenJSON(p, "{" + kPaymentKeys + "}");
  EXPECT_EQ(EncodePlain(p).value(), "{" + kPaymentKeys + R"(,"integration_data":null})");

  p.IntegrationData = PaymentIntegrationData{"kastrel_cashless", KastrelCashlessTransactionData{"t-1", "EUR", 2500000}};
  const std::string withData =
      "{" + kPaymentKeys +
      R"(,"integration_data":{"integration_type":"kastrel_cashless","data":{"transaction_id":"t-1","value_type_code":"EUR","amount":2500000}}})";
  ExpectGoldenJSON(p, withData);
  EXPECT_EQ(EncodePlain(p).value(), withData);
  // Both forms read alike.
  EXPECT_EQ(platform::json::Decode<ProcessPayments>("{" + kPaymentKeys + R"(,"integration_data":null})").value(),
            samplePayment());
}

TEST(ProcessPayments, OlderLayoutsReadIntoTheUnion) {
  const std::string cards = R"("moje_karte_transaction_data":{"merchant_id":1,"device_id":2,"id":3,"result_code":0,"ref_id":4})";
  const std::string wallet = R"("kastrel_cashless_transaction_data":{"transaction_id":"t","value_type_code":"V","amount":5})";
  const std::string pos = R"("pos_data":)" + kPosDataJSON;
  // The order of the keys in the text does not decide which data wins: terminal, wallet and card
  // data in that order still give the wallet. A typed union wins even with null data, so in the
  // row with "pos" and wallet data the wallet data is discarded. An older key holding null counts
  // as absent.
  struct Case {
    std::string extraKeys;
    std::optional<std::string> wantType;
    std::size_t wantIndex;
  } cases[] = {
      {"", std::nullopt, 0},
      {R"("integration_data":null)", std::nullopt, 0},
      {R"("integration_type":"pos")", "pos", 0},
      {pos, "pos", 1},
      {cards + "," + pos, "moje_karte", 2},
      {pos + "," + wallet + "," + cards, "kastrel_cashless", 3},
      {R"("integration_data":{"integration_type":"","data":{"a":1}})", std::nullopt, 0},
      {R"("integration_data":{"integration_type":"","data":{"a":1}},"integration_type":"moje_karte")", "moje_karte", 0},
      {R"("integration_data":{"integration_type":"pos","data":null},)" + wallet, "pos", 0},
      {R"("integration_type":"moje_karte","pos_data":null)", "moje_karte", 0},
  };
  for (const auto& c : cases) {
    const std::string json = "{" + kPaymentKeys + (c.extraKeys.empty() ? "" : "," + c.extraKeys) + "}";
    auto got = platform::json::Decode<ProcessPayments>(json);
    ASSERT_TRUE(got.has_value()) << c.extraKeys << ": " << got.error().Message();
    ASSERT_EQ(got->IntegrationData.has_value(), c.wantType.has_value()) << c.extraKeys;
    if (c.wantType) {
      EXPECT_EQ(got->GetIntegrationType(), *c.wantType) << c.extraKeys;
      EXPECT_EQ(got->IntegrationData->Data.index(), c.wantIndex) << c.extraKeys;
    }
    // The fields of the table are read as they stand, and the older keys are never written.
    ProcessPayments plain = *got;
    // The union is taken off so that the other fields can be compared with samplePayment in one
    // step; the older keys must not have disturbed them.
    plain.IntegrationData.reset();
    EXPECT_EQ(plain, samplePayment()) << c.extraKeys;
    const std::string written = platform::json::Encode(*got).value();
    for (const char* old : {"pos_data", "moje_karte_transaction_data", "kastrel_cashless_transaction_data"}) {
      EXPECT_EQ(written.find(old), std::string::npos) << written;
    }
    // The leading comma is what singles out a top-level key. Inside the union "integration_type"
    // comes first and follows a brace, so it does not match and the check can run on payments that
    // have a union.
    EXPECT_EQ(written.find(R"(,"integration_type")"), std::string::npos) << written;
  }
  auto read = platform::json::Decode<ProcessPayments>("{" + pos + "}");
  ASSERT_NE(read->GetPosData(), nullptr);
  EXPECT_EQ(*read->GetPosData(), samplePosData());
}

TEST(ProcessPayments, PopulateDropsAnUntypedUnion) {
  ProcessPayments p;
  p.IntegrationData = PaymentIntegrationData{"", MojeKarteTransactionData{}};
  p.PopulateIntegrationFromLegacyFields();
  EXPECT_FALSE(p.IntegrationData.has_value());
  // A type without data is enough to keep the union; only an empty type makes it go.
  p.IntegrationData = PaymentIntegrationData{"pos", std::monostate()};
  p.PopulateIntegrationFromLegacyFields();
  EXPECT_TRUE(p.IntegrationData.has_value());
}

TEST(ProcessPaymentsFrontend, PaymentKeysThenThePaymentType) {
  ProcessPaymentsFrontend f;
  f.ProcessPayments = samplePayment();
  f.PaymentType.Name = "Gotovina";
  f.PaymentType.AdditionalOptions = platform::RawJSON("null");
  f.PaymentType.IntegrationConfig = platform::RawJSON("null");
  // Taken from the encoder, because the PaymentType test already pins this text. Here only its
  // place counts: after the payment's own keys, and after "integration_data" when a union is
  // present, as the next check shows.
  const std::string paymentType = platform::json::Encode(f.PaymentType).value();
  ExpectGoldenJSON(f, "{" + kPaymentKeys + R"(,"payment_type":)" + paymentType + "}");

  f.ProcessPayments.IntegrationData = PaymentIntegrationData{"pos", std::monostate()};
  ExpectGoldenJSON(f, "{" + kPaymentKeys + R"(,"integration_data":{"integration_type":"pos","data":null},"payment_type":)" +
                          paymentType + "}");

  // The older "pos_data" key stands beside "payment_type" at the top level and still ends up in
  // the union of the inner payment, so the front-end record needs the same merging as
  // ProcessPayments.
  auto legacy = platform::json::Decode<ProcessPaymentsFrontend>(
      "{" + kPaymentKeys + R"(,"pos_data":)" + kPosDataJSON + R"(,"payment_type":{"name":"Kartica"}})");
  ASSERT_TRUE(legacy.has_value()) << legacy.error().Message();
  EXPECT_EQ(legacy->PaymentType.Name, "Kartica");
  EXPECT_EQ(legacy->GetIntegrationType(), "pos");
  ASSERT_NE(legacy->GetPosData(), nullptr);
  EXPECT_EQ(legacy->GetPosData()->PosProviderInfo.Provider, "Besteron");
}

// ---- PaymentTypeOnBill ----

PaymentTypeOnBill sampleBillPayment() {
  // PosIntegration stays false although the type is "pos". A true flag in the written text can
  // therefore only come from the type.
  PaymentTypeOnBill p;
  p.PaymentTypeID = Id("5f3a9c1b2d4e6f708192a3b4");
  p.Name = "Kartica";
  p.TotalPrice = 1500000;
  p.PaymentType = 0;
  p.CustomData = platform::Map<std::string>::Empty();
  p.TipAmount = 200000;
  p.IntegrationType = "pos";
  p.PaymentUuid = "pay-1";
  return p;
}

TEST(PaymentTypeOnBill, WriterDerivesTheLegacyFlagsAndAppendsTheTerminalData) {
  PaymentTypeOnBill p = sampleBillPayment();
  // Builds the text up to "my_card_integration" and stops there, because the next key,
  // "my_cards_config", appears only when settings are present. The flags are passed as the text
  // expected in the output.
  const auto head =
      [](const char* posFlag, const char* cardsFlag) {
        return std::string(R"({"payment_type_id":"5f3a9c1b2d4e6f708192a3b4","name":"Kartica","total_price":1500000,)"
                           R"("use_custom_numbering":false,"custom_numbering_key":"","tax_certification":false,)"
                           R"("payment_type":0,"type_of_payment":0,"own_consumption_different_price":false,)"
                           R"("custom_data":{},"open_cash_drawer":false,"pos_integration":)") +
               posFlag + R"(,"tip_amount":200000,"hidden":false,"my_card_integration":)" + cardsFlag;
      };
  // "pos" without union: no "my_cards_config", no "integration_data", "pos_data" null.
  EXPECT_EQ(platform::json::Encode(p).value(),
            head("true", "false") + R"(,"integration_type":"pos","payment_uuid":"pay-1","dont_include_in_turnover":false,)" +
                kFiscal + R"(,"pos_data":null})");

  // With a union the terminal data is written twice, inside "integration_data" and again as
  // "pos_data". Reading the text back leaves a single copy, since the typed union wins over the
  // older key.
  p.IntegrationData = PaymentIntegrationData{"pos", samplePosData()};
  const std::string written = head("true", "false") +
                              R"(,"integration_type":"pos","payment_uuid":"pay-1","dont_include_in_turnover":false,)" +
                              kFiscal + R"(,"integration_data":{"integration_type":"pos","data":)" + kPosDataJSON +
                              R"(},"pos_data":)" + kPosDataJSON + "}";
  EXPECT_EQ(platform::json::Encode(p).value(), written);
  auto back = platform::json::Decode<PaymentTypeOnBill>(written);
  ASSERT_TRUE(back.has_value()) << back.error().Message();
  PaymentTypeOnBill want = p;
  // The writer derives the flag but does not store it in the record; the reader then takes it from
  // the text. This is the one field in which the record read back differs from the one written.
  want.PosIntegration = true;  // as written
  EXPECT_EQ(*back, want);

  // The counterpart for the card scheme: the card flag is written true though the record holds
  // false, and "pos_data" is still appended, as null.
  PaymentTypeOnBill cards = sampleBillPayment();
  cards.IntegrationType = "moje_karte";
  cards.MyCardsConfig = MyCardsConfig{"u", "n", "p", 1, 2};
  EXPECT_EQ(platform::json::Encode(cards).value(),
            head("false", "true") +
                R"(,"my_cards_config":{"url":"u","username":"n","password":"p","merchant_id":1,"device_id":2},)"
                R"("integration_type":"moje_karte","payment_uuid":"pay-1","dont_include_in_turnover":false,)" +
                kFiscal + R"(,"pos_data":null})");
}

// The reader fills the union but leaves the record's own type as read, so the two can differ:
// "pos" with card data gives the type "pos" beside a "moje_karte" union. An older flag alone is
// read as a flag and makes neither a type nor a union.
TEST(PaymentTypeOnBill, OlderLayoutsKeepTheReadTypeAndMergeTheData) {
  struct Case {
    std::string json;
    std::string wantType;
    std::optional<std::string> wantUnionType;
  } cases[] = {
      {R"({"integration_type":"pos","pos_data":)" + kPosDataJSON + "}", "pos", "pos"},
      {R"({"pos_data":)" + kPosDataJSON + "}", "", "pos"},
      {R"({"integration_type":"moje_karte"})", "moje_karte", "moje_karte"},
      {R"({"integration_type":"pos","moje_karte_transaction_data":{"id":1}})", "pos", "moje_karte"},
      {R"({"integration_type":"","integration_data":{"integration_type":"","data":{}}})", "", std::nullopt},
      {R"({"my_card_integration":true})", "", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = platform::json::Decode<PaymentTypeOnBill>(c.json);
    ASSERT_TRUE(got.has_value()) << c.json << ": " << got.error().Message();
    EXPECT_EQ(got->IntegrationType, c.wantType) << c.json;
    ASSERT_EQ(got->IntegrationData.has_value(), c.wantUnionType.has_value()) << c.json;
    if (c.wantUnionType) {
      EXPECT_EQ(got->IntegrationData->IntegrationType, *c.wantUnionType) << c.json;
    }
  }
  EXPECT_TRUE(platform::json::Decode<PaymentTypeOnBill>(R"({"my_card_integration":true})")->MyCardsIntegration);
}

// The record's type and the union's type fill each other when one is empty. The flags are asked
// only when both are empty, the card flag first, and then only the type is set: in the fifth row
// the untyped union is dropped and none replaces it. Unlike in PaymentType, the card flag counts
// here without settings.
TEST(PaymentTypeOnBill, PopulateIntegrationFromLegacyFields) {
  struct Case {
    std::string type;
    std::optional<std::string> unionType;
    bool cardsFlag, posFlag;
    std::string wantType;
    std::optional<std::string> wantUnionType;
  } cases[] = {
      {"pos", "moje_karte", false, false, "pos", "moje_karte"},  // both set: nothing changes
      {"pos", std::nullopt, false, false, "pos", "pos"},
      {"pos", "", false, false, "pos", "pos"},
      {"", "kastrel_cashless", false, false, "kastrel_cashless", "kastrel_cashless"},
      {"", "", true, true, "moje_karte", std::nullopt},
      {"", std::nullopt, false, true, "pos", std::nullopt},
      {"", std::nullopt, false, false, "", std::nullopt},
  };
  for (const auto& c : cases) {
    PaymentTypeOnBill p;
    p.IntegrationType = c.type;
    // An absent unionType means no union at all, while an empty one means a union with an empty
    // type; the table treats them as separate inputs.
    if (c.unionType) p.IntegrationData = PaymentIntegrationData{*c.unionType, std::monostate()};
    p.MyCardsIntegration = c.cardsFlag;
    p.PosIntegration = c.posFlag;
    p.PopulateIntegrationFromLegacyFields();
    EXPECT_EQ(p.IntegrationType, c.wantType) << c.type << "/" << c.unionType.value_or("none");
    ASSERT_EQ(p.IntegrationData.has_value(), c.wantUnionType.has_value()) << c.type;
    if (c.wantUnionType) {
      EXPECT_EQ(p.IntegrationData->IntegrationType, *c.wantUnionType);
    }
  }
}

TEST(PaymentTypeOnBill, SyncLegacyIntegrationFieldsNeverClears) {
  PaymentTypeOnBill p;
  p.IntegrationType = "moje_karte";
  p.PosIntegration = true;
  p.SyncLegacyIntegrationFields();
  EXPECT_TRUE(p.PosIntegration);
  EXPECT_TRUE(p.MyCardsIntegration);
  p.IntegrationType = "pos";
  // Both flags are reset by hand, because the call above set them and the method would not take
  // them back when the type changes.
  p.MyCardsIntegration = false;
  p.PosIntegration = false;
  p.SyncLegacyIntegrationFields();
  EXPECT_TRUE(p.PosIntegration);
  EXPECT_FALSE(p.MyCardsIntegration);
}

// ---- card-terminal configuration ----

TEST(PosIntegrationConfiguration, GettersReadTextNumbersAndFlagsOfTheDataObject) {
  // Key names must match in letter case here, so "TID" gives nothing, although record decoding
  // accepts other cases. Values that are not text are turned into text: 1.50 becomes "1.5", and an
  // array comes back as compact JSON, "[1,2]". Null, a missing key, data that is not an object and
  // broken JSON all give an empty string without an error.
  struct Case {
    std::string data;
    std::string tid, ip, password;
  } cases[] = {
      {R"({"ip_address":"10.0.0.5","tid":"T-1","password":"pw"})", "T-1", "10.0.0.5", "pw"},
      {R"({"tid":12345,"ip_address":null,"password":true})", "12345", "", "true"},
      {R"({"tid":1.50,"ip_address":[1, 2]})", "1.5", "[1,2]", ""},
      {R"({"TID":"upper"})", "", "", ""},
      {R"(["tid"])", "", "", ""},
      {R"("tid")", "", "", ""},
      {R"({"tid":"x")", "", "", ""},  // not a whole JSON object
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    PosIntegrationConfiguration config{true, "Besteron", platform::RawJSON(c.data)};
    EXPECT_EQ(config.GetTid(), c.tid) << c.data;
    EXPECT_EQ(config.GetIpAddress(), c.ip) << c.data;
    EXPECT_EQ(config.GetPassword(), c.password) << c.data;
  }
  ExpectGoldenJSON(PosIntegrationConfiguration{true, "Besteron", platform::RawJSON(R"({"ip_address":"a","tid":"b"})")},
                   R"({"pos_integration":true,"provider":"Besteron","data":{"ip_address":"a","tid":"b"}})");
  ExpectGoldenJSON(PosIntegrationConfiguration{false, "", platform::RawJSON("null")},
                   R"({"pos_integration":false,"provider":"","data":null})");
  // Only encoding is checked for the default record. Its Data is empty text, which is written as
  // null, whereas the record above holds the text "null" from the start.
  EXPECT_EQ(platform::json::Encode(PosIntegrationConfiguration{}).value(),
            R"({"pos_integration":false,"provider":"","data":null})");
}

TEST(PosIntegrationConfiguration, FromProtoTakesEachProviderCase) {
  using Message = TarnoEndpointAPI_gRPC::PosIntegrationConfiguration;
  EXPECT_EQ(FromProto(nullptr), std::nullopt);

  // The flag and the provider are set but no data case is chosen, and that alone makes the result
  // none. The first row below chooses the empty "none" case and does get a configuration, with
  // empty data.
  Message noCase;
  noCase.set_pos_integration(true);
  noCase.set_provider("Besteron");
  EXPECT_EQ(FromProto(&noCase), std::nullopt);

  // The fill functions choose the case by touching its mutable accessor, which is enough in
  // protobuf even when no field is set.
  struct Case {
    std::function<void(Message&)> fill;
    std::optional<std::string> data;  // nullopt: no data
  };
  std::vector<Case> cases = {
      {[](Message& m) { m.mutable_none(); }, std::nullopt},
      {[](Message& m) {
         m.mutable_besteron()->set_ip_address("10.0.0.5");
         m.mutable_besteron()->set_tid("T-1");
       },
       R"({"ip_address":"10.0.0.5","tid":"T-1"})"},
      {[](Message& m) {
         // Set in another order than expected in the text: the keys follow the field table of the
         // provider's record, not the order of the calls.
         m.mutable_hobex()->set_tid("H-1");
         m.mutable_hobex()->set_ip_address("10.0.0.6");
         m.mutable_hobex()->set_password("pw");
       },
       R"({"ip_address":"10.0.0.6","tid":"H-1","password":"pw"})"},
      {[](Message& m) { m.mutable_my_pos()->set_ip_address("10.0.0.7"); }, R"({"ip_address":"10.0.0.7"})"},
      {[](Message& m) { m.mutable_worldline()->set_unused_ip_address("ignored"); }, "{}"},
      {[](Message& m) {
         // The id is parsed and written again, so its hex digits come out in lower case. The
         // second field of this case has no place in the stored record and is dropped, as is the
         // address of the worldline case, which leaves "{}".
         m.mutable_tandrix()->set_terminal_id("5F3A9C1B2D4E6F708192A3B4");
         m.mutable_tandrix()->set_pay_connect_id("ignored");
       },
       R"({"terminal_id":"5f3a9c1b2d4e6f708192a3b4"})"},
      {[](Message& m) { m.mutable_tandrix()->set_terminal_id("not-an-id"); },
       R"({"terminal_id":"000000000000000000000000"})"},
  };
  for (const auto& c : cases) {
    Message m;
    m.set_pos_integration(true);
    m.set_provider("P");
    c.fill(m);
    auto got = FromProto(&m);
    ASSERT_TRUE(got.has_value()) << m.ShortDebugString();
    EXPECT_TRUE(got->PosIntegration);
    EXPECT_EQ(got->Provider, "P");
    EXPECT_EQ(got->Data.text, c.data.value_or("")) << m.ShortDebugString();
  }
}

// ---- small records ----

TEST(PaymentSmallRecords, GoldenJSON) {
  // PosIntegration names a record here, while in other records of this namespace the same name is
  // a flag.
  ExpectGoldenJSON(PosIntegration{"bill-1", Id("5f3a9c1b2d4e6f708192a3b4")},
                   R"({"bill_uuid":"bill-1","payment_type_id":"5f3a9c1b2d4e6f708192a3b4"})");
  // The three empty texts at the end leave their keys out altogether; the next check fills them
  // and all three appear. Amounts and numbers are written in both cases, and a negative amount is
  // kept as it is.
  ExpectGoldenJSON(CardPaymentRequest{"u", 12500000, 7, At("2024-03-01T09:05:00Z"), "", "", ""},
                   R"({"uuid":"u","amount":12500000,"bill_number":7,"timestamp":"2024-03-01T09:05:00Z"})");
  ExpectGoldenJSON(CardPaymentRequest{"u", -1, 7, At("2024-03-01T09:05:00Z"), "tx", "orig", "Refund"},
                   R"({"uuid":"u","amount":-1,"bill_number":7,"timestamp":"2024-03-01T09:05:00Z",)"
                   R"("transaction_id":"tx","original_uuid":"orig","payment_type":"Refund"})");
  ExpectGoldenJSON(PaymentInProgress{-1, "000000000000000000000000"},
                   R"({"status":-1,"type":"000000000000000000000000"})");
  ExpectGoldenJSON(PaymentTypeDetails{"Gotovina", 1, 2, 3, 4, -1},
                   R"({"name":"Gotovina","issued":1,"returned":2,"total_issued":3,"total_returned":4,"difference":-1})");
  PaymentTypeObject o;
  o.PaymentType = "Kartica";
  o.TotalPrice = 12200000;
  // The rate is held twice, as text and as a number in hundredths of a percent: "22.00%" goes with
  // 2200. A missing consumption tax is likewise marked in both fields, by "/" and -1, which keeps
  // it apart from a rate of 0.
  o.TaxRate = "22.00%";
  o.TaxRateProcent = 2200;
  o.ConsumptionRate = "/";
  o.ConsumptionRatePercentage = -1;
  ExpectGoldenJSON(o, R"({"payment_type_id":"000000000000000000000000","vat_group_id":"000000000000000000000000",)"
                      R"("consumption_group_id":"000000000000000000000000","payment_type":"Kartica","total_price":12200000,)"
                      R"("net":0,"tax_rate":"22.00%","tax_rate_procent":2200,"consumption_rate":"/",)"
                      R"("consumption_rate_percentage":-1,"tax":0,"consumption":0})");
  // These numbers are shared with the cloud's commands, so renumbering the constants would make a
  // received action mean another one, for example a delete taken for an add.
  EXPECT_EQ(ProcessPaymentDelete, 0);
  EXPECT_EQ(ProcessPaymentAdd, 1);
  EXPECT_EQ(ProcessPaymentUpdate, 2);
}

}  // namespace
}  // namespace DataStructures
