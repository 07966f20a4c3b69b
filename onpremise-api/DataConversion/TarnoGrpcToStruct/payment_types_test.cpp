// Payment types, bill payments, card-terminal data and process payments from the cloud: the
// integration resolution as tables of inputs and outcomes, the card-terminal slip rules, and failures
// with their reports.
#include <gtest/gtest.h>

#include "onpremise-api/DataConversion/TarnoGrpcToStruct/payment_types.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/process_payments.h"
#include "onpremise-api/DataConversion/fixtures_for_testing.h"
#include "testing/support/reports.h"

namespace TarnoGrpcToStruct::payment_types_test {
namespace {

using test_support::ReportCollector;
using DataConversion::testing::Hex;
using DataConversion::testing::Id;
using DataConversion::testing::RequestContext;
namespace msg = TarnoEndpointAPI_gRPC;
namespace pi = CommonLib::PaymentIntegrations;

// Compared as a whole message, so a change to the wording of the id error breaks the tests that
// use it.
constexpr std::string_view kInvalidId = "the provided hex string is not a valid ObjectID";

// Names the one-of member a row fills, shared by the tables for payment types, bill payments and
// process payments. The payment type table has no branch for Pos, since a terminal carries no
// settings there.
enum class OneOf { None, MojeKarte, Cashless, Pos };

// The current and the legacy settings differ in every field, so the result shows which source was
// used, and a mixture of both would be noticed. Merchant and device ids differ as well, which
// exposes a swap of the two.
const DataStructures::MyCardsConfig kCurrentCards{"https://current", "user-c", "pass-c", 11, 12};
const DataStructures::MyCardsConfig kLegacyCards{"https://legacy", "user-l", "pass-l", 21, 22};
const DataStructures::CashlessConfig kWallet{"device-key", "EUR"};

// The reverse of ConvertMyCardsConfig, so that the input message and the expected record come from
// the same constant.
void setCards(msg::MojeKarteConfig* m, const DataStructures::MyCardsConfig& c) {
  m->set_url(c.URL);
  m->set_username(c.Username);
  m->set_password(c.Password);
  m->set_merchant_id(c.MerchantId);
  m->set_device_id(c.DeviceId);
}

// The expected text comes from the library's own marshaller, so the card-scheme rows check which
// settings were chosen and not how they are spelled. The wallet row uses a literal and does pin
// its key names.
std::string cardsJSON(const DataStructures::MyCardsConfig& c) { return pi::MarshalIntegrationConfigFromMyCards(c).text; }

// Only the integration inputs vary between rows. Id and options are valid in all of them, so each
// conversion gets as far as resolving the integration.
TEST(PaymentTypeIn, IntegrationResolution) {
  struct Case {
    std::string name;
    // Sent as the enum's number: 0 is none, 1 the terminal, 2 the card scheme, 3 the wallet. 7 has
    // no enumerator and must behave like 0.
    int integrationType;
    OneOf settings;
    // The two old flags, and whether the old settings are present. They are independent: a row can
    // send settings without the flag, or the flag without settings.
    bool legacyPos, legacyCards, legacyConfig;
    // An empty wantConfig beside a filled wantType means that the integration is known but has no
    // settings.
    std::string wantType, wantConfig;
    // The flags after the resolution, which can differ from those sent. Type 2 with the terminal
    // flag set expects that flag cleared, while type 0 with both flags and no settings resolves to
    // pos and keeps both.
    bool wantPos, wantCards;
  } cases[] = {
      {"none, no legacy", 0, OneOf::None, false, false, false, "", "", false, false},
      {"none, legacy terminal", 0, OneOf::None, true, false, false, "pos", "", true, false},
      {"none, legacy card scheme with settings", 0, OneOf::None, false, true, true, "moje_karte",
       cardsJSON(kLegacyCards), false, true},
      {"none, legacy card scheme without settings falls to the terminal", 0, OneOf::None, true, true, false, "pos",
       "", true, true},
      {"unknown number counts as none", 7, OneOf::None, true, false, false, "pos", "", true, false},
      {"unknown number ignores a settings case", 7, OneOf::MojeKarte, false, false, false, "", "", false, false},
      {"card scheme from the one-of over the legacy settings", 2, OneOf::MojeKarte, true, false, true, "moje_karte",
       cardsJSON(kCurrentCards), false, true},
      {"card scheme from the legacy settings", 2, OneOf::None, true, false, true, "moje_karte",
       cardsJSON(kLegacyCards), false, true},
      {"card scheme without any settings", 2, OneOf::None, false, false, false, "moje_karte", "", false, true},
      {"card scheme ignores a wallet case", 2, OneOf::Cashless, false, false, false, "moje_karte", "", false, true},
      {"wallet with settings", 3, OneOf::Cashless, true, true, true, "kastrel_cashless",
       R"({"device_key":"device-key","value_type_code":"EUR"})", false, false},
      {"wallet without settings", 3, OneOf::None, true, true, true, "kastrel_cashless", "", false, false},
      {"wallet ignores a card-scheme case", 3, OneOf::MojeKarte, false, false, false, "kastrel_cashless", "", false,
       false},
      {"terminal clears the card-scheme flag", 1, OneOf::MojeKarte, false, true, true, "pos", "", true, false},
  };
  for (const auto& c : cases) {
    msg::PaymentType m;
    m.set_id(Hex(1));
    m.set_additional_options("{}");
    // The cast lets a row carry a number that has no enumerator.
    m.set_integration_type(static_cast<msg::PaymentIntegrationType>(c.integrationType));
    m.set_unused_pos_integration(c.legacyPos);
    m.set_unused_my_cards_integration(c.legacyCards);
    // Calling the mutable accessor creates the submessage, so it may run only for rows that want
    // legacy settings to be present.
    if (c.legacyConfig) setCards(m.mutable_unused_my_cards_config(), kLegacyCards);
    // Touching a mutable accessor of the one-of also selects its case. Rows with None must
    // therefore reach neither of these branches.
    if (c.settings == OneOf::MojeKarte) setCards(m.mutable_moje_karte_config(), kCurrentCards);
    if (c.settings == OneOf::Cashless) {
      m.mutable_kastrel_cashless_config()->set_device_key(kWallet.DeviceKey);
      m.mutable_kastrel_cashless_config()->set_value_type_code(kWallet.ValueTypeCode);
    }
    auto got = ConvertPaymentType(RequestContext(), m);
    // ASSERT leaves the whole test, so later rows do not run after a failed conversion. It has to
    // come first because got is dereferenced below.
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->IntegrationType, c.wantType) << c.name;
    EXPECT_EQ(got->IntegrationConfig.text, c.wantConfig) << c.name;
    EXPECT_EQ(got->PosIntegration, c.wantPos) << c.name;
    EXPECT_EQ(got->MyCardsIntegration, c.wantCards) << c.name;
    // Compared as an optional so that absent settings and empty ones stay distinct. This holds for
    // the terminal and wallet rows too, where the settings play no part in the result.
    EXPECT_EQ(got->MyCardsConfig, c.legacyConfig ? std::optional(kLegacyCards) : std::nullopt)
        << c.name << ": the legacy settings are kept as received";
  }
}

// One fully filled message is converted first; the same message is then spoiled in its id or its
// options to show each failure.
TEST(PaymentTypeIn, CarriesEveryFieldAndFailsOnIdOrOptions) {
  msg::PaymentType m;
  m.set_id(Hex(1));
  m.set_active(true);
  m.set_name("Card");
  // The space after the colon matters: it would be lost if the options were encoded again from the
  // decoded object, so the check below shows that the received text is kept.
  m.set_additional_options(R"({"tip": true})");
  m.set_payment_type(2);
  m.set_tax_certification(true);
  m.set_fixed_price(1500000);
  m.set_fixed_price_enabled(true);
  m.set_use_custom_numbering(true);
  m.set_custom_numbering_key("K");
  m.set_type_of_payment(4);
  m.set_own_consumption_different_price(true);
  m.set_open_cash_drawer(true);
  m.set_sort_index(9);
  m.set_color("#123456");
  m.set_dont_include_in_turnover(true);
  m.mutable_fiscalization_data()->set_croatia_payment_type_label("K");
  auto got = ConvertPaymentType(RequestContext(), m);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Id, Id(1));
  EXPECT_TRUE(got->Active);
  EXPECT_EQ(got->Name, "Card");
  EXPECT_EQ(got->AdditionalOptions.text, R"({"tip": true})");
  EXPECT_EQ(got->PaymentType, 2);
  EXPECT_TRUE(got->TaxCertification);
  EXPECT_EQ(got->FixedPrice, 1500000);
  EXPECT_TRUE(got->FixedPriceEnabled);
  EXPECT_TRUE(got->UseCustomNumbering);
  EXPECT_EQ(got->CustomNumberingKey, "K");
  EXPECT_EQ(got->TypeOfPayment, 4);
  EXPECT_TRUE(got->OwnConsumptionDifferentPrice);
  EXPECT_TRUE(got->OpenCashDrawer);
  EXPECT_EQ(got->SortIndex, 9);
  EXPECT_EQ(got->Color, "#123456");
  EXPECT_TRUE(got->DontIncludeInTurnover);
  EXPECT_EQ(got->FiscalizationData.CroatiaPaymentTypeLabel, "K");

