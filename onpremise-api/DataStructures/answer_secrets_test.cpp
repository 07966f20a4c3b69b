/*
 * Runs records with known secrets through BlankSecrets and compares what is left, then checks the
 * way back through KeepStoredSecrets. The first test covers the JSON text itself, the second the
 * records that embed it or a typed password, and the third the refilling of a blank password. The
 * expected values include the neighbours of each secret, so a blanking that removes too much fails
 * as well as one that removes too little.
 */
#include "onpremise-api/DataStructures/answer_secrets.h"

#include <gtest/gtest.h>

#include <string>

#include "onpremise-api/DataStructures/business_unit.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/register_settings.h"
#include "onpremise-api/DataStructures/returnable_packaging.h"

namespace DataStructures {
namespace {

// Settings that differ in nothing but the password. Comparing a blanked record with
// schemeSettings("") therefore shows both that the password is gone and that the other members are
// untouched.
MyCardsConfig schemeSettings(std::string password) {
  return MyCardsConfig{"https://scheme.example", "venue", std::move(password), 7, 9};
}

TEST(AnswerSecrets, IntegrationDataKeepsEverythingButItsSecrets) {
  const struct {
    std::string data, want;
  } cases[] = {
      {R"({"url":"u","username":"n","password":"p","merchant_id":1,"device_id":2})",
       R"({"url":"u","username":"n","password":"","merchant_id":1,"device_id":2})"},
      {R"({"device_key":"k-1","value_type_code":"CASH"})", R"({"device_key":"","value_type_code":"CASH"})"},
      // Matched as the settings are read: any case, escaped, every occurrence, any kind of value.
      {R"({"Password":"p","DEVICE_KEY":"k"})", R"({"Password":"","DEVICE_KEY":""})"},
      {R"({"pass\u0077ord":"p"})", R"({"password":""})"},
      {R"({"password":"a","tid":"T-1","password":"b"})", R"({"password":"","tid":"T-1","password":""})"},
      {R"({"password":1234,"ip_address":"10.0.0.7"})", R"({"password":"","ip_address":"10.0.0.7"})"},
      {R"({"password":{"nested":true}})", R"({"password":""})"},
      {R"({"provider":{"Device_Key":"k","id":[1,{"password":"p"}]},"n":1.50})",
       R"({"provider":{"Device_Key":"","id":[1,{"password":""}]},"n":1.50})"},
      {R"([{"password":"p"}])", R"([{"password":""}])"},
      // Nothing secret: the text as it was, byte for byte.
      {R"({"tid":"T-1", "ip_address":"10.0.0.7"})", R"({"tid":"T-1", "ip_address":"10.0.0.7"})"},
      {R"({})", R"({})"},
      {"", ""},
      {R"("password")", R"("password")"},
      {R"([1,"password",null])", R"([1,"password",null])"},
      // What does not parse cannot be read, and may hold a secret: dropped.
      {R"({"password":"p")", ""},
      {R"({"password":"p"} x)", ""},
      {R"(not json)", ""},
  };
  // Each row goes through both records that keep integration data as text, the terminal's
  // configuration and the payment type, since both must follow the same rule.
  for (const auto& c : cases) {
    PosIntegrationConfiguration terminal{true, "Hobex", platform::RawJSON(c.data)};
    BlankSecrets(terminal);
    // Compared as text, so key order, spelling of numbers and spacing count too.
    EXPECT_EQ(terminal.Data.text, c.want) << c.data;
    EXPECT_TRUE(terminal.PosIntegration);
    EXPECT_EQ(terminal.Provider, "Hobex");

    // MyCardsConfig stays unset here, which also covers a payment type without the typed settings.
    PaymentType type;
    type.IntegrationConfig = platform::RawJSON(c.data);
    BlankSecrets(type);
    EXPECT_EQ(type.IntegrationConfig.text, c.want) << c.data;
  }
}

TEST(AnswerSecrets, EveryRecordThatCarriesAPaymentTypeOrItsSettingsIsBlanked) {
  PaymentType scheme;
  scheme.Name = "MojeKarte";
  scheme.IntegrationType = "moje_karte";
  scheme.MyCardsConfig = schemeSettings("s3cret");
  // The same secret sits in both places of one payment type, so clearing only one of them leaves
  // "s3cret" for the search below to find.
  scheme.IntegrationConfig = platform::RawJSON(R"({"url":"u","password":"s3cret"})");
  PaymentType wallet;
  wallet.IntegrationType = "kastrel_cashless";
  wallet.IntegrationConfig = platform::RawJSON(R"({"device_key":"k3y","value_type_code":"CASH"})");
  PaymentTypeOnBill paid;
  paid.Name = "MojeKarte";
  paid.MyCardsConfig = schemeSettings("s3cret");
  PaymentTypeOnBill cash;  // no settings: none appear

  ProcessPaymentsFrontend split;
  split.PaymentType = scheme;
  // Two payment types in one list: the wallet in second place shows that blanking does not stop
  // after the first element.
  QuickPaymentTypesConfig quick{true, {scheme, wallet}};
  CashRegisterWithBusinessUnit cashRegister;
  cashRegister.CashRegisterSettings.PosIntegrationConfiguration = {
      true, "Besteron", platform::RawJSON(R"({"ip_address":"10.0.0.7","password":"s3cret"})")};
  IssuedBill bill;
  bill.PaymentTypes = {paid, cash};
  ReturnablePackagingOnBill packaging;
  packaging.PaymentType = {paid};
  // Both copies are taken before `bill` is blanked, so the list still holds its passwords and has
  // to be blanked by its own call.
  platform::List<IssuedBill> bills{bill, bill};

  BlankSecrets(split);
  BlankSecrets(quick);
  BlankSecrets(cashRegister);
  BlankSecrets(bill);
  BlankSecrets(packaging);
  BlankSecrets(bills);
  // The search runs over the encoded answers, not over chosen members, so a secret left in some
  // other encoded field is found too. The single `bill` is not encoded here; its payments are
  // compared further down.
  const std::string answers = platform::json::Encode(split).value() + platform::json::Encode(quick).value() +
                              platform::json::Encode(cashRegister).value() + platform::json::Encode(bills).value() +
                              platform::json::Encode(packaging).value();
  EXPECT_EQ(answers.find("s3cret"), std::string::npos) << answers;
  EXPECT_EQ(answers.find("k3y"), std::string::npos) << answers;
  // The rest is answered as it was.
  EXPECT_EQ(split.PaymentType.MyCardsConfig, schemeSettings(""));
  EXPECT_EQ(quick.PaymentTypes[1].IntegrationConfig.text, R"({"device_key":"","value_type_code":"CASH"})");
  // The address is read out of the rewritten data, so the text must still be usable as settings
  // after blanking.
  EXPECT_EQ(cashRegister.CashRegisterSettings.PosIntegrationConfiguration.GetIpAddress(), "10.0.0.7");
  EXPECT_EQ(bill.PaymentTypes[0].MyCardsConfig, schemeSettings(""));
  EXPECT_FALSE(bill.PaymentTypes[1].MyCardsConfig);
  EXPECT_EQ(packaging.PaymentType[0].MyCardsConfig, schemeSettings(""));
}

TEST(AnswerSecrets, APaymentSentBackBlankTakesTheStoredPassword) {
  PaymentType stored;
  stored.MyCardsConfig = schemeSettings("s3cret");
  PaymentType withoutSettings;
  const struct {
    std::optional<MyCardsConfig> sent;
    // A reference, so the rows share the two payment types declared above, which outlive the
    // table.
    const PaymentType& stored;
    std::optional<MyCardsConfig> want;
  } cases[] = {
      {schemeSettings(""), stored, schemeSettings("s3cret")},
      // A password the front end gives is its own; a payment without settings gets none.
      {schemeSettings("other"), stored, schemeSettings("other")},
      {std::nullopt, stored, std::nullopt},
      {schemeSettings(""), withoutSettings, schemeSettings("")},
  };
  for (const auto& c : cases) {
    PaymentTypeOnBill payment;
    payment.MyCardsConfig = c.sent;
    // Works on a copy of the row's settings and changes only `payment`; the stored side is const.
    KeepStoredSecrets(payment, c.stored);
    // An unset optional equals only another unset one, so the third row fails if settings are
    // created where none were sent.
    EXPECT_EQ(payment.MyCardsConfig, c.want);
  }
}

}  // namespace
}  // namespace DataStructures
