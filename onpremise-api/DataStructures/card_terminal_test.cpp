/*
 * Pins the rules of the card-terminal records: how a status is read and written, which text or
 * amount fills an empty one, how reversal treats signs, and where seconds turn into milliseconds.
 * Most tests run a table of inputs beside the wanted results, so a new rule usually means a new
 * row. The last test fixes the JSON keys and their order, which change whenever a record's field
 * list does.
 */
#include "onpremise-api/DataStructures/card_terminal.h"

#include <gtest/gtest.h>

#include <string>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/DataStructures/golden_json_test.h"
#include "testing/support/values.h"

namespace DataStructures {
namespace {

using golden_json::ExpectGoldenJSON;
using test_support::At;

TEST(PosTransactionStatus, ReadsNumbersAndCloudNamesAndWritesNumbers) {
  struct Case {
    std::string json;
    int want;
  } cases[] = {
      {"5", 5},           {"0", 0},          {"-3", -3},          {"2147483647", 2147483647},
      {R"(" success ")", 3}, {R"("SUCCESS")", 3}, {R"("in_progress")", 2}, {R"("\tReverted\n")", 6},
      {R"("paid")", 0},   {R"("")", 0},      {"null", 7},  // null keeps what was there
  };
  for (const auto& c : cases) {
    PosSlipOutcome outcome;
    // Starts from 7 so that an untouched status can be told from one set to 0: null must leave 7,
    // while the unknown name "paid" must overwrite it with 0.
    outcome.Status = PosTransactionStatusExpired;
    auto r = platform::json::DecodeInto(R"({"status":)" + c.json + "}", outcome);
    ASSERT_TRUE(r.has_value()) << c.json << ": " << r.error().Message();
    EXPECT_EQ(outcome.Status, c.want) << c.json;
  }
  // Two paths of refusal: 3.5, 2147483648 and 1e2 are numbers that do not fit a 32-bit integer as
  // written, while true, {} and [3] are neither number nor text and fail in the string read.
  for (const char* bad : {"true", "3.5", "2147483648", "1e2", "{}", "[3]"}) {
    auto r = platform::json::Decode<PosSlipOutcome>(std::string(R"({"status":)") + bad + "}");
    ASSERT_FALSE(r.has_value()) << bad;
    // Both paths have to name the same target type, so the message does not depend on which one
    // refused the value.
    EXPECT_NE(r.error().Message().find("of type string"), std::string::npos) << r.error().Message();
  }
  EXPECT_EQ(platform::json::Encode(PosSlipOutcome{"u", 3, "", false, PosTransactionStatusReverted}).value(),
            R"({"uuid":"u","type_of_slip":3,"failure_reason":"","signature_required":false,"status":6})");
  // ToGrpc only casts, so these comparisons with the generated names would show the two numberings
  // drifting apart.
  EXPECT_EQ(ToGrpc(PosTransactionStatusDeclined), TarnoEndpointAPI_gRPC::DECLINED);
  EXPECT_EQ(ToGrpc(PosTransactionStatusFailed), TarnoEndpointAPI_gRPC::FAILED);
}

// The columns differ in their fallbacks. With only a method "M", display mode, method and card
// type give "M", but the option stays empty because it falls back to Mode alone. With "M" and "O",
// the card type gives "O", as the option is asked before the method.
TEST(PosCardData, ResolvedTextsAndModeFallback) {
  struct Case {
    std::string mode, method, option, cardType;
    std::string display, resolvedMethod, resolvedOption, resolvedCardType;
  } cases[] = {
      {"", "", "", "", "", "", "", ""},
      {"CHIP", "", "", "", "CHIP", "CHIP", "CHIP", "CHIP"},
      {"", "M", "O", "", "O", "M", "O", "O"},
      {"", "M", "", "", "M", "M", "", "M"},
      {"", "M", "O", "C", "C", "M", "O", "C"},
      {"CHIP", "M", "O", "C", "CHIP", "M", "O", "C"},
  };
  for (const auto& c : cases) {
    PosCardData d;
    d.Mode = c.mode;
    d.PaymentMethod = c.method;
    d.PaymentOption = c.option;
    d.CardType = c.cardType;
    EXPECT_EQ(d.ResolvedDisplayMode(), c.display);
    EXPECT_EQ(d.ResolvedPaymentMethod(), c.resolvedMethod);
    EXPECT_EQ(d.ResolvedPaymentOption(), c.resolvedOption);
    EXPECT_EQ(d.ResolvedCardType(), c.resolvedCardType);
    // Has to follow the four checks above: a filled Mode feeds the other lookups. In the row with
    // only "M", the resolved option would turn from empty into "M".
    d.Normalize();
    EXPECT_EQ(d.Mode, c.display);  // an empty Mode takes the display mode; a set one is never replaced
    EXPECT_EQ(d.CardType, c.cardType);
  }
}

// Only 0 means missing. The row with -500 paid and no total gives -500 for both, so a negative
// amount is copied like a positive one, and two different non-zero amounts are left alone.
TEST(PosSlip, NormalizeFillsModeAndAmounts) {
  struct Case {
    std::int64_t paid, total;
    std::int64_t wantPaid, wantTotal;
  } cases[] = {
      {1500000, 0, 1500000, 1500000},
      {0, 1700000, 1700000, 1700000},
      {0, 0, 0, 0},
      {1500000, 1700000, 1500000, 1700000},
      {-500, 0, -500, -500},
  };
  for (const auto& c : cases) {
    PosSlip slip;
    slip.PosSlipAmounts.PaidAmount = c.paid;
    slip.PosSlipAmounts.TotalAmount = c.total;
    // The option is the only card text set, so Mode can get its value only through the
    // display-mode fallback.
    slip.CardData.PaymentOption = "CONTACTLESS";
    slip.Normalize();
    EXPECT_EQ(slip.PosSlipAmounts.PaidAmount, c.wantPaid) << c.paid << "/" << c.total;
    EXPECT_EQ(slip.PosSlipAmounts.TotalAmount, c.wantTotal) << c.paid << "/" << c.total;
    EXPECT_EQ(slip.CardData.Mode, "CONTACTLESS");
  }
}

TEST(PosPaymentData, NormalizeCopiesTransactionIdAndVendorBothWays) {
  struct Case {
    std::string providerTx, slipTx, providerVendor, slipVendor;
    std::string wantProviderTx, wantSlipTx, wantProviderVendor, wantSlipVendor;
  } cases[] = {
      {"", "S", "", "V", "S", "S", "V", "V"},
      {"P", "", "PV", "", "P", "P", "PV", "PV"},
      {"P", "S", "PV", "SV", "P", "S", "PV", "SV"},  // both set and different: both stay
      {"", "", "", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    PosPaymentData d;
    d.PosProviderInfo.TransactionId = c.providerTx;
    d.PosProviderInfo.Vendor = c.providerVendor;
    d.Slip.PosTransactionInfo.TransactionId = c.slipTx;
    d.Slip.PosTransactionInfo.Vendor = c.slipVendor;
    // Only the paid amount is set; the total of 100 checked below proves that normalising the
    // payment also normalises the slip inside it.
    d.Slip.PosSlipAmounts.PaidAmount = 100;
    Normalize(&d);
    EXPECT_EQ(d.PosProviderInfo.TransactionId, c.wantProviderTx);
    EXPECT_EQ(d.Slip.PosTransactionInfo.TransactionId, c.wantSlipTx);
    EXPECT_EQ(d.PosProviderInfo.Vendor, c.wantProviderVendor);
    EXPECT_EQ(d.Slip.PosTransactionInfo.Vendor, c.wantSlipVendor);
    EXPECT_EQ(d.Slip.PosSlipAmounts.TotalAmount, 100);
  }
  Normalize(nullptr);  // an absent record is left alone
}

TEST(PosPaymentData, NewPosPaymentDataAndReverse) {
  PosSlip slip;
  slip.PosSlipAmounts.PaidAmount = 500;
  // A tip that is negative before the reversal must come out unchanged instead of flipping to 20.
  slip.PosSlipAmounts.TipAmount = -20;
  slip.CardData.CardType = "VISA";
  slip.PosTransactionInfo.TransactionId = "tx";
  slip.PosTransactionInfo.Vendor = "Visa";
  PosPaymentData d = NewPosPaymentData("T-1", "Besteron", slip);
  // Compares the whole record through its defaulted equality, so a value landing in the wrong text
  // member fails here too.
  EXPECT_EQ(d.PosProviderInfo, (PosProviderInfo{"T-1", "tx", "Visa", "Besteron"}));
  EXPECT_EQ(d.Slip.CardData.Mode, "VISA");
  EXPECT_EQ(d.Slip.PosSlipAmounts.TotalAmount, 500);

  // Undoes the total that normalisation had filled with 500, to show that a reversal keeps 0 and
  // does not fill it again from the paid amount.
  d.Slip.PosSlipAmounts.TotalAmount = 0;
  d.ReverseAmounts();
  EXPECT_EQ(d.Slip.PosSlipAmounts.PaidAmount, -500);
  EXPECT_EQ(d.Slip.PosSlipAmounts.TotalAmount, 0);
  EXPECT_EQ(d.Slip.PosSlipAmounts.TipAmount, -20);
  d.ReverseAmounts();  // twice stays negative
  EXPECT_EQ(d.Slip.PosSlipAmounts.PaidAmount, -500);
}

TEST(PosTimestampFromProtoValue, SecondsOrMilliseconds) {
  EXPECT_TRUE(PosTimestampFromProtoValue(0).IsZero());
  // The rows sit on both sides of the limit: 999999999999 is the last value read as seconds and
  // comes out multiplied by 1000, while 1000000000000 is the first read as milliseconds and comes
  // out as is. The negative rows mirror them.
  struct Case {
    std::int64_t value;
    std::int64_t wantUnixMilli;
  } cases[] = {
      {1709280300, 1709280300000},
      {1709280300123, 1709280300123},
      {999999999999, 999999999999000},
      {-999999999999, -999999999999000},
      {1000000000000, 1000000000000},
      {-1000000000000, -1000000000000},
  };
  for (const auto& c : cases) {
    const platform::Time t = PosTimestampFromProtoValue(c.value);
    EXPECT_EQ(t.UnixMilli(), c.wantUnixMilli) << c.value;
    EXPECT_EQ(t.Location(), platform::Zone::Local());
  }
  // The same moment sent in either unit must compare equal.
  EXPECT_EQ(PosTimestampFromProtoValue(1709280300), PosTimestampFromProtoValue(1709280300000));
}

TEST(CurrencyUnits, ConvertAtThePeerBoundary) {
  EXPECT_EQ(CurrencyUnitsFromMoney(12500000), 12.5);
  EXPECT_EQ(CurrencyUnitsFromMoney(-1234567), -1.23);
  // 15000 is 0.015, exactly between 0.01 and 0.02; the even last digit wins.
  EXPECT_EQ(CurrencyUnitsFromMoney(15000), 0.02);  // half to even
  EXPECT_EQ(CurrencyUnitsFromMoney(0), 0);
  EXPECT_EQ(MoneyFromCurrencyUnits(12.5).value(), 12500000);
  EXPECT_EQ(MoneyFromCurrencyUnits(0.1).value(), 100000);
  EXPECT_EQ(MoneyFromCurrencyUnits(-19.99).value(), -19990000);
  // 1e19 is finite, but scaled by 10^6 it is far beyond 2^63. NaN needs the finiteness test,
  // because its comparisons with the limits are all false.
  for (double bad : {1e19, -1e19, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(MoneyFromCurrencyUnits(bad).has_value()) << bad;
  }
}

TEST(PosPaymentData, GoldenJSON) {
  PosPaymentData d;
  d.PosProviderInfo = {"T1", "tx", "Visa", "Besteron"};
  d.Slip.PosSlipOutcome = {"u-1", 1, "DECLINED BY ISSUER", false, PosTransactionStatusDeclined};
  d.Slip.PosSlipAmounts = {1000000, 1000000, 0, "", "EUR"};
  // The three empty texts after "CHIP" have no key in the expected JSON, as they are marked
  // OmitEmpty; the empty authorization code is not marked and is written as "".
  d.Slip.CardData = {"CHIP", "", "", "", "****4321", "A000000003", "VISA", "", "000123"};
  d.Slip.PosTransactionInfo = {At("2024-03-01T09:05:00.123+01:00"), 42, "svc", "sale", "T1", "tx", "Visa"};
  ExpectGoldenJSON(d, R"({"pos_id":"T1","transaction_id":"tx","vendor":"Visa","provider":"Besteron","slip":{)"
                      R"("pos_slip_outcome":{"uuid":"u-1","type_of_slip":1,"failure_reason":"DECLINED BY ISSUER",)"
                      R"("signature_required":false,"status":5},)"
                      R"("pos_slip_amounts":{"paid_amount":1000000,"total_amount":1000000,"tip_amount":0,)"
                      R"("tip_amount_type":"","currency":"EUR"},)"
                      R"("card_data":{"mode":"CHIP","card_number_masked":"****4321","aid":"A000000003",)"
                      R"("application_name":"VISA","authorization_code":"","sequence_number":"000123"},)"
                      R"("pos_transaction_info":{"timestamp":"2024-03-01T09:05:00.123+01:00","bill_number":42,)"
                      R"("service_id":"svc","sale_id":"sale","terminal_id":"T1","transaction_id":"tx","vendor":"Visa"}}})");
  // The counterpart of the record above: with the optional texts set, their keys appear between
  // mode and card_number_masked.
  PosCardData full{"m", "pm", "po", "ct", "", "", "", "", ""};
  ExpectGoldenJSON(full, R"({"mode":"m","payment_method":"pm","payment_option":"po","card_type":"ct",)"
                         R"("card_number_masked":"","aid":"","application_name":"","authorization_code":"","sequence_number":""})");
}

}  // namespace
}  // namespace DataStructures