  struct Case {
    std::string name, id, options;
    // Separates the two sources of failure. The id error has a known text; for the options it is
    // enough that the conversion fails and reports.
    bool wantInvalidId;
  } failures[] = {
      {"empty id", "", "{}", true},
      {"empty additional options", Hex(1), "", false},
      {"additional options that are no object", Hex(1), "[]", false},
  };
  for (const auto& f : failures) {
    // Each row starts from a copy of the good message, so only the two fields set below can cause
    // the failure.
    msg::PaymentType bad = m;
    bad.set_id(f.id);
    bad.set_additional_options(f.options);
    // Made anew for each row and before the call, so the count of 1 belongs to this conversion
    // alone.
    test_support::ReportCollector reports;
    auto failed = ConvertPaymentType(RequestContext(), bad);
    ASSERT_FALSE(failed) << f.name;
    if (f.wantInvalidId) {
      EXPECT_EQ(failed.error().Message(), kInvalidId) << f.name;
    }
    EXPECT_EQ(reports.Count(), 1u) << f.name;
  }
}

TEST(PaymentTypeIn, QuickPaymentTypesKeepTheListAsFarAsItWasFilled) {
  msg::QuickPaymentTypesConfig config;
  config.set_enabled(true);
  auto* first = config.mutable_payment_types()->add_payment_types();
  first->set_id(Hex(1));
  first->set_additional_options("{}");
  config.mutable_payment_types()->add_payment_types();  // no id
  test_support::ReportCollector reports;
  auto got = ConvertQuickPaymentTypesConfig(RequestContext(), config);
  EXPECT_EQ(got.Err.Message(), kInvalidId);
  EXPECT_TRUE(got.Value.Enabled);
  // The element that failed keeps its place, so the size is 2 and not 1.
  ASSERT_EQ(got.Value.PaymentTypes.size(), 2u);
  EXPECT_EQ(got.Value.PaymentTypes[0].Id, Id(1));
  EXPECT_EQ(reports.Count(), 1u) << "the list does not report the element's error again";

  msg::QuickPaymentTypesConfig none;
  auto empty = ConvertQuickPaymentTypesConfig(RequestContext(), none);
  EXPECT_TRUE(empty.Ok());
  // A null list and an empty one both have size 0, so only IsNull can show that the list is
  // present.
  EXPECT_FALSE(empty.Value.PaymentTypes.IsNull());
}

