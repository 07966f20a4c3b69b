/*
 * Pins the JSON form of the wallet, card-scheme, slip, room-charge and refund messages, so that a
 * renamed key, a changed key order or a field newly left out fails here. Messages that are sent
 * are built as values and held against literal text; responses and the refund are decoded from
 * literal text and checked field by field. The tests share no state and may run in any order.
 */
#include "onpremise-api/DataStructures/wallet.h"

#include <gtest/gtest.h>

#include "onpremise-api/DataStructures/golden_json_test.h"
#include "testing/support/values.h"

namespace DataStructures {
namespace {

using golden_json::ExpectGoldenJSON;
using test_support::At;
using test_support::Id;

TEST(WalletMessages, GoldenJSON) {
  // An empty external id drops its key altogether, while an empty idempotency key is still written
  // as "".
  ExpectGoldenJSON(KastrelCashlessLedgerRequest{"04A1B2", "CASH", 2500000, "", ""},
                   R"({"rfid":"04A1B2","value_type":"CASH","amount":2500000,"idempotency_key":""})");
  ExpectGoldenJSON(KastrelCashlessLedgerRequest{"04A1B2", "EUR", 1, "bill-1", "k-1"},
                   R"({"rfid":"04A1B2","value_type":"EUR","amount":1,"external_id":"bill-1","idempotency_key":"k-1"})");
  ExpectGoldenJSON(KastrelCashlessReverseRequest{"t-1", "", "k-2"}, R"({"transaction_id":"t-1","idempotency_key":"k-2"})");
  ExpectGoldenJSON(KastrelCashlessLedgerResult{"t-1", {"EUR", 7500000}},
                   R"({"transaction_id":"t-1","balance":{"value_type":"EUR","amount":7500000}})");
  // The balances keep the order of the list; they are not sorted by value type or amount.
  ExpectGoldenJSON(KastrelCashlessBalancesResult{platform::List<KastrelCashlessBalance>{{"EUR", 1}, {"CASH", 2}}},
                   R"({"balances":[{"value_type":"EUR","amount":1},{"value_type":"CASH","amount":2}]})");
  ExpectGoldenJSON(KastrelCashlessErrorResponse{{404, "wallet not found"}},
                   R"({"error":{"code":404,"message":"wallet not found"}})");
  // A body without an "error" object still decodes, to a default message, so a successful decode
  // alone does not prove that the peer reported an error.
  EXPECT_EQ(platform::json::Decode<KastrelCashlessErrorResponse>(R"({"status":"bad"})").value(),
            KastrelCashlessErrorResponse{});
  ExpectGoldenJSON(KastrelCashlessIntegration{"bill-1", Id("5f3a9c1b2d4e6f708192a3b4"), "04A1B2"},
                   R"({"bill_uuid":"bill-1","payment_type_id":"5f3a9c1b2d4e6f708192a3b4","rfid":"04A1B2"})");
}

TEST(CardSchemeMessages, GoldenJSON) {
  MojeKarteCaptureRequest capture;
  capture.Request.Header = {42, 7, 1};
  capture.Request.Payment = {"1234-5678", "", 12.5, "pay-1"};
  ExpectGoldenJSON(capture, R"({"request":{"header":{"merchantID":42,"deviceID":7,"id":1},)"
                            R"("payment":{"ccNo":"1234-5678","pin":"","amount":12.5,"refId":"pay-1"}}})");
  // Money is an integer with six decimals, but this message carries whole currency units: 3333333
  // stands for 3.333333 and comes out as 3.33, here negated to -3.33.
  capture.Request.Payment.Amount = -CurrencyUnitsFromMoney(3333333);
  EXPECT_EQ(platform::json::Encode(capture.Request.Payment).value(),
            R"({"ccNo":"1234-5678","pin":"","amount":-3.33,"refId":"pay-1"})");

  MojeKarteInfoCapture info;
  info.Request.Header = {42, 7, 1};
  info.Request.Payment.CcNo = "1234";
  ExpectGoldenJSON(info, R"({"request":{"header":{"merchantID":42,"deviceID":7,"id":1},"payment":{"ccNo":"1234"}}})");

  // The response spells its key "refID", whereas the request above writes "refId"; the two
  // spellings are not interchangeable in these texts.
  auto captured = platform::json::Decode<MojeKarteCaptureResponse>(
      R"({"result":{"header":{"merchantID":42,"deviceID":7,"id":1},"payment":{"result_code":0,"refID":991}}})");
  // ASSERT ends the test here on a failed decode, before the lines below dereference the result.
  ASSERT_TRUE(captured.has_value()) << captured.error().Message();
  EXPECT_EQ(captured->Result.Header.MerchantID, 42);
  EXPECT_EQ(captured->Result.Payment.RefID, 991);

  auto balance = platform::json::Decode<MojeKarteInfoResponse>(
      R"({"result":{"header":{"merchantID":1},"payment":{"result_code":3,"amount_available":25.75,"date_available":"2024-12-31"}}})");
  ASSERT_TRUE(balance.has_value()) << balance.error().Message();
  EXPECT_EQ(balance->Result.Payment.AmountAvailable, 25.75);
  // 25.75 currency units times 1,000,000 gives 25750000. The fraction is exact in binary, so
  // comparing the double for equality above holds.
  EXPECT_EQ(MoneyFromCurrencyUnits(balance->Result.Payment.AmountAvailable).value(), 25750000);
  // A result without "payment" is accepted and leaves that part at its defaults.
  auto noPayment = platform::json::Decode<MojeKarteInfoResponse>(R"({"result":{"header":{"merchantID":1}}})");
  ASSERT_TRUE(noPayment.has_value());
  EXPECT_EQ(noPayment->Result.Payment, MojeKarteInfoResponse::PaymentResult{});
}

TEST(WalletSlipAndRoomCharge, GoldenJSON) {
  ExpectGoldenJSON(MojeKarteSlip{"slip-1", 2500000, 7500000, 1},
                   R"({"uuid":"slip-1","amount":2500000,"card_balance":7500000,"type_of_slip":1})");
  ChargeRequest request{"Soba 12", "5f3a9c1b2d4e6f708192a3b4", "A7", {}};
  // The service time keeps its +01:00 offset in the text instead of being turned into UTC, and the
  // empty currency is still written.
  request.Charges.push_back(Charge{"Kava", At("2024-03-01T09:05:00+01:00"), 1800000, 200, "", 950,
                                   AdditionalData{"BLAG1", "PP1", "inv-1"}});
  ExpectGoldenJSON(request, R"({"room_name":"Soba 12","customer_id":"5f3a9c1b2d4e6f708192a3b4","account_id":"A7",)"
                            R"("charges":[{"text":"Kava","service_date_time":"2024-03-01T09:05:00+01:00",)"
                            R"("price_single":1800000,"quantity":200,"currency":"","tax_rate":950,)"
                            R"("additional_data":{"cash_register":"BLAG1","business_premise":"PP1","invoice_id":"inv-1"}}]})");
}

TEST(WalletRefund, CarriesThePaymentAsTheFrontEndHoldsIt) {
  // The outer "payment_type" is the whole payment and the inner one its type. The payment's own
  // keys, such as "amount", lie flat beside the inner object, yet decode into the ProcessPayments
  // member.
  auto refund = platform::json::Decode<MojeKarteIntegrationRefund>(
      R"({"payment_type":{"bill_uuid":"b","amount":5,"moje_karte_transaction_data":{"ref_id":3},)"
      R"("payment_type":{"name":"MojeKarte"}},"payment_type_id":"5f3a9c1b2d4e6f708192a3b4","card_code":"c"})");
  ASSERT_TRUE(refund.has_value()) << refund.error().Message();
  EXPECT_EQ(refund->PaymentType.ProcessPayments.Amount, 5);
  EXPECT_EQ(refund->PaymentType.PaymentType.Name, "MojeKarte");
  // The accessor hands out a pointer, so null must end the test before the next line reads through
  // it.
  ASSERT_NE(refund->PaymentType.GetMojeKarteTransactionData(), nullptr);
  EXPECT_EQ(refund->PaymentType.GetMojeKarteTransactionData()->RefId, 3);
  EXPECT_EQ(refund->CardCode, "c");
}

}  // namespace
}  // namespace DataStructures