// Pins the limit between the two units from both sides: 999999999999 is still seconds,
// 1000000000000 is already milliseconds. A negative value counts as seconds.
TEST(PosDataIn, SlipTimesCountSecondsOrMilliseconds) {
  struct Case {
    std::int64_t value;
    platform::Time want;
  } cases[] = {
      {0, platform::Time()},
      {999999999999, platform::Time::Unix(999999999999)},
      {1000000000000, platform::Time::UnixMilli(1000000000000)},
      {1700000000123, platform::Time::UnixMilli(1700000000123)},
      {-5, platform::Time::Unix(-5)},
  };
  for (const auto& c : cases) {
    msg::PosData m;
    // Creates the slip and its transaction info even for the row with 0. Both presence tests in
    // ConvertPosData then pass, and it is the test on the value that keeps the zero time.
    m.mutable_slip()->mutable_transaction_info()->set_timestamp(c.value);
    auto got = ConvertPosData(&m);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Slip.PosTransactionInfo.Timestamp, c.want) << c.value;
  }
}

TEST(PosDataIn, DefaultsInTheSlipKeepWhatCameBeforeAndTheRecordIsCompleted) {
  EXPECT_FALSE(ConvertPosData(nullptr));

  // Has no slip at all, so whatever the slip part of the result holds comes from the provider
  // fields or from defaults.
  msg::PosData bare;
  bare.set_pos_id("T1");
  bare.set_transaction_id("tx-1");
  bare.set_vendor("acme");
  bare.set_provider("terminal");
  auto got = ConvertPosData(&bare);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->PosProviderInfo, (DataStructures::PosProviderInfo{"T1", "tx-1", "acme", "terminal"}));
  EXPECT_EQ(got->Slip.PosTransactionInfo.TransactionId, "tx-1");
  EXPECT_EQ(got->Slip.PosTransactionInfo.Vendor, "acme");
  EXPECT_EQ(got->Slip.PosSlipOutcome.Status, DataStructures::PosTransactionStatusUndefined);
  // With nothing paid, completing the record must leave the amounts at their defaults.
  EXPECT_EQ(got->Slip.PosSlipAmounts, DataStructures::PosSlipAmounts{});
  EXPECT_TRUE(got->Slip.PosTransactionInfo.Timestamp.IsZero());

  // A copy of the first message without its transaction id: the vendor is still acme, and the id
  // can come only from the slip.
  msg::PosData slip = bare;
  slip.set_transaction_id("");
  auto* info = slip.mutable_slip()->mutable_transaction_info();
  info->set_transaction_id("tx-slip");
  // Setting empty text has the same effect as leaving the field out, as takeText skips it and the
  // vendor placed there earlier remains.
  info->set_vendor("");
  auto* amounts = slip.mutable_slip()->mutable_amounts();
  // Only the paid amount is sent; the total stays 0 until the record is completed.
  amounts->set_amount(5000000);
  auto* card = slip.mutable_slip()->mutable_card_data();
  card->set_card_type("VISA");
  // Sent beside the card type so that two values compete for the empty mode, which shows the order
  // of choice.
  card->set_payment_method("contactless");
  slip.mutable_slip()->mutable_outcome()->set_status(msg::SUCCESS);
  auto completed = ConvertPosData(&slip);
  ASSERT_TRUE(completed);
  EXPECT_EQ(completed->Slip.PosSlipAmounts.PaidAmount, 5000000);
  EXPECT_EQ(completed->Slip.PosSlipAmounts.TotalAmount, 5000000) << "a total of 0 takes the paid amount";
  EXPECT_EQ(completed->Slip.CardData.Mode, "VISA") << "an empty mode takes the card type first";
  EXPECT_EQ(completed->Slip.PosTransactionInfo.Vendor, "acme") << "an empty slip vendor keeps the provider's";
  // The value travels from the slip back to the provider info, the opposite way to the first half
  // of this test.
  EXPECT_EQ(completed->PosProviderInfo.TransactionId, "tx-slip") << "an empty provider id takes the slip's";
  EXPECT_EQ(completed->Slip.PosSlipOutcome.Status, DataStructures::PosTransactionStatusSuccess);
}

TEST(PaymentTypeOnBillIn, IntegrationResolution) {
  // NoData means that the payment has no integration data. UntypedData means that the data is
  // present and names its type, but holds no payload. LegacyPos and CurrentPos yield the same
  // record type and are told apart by their terminal id.
  enum Payload { NoData, UntypedData, LegacyPos, CurrentPos, Cards, Wallet };
  struct Case {
    std::string name;
    int integrationType;
    // The old terminal payload, separate from the old terminal flag below: either can be sent
    // without the other.
    bool legacyPosData;
    OneOf data;
    bool legacyPosFlag, legacyCardsFlag;
    // With number 0 or an unknown one, the type expected here has to come from the payload or,
    // failing that, from a legacy flag.
    std::string wantType;
    Payload want;
    // The flags after the last step. For card-scheme data with the terminal flag set, the type
    // becomes moje_karte, its flag is raised and the terminal flag stays, so both are true.
    bool wantPos, wantCards;
  } cases[] = {
      {"none: the wallet wins over legacy terminal data", 0, true, OneOf::Cashless, false, false, "kastrel_cashless",
       Wallet, false, false},
      {"none: legacy terminal data alone", 0, true, OneOf::None, false, false, "pos", LegacyPos, true, false},
      {"none: card-scheme data", 0, false, OneOf::MojeKarte, false, false, "moje_karte", Cards, false, true},
      {"none: nothing, legacy card-scheme flag", 0, false, OneOf::None, false, true, "moje_karte", NoData, false,
       true},
      {"none: nothing, legacy terminal flag", 0, false, OneOf::None, true, false, "pos", NoData, true, false},
      {"none: nothing at all", 0, false, OneOf::None, false, false, "", NoData, false, false},
      {"none: a set flag is never cleared", 0, false, OneOf::MojeKarte, true, false, "moje_karte", Cards, true, true},
      {"unknown number counts as none", 9, false, OneOf::MojeKarte, false, false, "moje_karte", Cards, false, true},
      {"terminal with legacy data only", 1, true, OneOf::None, false, false, "pos", LegacyPos, true, false},
      {"terminal with both: the one-of wins", 1, true, OneOf::Pos, false, false, "pos", CurrentPos, true, false},
      {"terminal without data: typed, no payload", 1, false, OneOf::None, false, false, "pos", UntypedData, true,
       false},
      {"card scheme with its data", 2, false, OneOf::MojeKarte, false, false, "moje_karte", Cards, false, true},
      {"card scheme ignores terminal data", 2, true, OneOf::Pos, false, false, "moje_karte", UntypedData, false, true},
      {"wallet with its data", 3, false, OneOf::Cashless, false, false, "kastrel_cashless", Wallet, false, false},
  };
  for (const auto& c : cases) {
    msg::PaymentTypeOnBill m;
    m.set_payment_type_id(Hex(1));
    m.set_integration_type(static_cast<msg::PaymentIntegrationType>(c.integrationType));
    m.set_unused_pos_integration(c.legacyPosFlag);
    m.set_unused_my_cards_integration(c.legacyCardsFlag);
    // The ids "legacy" and "current" mark the source, so a row that sends both shows which one was
    // chosen.
    if (c.legacyPosData) m.mutable_unused_pos_data()->set_pos_id("legacy");
    if (c.data == OneOf::Pos) m.mutable_pos_data()->set_pos_id("current");
    if (c.data == OneOf::MojeKarte) m.mutable_moje_karte_transaction_data()->set_id(77);
    if (c.data == OneOf::Cashless) m.mutable_kastrel_cashless_transaction_data()->set_transaction_id("w-1");

    auto got = ConvertPaymentTypeOnBill(RequestContext(), m);
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->IntegrationType, c.wantType) << c.name;
    EXPECT_EQ(got->PosIntegration, c.wantPos) << c.name;
    EXPECT_EQ(got->MyCardsIntegration, c.wantCards) << c.name;
    const auto& data = got->IntegrationData;
    // Each branch first asserts that its data is there, since the accessors return pointers that
    // are dereferenced right after.
    switch (c.want) {
      case NoData:
        EXPECT_FALSE(data) << c.name;
        break;
      case UntypedData:
        ASSERT_TRUE(data) << c.name;
        EXPECT_EQ(data->IntegrationType, c.wantType) << c.name;
        // Reached when the type number is known but its payload was not sent, for example type 2
        // with terminal data. That payload is dropped and only the type remains.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(data->Data)) << c.name;
        break;
      case LegacyPos:
      case CurrentPos:
        ASSERT_NE(got->GetPosData(), nullptr) << c.name;
        EXPECT_EQ(got->GetPosData()->PosProviderInfo.PosId, c.want == LegacyPos ? "legacy" : "current") << c.name;
        break;
      case Cards:
        ASSERT_NE(got->GetMojeKarteTransactionData(), nullptr) << c.name;
        EXPECT_EQ(got->GetMojeKarteTransactionData()->Id, 77) << c.name;
        break;
      case Wallet:
        ASSERT_NE(got->GetKastrelCashlessTransactionData(), nullptr) << c.name;
        EXPECT_EQ(got->GetKastrelCashlessTransactionData()->TransactionId, "w-1") << c.name;
        break;
    }
  }
}

// The bad element stands in the middle so that both sides can be checked: the one before it is
// converted, the one after it is not.
TEST(PaymentTypeOnBillIn, ABadPaymentTypeIdIsReportedOnceAndStopsTheList) {
  DataConversion::Repeated<msg::PaymentTypeOnBill> payments;
  payments.Add()->set_payment_type_id(Hex(1));
  payments.Add()->set_payment_type_id("");
  payments.Add()->set_payment_type_id(Hex(3));
  test_support::ReportCollector reports;
  auto got = ConvertPaymentTypesOnBill(RequestContext(), payments);
  EXPECT_EQ(got.Err.Message(), kInvalidId);
  ASSERT_EQ(got.Value.size(), 3u);
  EXPECT_EQ(got.Value[0].PaymentTypeID, Id(1));
  // The third id is valid, so a zero id here shows that the loop stopped at the second element.
  // The list still has a place for all three.
  EXPECT_TRUE(got.Value[2].PaymentTypeID.IsZero());
  EXPECT_EQ(reports.Count(), 1u);
}

// A valid starting message without integration type, payload or custom data. Each test adds or
// spoils only what it checks.
msg::ProcessPaymentSync processPaymentMessage() {
  msg::ProcessPaymentSync m;
  m.set_uuid("bill-1");
  m.set_cash_register_id(Hex(1));
  m.set_bill_payment_id(Hex(2));
  m.set_amount(12000000);
  m.set_hidden(true);
  m.set_payment_uuid("pay-1");
  m.set_already_processed(true);
  // Set to a real time so that the zero time expected later proves that the field is ignored and
  // not merely empty.
  m.set_timestamp(1700000000);
  return m;
}

TEST(ProcessPaymentIn, CarriesItsFieldsButNeverTheTime) {
  msg::ProcessPaymentSync m = processPaymentMessage();
  m.set_custom_data(R"({"note":"split"})");
  auto got = ConvertProcessPayment(RequestContext(), m);
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ(got->BillUuid, "bill-1");
  EXPECT_EQ(got->CashRegisterId, Id(1));
  EXPECT_EQ(got->PaymentTypeId, Id(2));
  EXPECT_EQ(got->Amount, 12000000);
  EXPECT_EQ(got->CustomData, (platform::Map<std::string>{{"note", "split"}}));
  EXPECT_TRUE(got->Hidden);
  EXPECT_EQ(got->PaymentUuid, "pay-1");
  EXPECT_TRUE(got->AlreadyProcessed);
  EXPECT_TRUE(got->Timestamp.IsZero()) << "the message's time is not read";
  EXPECT_FALSE(got->IntegrationData);

  // Custom data may be left out: the result is a null map and no error. The additional options of
  // a payment type differ, as empty text fails there.
  auto noCustomData = ConvertProcessPayment(RequestContext(), processPaymentMessage());
  ASSERT_TRUE(noCustomData);
  EXPECT_TRUE(noCustomData->CustomData.IsNull());
}

// Stricter than the rule for bill payments. Terminal data without a type number is ignored here,
// where a bill payment would derive pos from it, and a type without its own payload gives no type
// instead of a type without data.
TEST(ProcessPaymentIn, IntegrationDataOnlyFromTheCaseOfItsType) {
  struct Case {
    std::string name;
    int integrationType;
    OneOf data;
    std::string wantType;
  } cases[] = {
      {"none ignores data", 0, OneOf::Pos, ""},
      {"terminal", 1, OneOf::Pos, "pos"},
      {"terminal without its case", 1, OneOf::MojeKarte, ""},
      {"card scheme", 2, OneOf::MojeKarte, "moje_karte"},
      {"wallet", 3, OneOf::Cashless, "kastrel_cashless"},
      {"wallet without its case", 3, OneOf::None, ""},
  };
  for (const auto& c : cases) {
    msg::ProcessPaymentSync m = processPaymentMessage();
    m.set_integration_type(static_cast<msg::PaymentIntegrationType>(c.integrationType));
    // Each payload gets one marker value, T9, 5 or 300, which is read back below to show that the
    // content arrived along with the type.
    if (c.data == OneOf::Pos) m.mutable_pos_data()->set_pos_id("T9");
    if (c.data == OneOf::MojeKarte) m.mutable_moje_karte_transaction_data()->set_ref_id(5);
    if (c.data == OneOf::Cashless) m.mutable_kastrel_cashless_transaction_data()->set_amount(300);
    auto got = ConvertProcessPayment(RequestContext(), m);
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->GetIntegrationType(), c.wantType) << c.name;
    if (c.wantType == "pos") {
      EXPECT_EQ(got->GetPosData()->PosProviderInfo.PosId, "T9");
    } else if (c.wantType == "moje_karte") {
      EXPECT_EQ(got->GetMojeKarteTransactionData()->RefId, 5);
    } else if (c.wantType == "kastrel_cashless") {
      EXPECT_EQ(got->GetKastrelCashlessTransactionData()->Amount, 300);
    }
  }
}

// The spoiled message comes second in each list, so every row also shows that the element before
// it is kept.
TEST(ProcessPaymentIn, FailuresAreReportedOnceAndStopTheList) {
  struct Case {
    std::string name;
    // A plain function pointer is enough because the lambdas capture nothing. Each one changes a
    // single field of a message that is otherwise valid.
    void (*change)(msg::ProcessPaymentSync&);
  } cases[] = {
      {"custom data that is no object", [](msg::ProcessPaymentSync& m) { m.set_custom_data("{"); }},
      {"custom data with a value that is no text", [](msg::ProcessPaymentSync& m) { m.set_custom_data(R"({"a":1})"); }},
      {"no payment type id", [](msg::ProcessPaymentSync& m) { m.set_bill_payment_id(""); }},
      {"no cash-register id", [](msg::ProcessPaymentSync& m) { m.set_cash_register_id(""); }},
  };
  for (const auto& c : cases) {
    DataConversion::Repeated<msg::ProcessPaymentSync> list;
    *list.Add() = processPaymentMessage();
    msg::ProcessPaymentSync* bad = list.Add();
    *bad = processPaymentMessage();
    c.change(*bad);
    // Covers the whole list call, so a count of 1 also shows that the list adds no report of its
    // own.
    test_support::ReportCollector reports;
    auto got = ConvertProcessPayments(RequestContext(), list);
    EXPECT_FALSE(got.Ok()) << c.name;
    ASSERT_EQ(got.Value.size(), 2u) << c.name;
    EXPECT_EQ(got.Value[0].BillUuid, "bill-1") << c.name;
    // The failed place must equal a default record. Its bill uuid was valid in the message, so a
    // record filled halfway would be noticed here.
    EXPECT_EQ(got.Value[1], DataStructures::ProcessPayments{}) << c.name;
    EXPECT_EQ(reports.Count(), 1u) << c.name;
  }
}

}  // namespace
}  // namespace TarnoGrpcToStruct::payment_types_test
