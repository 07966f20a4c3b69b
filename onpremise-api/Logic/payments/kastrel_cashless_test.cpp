/*
 * These tests call the wallet client directly, without process payments, and look at both ends of
 * a call: the request the fake wallet received and the result or named error that came back. The
 * mapping from reply to error and the choice of base address are tested alone first; the other
 * tests go over loopback. The address is read from the environment when it is needed, so it has to
 * be set before a call, and a test may change it midway. Failures are also checked for the device
 * key, which must not appear in their text.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "testing/fake_wallet/fake_wallet.h"

namespace Logic::kastrel_cashless_test {
namespace {

using namespace InternalErrors;

constexpr char kKey[] = "device-secret-key";

// A fresh wallet for each test, so request and key logs start empty and can be compared by
// position.
class KastrelCashlessClientTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    ::setenv("KASTREL_CASHLESS_API_BASE_URL", wallet_.BaseUrl().c_str(), 1);
  }
  // The variable outlives the test in the process environment and would lead later tests to a
  // wallet that has stopped.
  void TearDown() override {
    ::unsetenv("KASTREL_CASHLESS_API_BASE_URL");
    RootTest::TearDown();
  }

  // No answer or error of a call may carry the device key.
  template <class R>
  void ExpectFailsWith(const R& result, const platform::Error& expected, const std::string& text) {
    // Needed before `error()` is read, which must not be called on a result that holds a value. It
    // leaves this helper only, not the calling test.
    ASSERT_FALSE(result.has_value());
    // Kind and text are checked apart: several failures share one error kind and differ just in
    // the message after the colon.
    EXPECT_TRUE(result.error().Is(expected)) << result.error().Message();
    EXPECT_EQ(result.error().Message(), text);
    EXPECT_EQ(result.error().Message().find(kKey), std::string::npos);
  }

  fake_wallet::Wallet wallet_{kKey};
};

TEST_F(KastrelCashlessClientTest, ErrorRepliesMapToTheirNamedErrors) {
  struct Case {
    int status;
    std::string body;
    platform::Error want;
    std::string text;
  };
  // For 401, 403 and 404 the status decides: code 6 under 401 is still unauthorized, though under
  // 422 it means insufficient funds. Under 422 codes 6 and 9 have errors of their own, and 7 falls
  // back to the general failure with the wallet's message. A body that is not JSON leaves that
  // message empty instead of failing the mapping.
  const std::vector<Case> cases = {
      {401, fake_wallet::Wallet::ErrorBody(6, "x"), ErrKastrelCashlessUnauthorized, "KC UNAUTHORIZED"},
      {403, "", ErrKastrelCashlessHolderBlocked, "KC HOLDER BLOCKED"},
      {404, "{}", ErrKastrelCashlessTransactionNotFound, "KC TRANSACTION NOT FOUND"},
      {422, fake_wallet::Wallet::ErrorBody(6, "short"), ErrKastrelCashlessInsufficientFunds, "KC INSUFFICIENT FUNDS"},
      {422, fake_wallet::Wallet::ErrorBody(9, "no"), ErrKastrelCashlessNotReversible, "KC NOT REVERSIBLE"},
      {422, fake_wallet::Wallet::ErrorBody(7, "bad value type"), ErrKastrelCashlessPaymentFailed,
       "KC PAYMENT FAILED: bad value type"},
      {500, fake_wallet::Wallet::ErrorBody(1, "boom"), ErrKastrelCashlessPaymentFailed, "KC PAYMENT FAILED: boom"},
      {500, "<html>not json</html>", ErrKastrelCashlessPaymentFailed, "KC PAYMENT FAILED: "},
      {422, "not json", ErrKastrelCashlessPaymentFailed, "KC PAYMENT FAILED: "},
  };
  for (const auto& c : cases) {
    auto err = Payments::mapKastrelCashlessError(c.body, c.status);
    EXPECT_TRUE(err.Is(c.want)) << c.status << " " << c.body;
    EXPECT_EQ(err.Message(), c.text) << c.status << " " << c.body;
  }
}

TEST_F(KastrelCashlessClientTest, TheBaseComesFromTheEnvironmentWithOneTrailingSlashCut) {
  ::setenv("KASTREL_CASHLESS_API_BASE_URL", (wallet_.BaseUrl() + "/").c_str(), 1);
  // Paths are appended to the base, so a slash left at the end would double the one that follows.
  EXPECT_EQ(Payments::KastrelCashlessBaseUrl(), wallet_.BaseUrl());
  ::setenv("KASTREL_CASHLESS_API_BASE_URL", "", 1);
  // A variable that is set but empty counts as not set.
  EXPECT_EQ(Payments::KastrelCashlessBaseUrl(), Payments::kKastrelCashlessDefaultBase);
  ::unsetenv("KASTREL_CASHLESS_API_BASE_URL");
  EXPECT_EQ(Payments::KastrelCashlessBaseUrl(), Payments::kKastrelCashlessDefaultBase);
  EXPECT_TRUE(std::string(Payments::kKastrelCashlessDefaultBase).ends_with("/api/cashless_integration/v1"));
}

// Unescaped, the slash in "ab/c d" would split the holder into two path segments and ask for a
// different resource. It has to go out as %2F, and the space as %20.
TEST_F(KastrelCashlessClientTest, BalancesPerValueTypeWithTheRfidAsOneEscapedSegment) {
  ::setenv("KASTREL_CASHLESS_API_BASE_URL", (wallet_.BaseUrl() + "/").c_str(), 1);
  wallet_.SetBalance("ab/c d", "CASH", 12'340'000);
  wallet_.SetBalance("ab/c d", "TOKEN", 5'000'000);
  auto got = payments().GetKastrelCashlessBalances(ctx_, kKey, "ab/c d");
  ASSERT_TRUE(got) << got.error().Message();
  ASSERT_EQ(got->Balances.size(), 2u);
  // Compared by position, so the balances must keep the order in which the wallet lists them.
  EXPECT_EQ(got->Balances[0], (DataStructures::KastrelCashlessBalance{"CASH", 12'340'000}));
  EXPECT_EQ(got->Balances[1], (DataStructures::KastrelCashlessBalance{"TOKEN", 5'000'000}));
  auto sent = wallet_.Requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Call, "balances");
  // The base was given with a trailing slash, and the target still has a single slash before
  // "holders".
  EXPECT_EQ(sent[0].Target, "/api/cashless_integration/v1/holders/ab%2Fc%20d/balances");
  EXPECT_EQ(sent[0].DeviceKey, kKey);

  // Here the missing holder is named as such, whereas funding an unknown holder further down
  // reports a missing transaction.
  ExpectFailsWith(payments().GetKastrelCashlessBalances(ctx_, kKey, "nobody"), ErrKastrelCashlessHolderNotFound,
                  "KC HOLDER NOT FOUND");
  ExpectFailsWith(payments().GetKastrelCashlessBalances(ctx_, "wrong", "ab/c d"), ErrKastrelCashlessUnauthorized,
                  "KC UNAUTHORIZED");
  // Blocked after the successful query, so the same holder and key now fail for this reason alone.
  wallet_.Block("ab/c d");
  ExpectFailsWith(payments().GetKastrelCashlessBalances(ctx_, kKey, "ab/c d"), ErrKastrelCashlessHolderBlocked,
                  "KC HOLDER BLOCKED");

  // Refused before anything is sent.
  const auto before = wallet_.Requests().size();
  ExpectFailsWith(payments().GetKastrelCashlessBalances(ctx_, "", "ab/c d"), ErrKastrelCashlessConfigNotFound,
                  "kastrel cashless config not found");
  ExpectFailsWith(payments().GetKastrelCashlessBalances(ctx_, kKey, ""), ErrKastrelCashlessRfidNotValid,
                  "KC RFID INVALID");
  ExpectFailsWith(payments().ChargeKastrelCashless(ctx_, "", "r", "", 1, "b", "k"),
                  ErrKastrelCashlessConfigNotFound, "kastrel cashless config not found");
  ExpectFailsWith(payments().ReverseKastrelCashless(ctx_, "", "tx", "b"), ErrKastrelCashlessConfigNotFound,
                  "kastrel cashless config not found");
  // An empty key or rfid is caught on our side, for charges and reversals as well as balances, so
  // the log has not grown.
  EXPECT_EQ(wallet_.Requests().size(), before);
}

// Charges, funds and reversals carry an idempotency key, which is what lets a caller repeat one
// after a lost reply. The test follows one holder from 20'000'000 down to 12'000'000 and back.
TEST_F(KastrelCashlessClientTest, ChargeFundAndReverseSendTheirBodiesAndKeys) {
  wallet_.SetBalance("rfid-1", "CASH", 20'000'000);
  auto charged = payments().ChargeKastrelCashless(ctx_, kKey, "rfid-1", "", 8'000'000, "bill-1", "pay-uuid");
  ASSERT_TRUE(charged) << charged.error().Message();
  EXPECT_EQ(charged->Balance, (DataStructures::KastrelCashlessBalance{"CASH", 12'000'000}));

  // A retry with the same key books nothing more and gets the same transaction.
  auto again = payments().ChargeKastrelCashless(ctx_, kKey, "rfid-1", "CASH", 8'000'000, "bill-1", "pay-uuid");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->TransactionId, charged->TransactionId);
  EXPECT_EQ(wallet_.Balance("rfid-1", "CASH"), 12'000'000);

  auto reversed = payments().ReverseKastrelCashless(ctx_, kKey, charged->TransactionId, "bill-1");
  ASSERT_TRUE(reversed) << reversed.error().Message();
  EXPECT_NE(reversed->TransactionId, charged->TransactionId);
  EXPECT_EQ(reversed->Balance.Amount, 20'000'000);
  // The reverse key is per transaction: a retry is the same booking.
  ASSERT_TRUE(payments().ReverseKastrelCashless(ctx_, kKey, charged->TransactionId, "bill-1"));
  // Without the shared key the second reversal would have added another 8'000'000 or been refused.
  EXPECT_EQ(wallet_.Balance("rfid-1", "CASH"), 20'000'000);
  // The reversal itself cannot be reversed.
  ExpectFailsWith(payments().ReverseKastrelCashless(ctx_, kKey, reversed->TransactionId, "bill-1"),
                  ErrKastrelCashlessNotReversible, "KC NOT REVERSIBLE");
  ExpectFailsWith(payments().ReverseKastrelCashless(ctx_, kKey, "tx-unknown", "bill-1"),
                  ErrKastrelCashlessTransactionNotFound, "KC TRANSACTION NOT FOUND");

  auto funded = payments().FundKastrelCashless(ctx_, kKey, "rfid-1", "TOKEN", 3'000'000, "", "bill-2:refund");
  ASSERT_TRUE(funded) << funded.error().Message();
  // The holder had no TOKEN balance before, so funding starts one at 3'000'000.
  EXPECT_EQ(funded->Balance, (DataStructures::KastrelCashlessBalance{"TOKEN", 3'000'000}));

  // The client sends the charge without looking at the balance, 30'000'000 against 20'000'000, and
  // the refusal comes from the wallet. That is why "k3" is in the list below.
  ExpectFailsWith(payments().ChargeKastrelCashless(ctx_, kKey, "rfid-1", "", 30'000'000, "bill-3", "k3"),
                  ErrKastrelCashlessInsufficientFunds, "KC INSUFFICIENT FUNDS");
  ExpectFailsWith(payments().FundKastrelCashless(ctx_, kKey, "nobody", "", 1, "x", "k4"),
                  ErrKastrelCashlessTransactionNotFound, "KC TRANSACTION NOT FOUND");

  // Key and external id of each call in order, with repeats and refused calls included. An empty
  // external id is logged as an empty string.
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"pay-uuid", "bill-1"},
      {"pay-uuid", "bill-1"},
      {charged->TransactionId + ":reverse", "bill-1"},
      {charged->TransactionId + ":reverse", "bill-1"},
      {reversed->TransactionId + ":reverse", "bill-1"},
      {"tx-unknown:reverse", "bill-1"},
      {"bill-2:refund", ""},
      {"k3", "bill-3"},
      {"k4", "x"},
  };
  EXPECT_EQ(wallet_.Keys(), keys);
  for (const auto& r : wallet_.Requests()) {
    EXPECT_EQ(r.DeviceKey, kKey);
    EXPECT_EQ(r.ContentType, "application/json");
  }
  // The empty external id is left out; the value type defaults to CASH.
  auto sent = wallet_.Requests();
  // The comparison is on the exact text, so the order of the fields counts too.
  EXPECT_EQ(sent[0].Body, R"({"rfid":"rfid-1","value_type":"CASH","amount":8000000,"external_id":"bill-1",)"
                          R"("idempotency_key":"pay-uuid"})");
  // Index 6 follows two charges, two reversals of the charge and two refused reversals.
  EXPECT_EQ(sent[6].Call, "fund");
  EXPECT_EQ(sent[6].Body.find("external_id"), std::string::npos);
}

TEST_F(KastrelCashlessClientTest, AFailingServiceGivesAnErrorNeverACrash) {
  wallet_.SetBalance("rfid-1", "CASH", 20'000'000);
  wallet_.SetMode(fake_wallet::Mode::Status500);
  ExpectFailsWith(payments().ChargeKastrelCashless(ctx_, kKey, "rfid-1", "", 1, "b", "k1"),
                  ErrKastrelCashlessPaymentFailed, "KC PAYMENT FAILED: internal error");
  ExpectFailsWith(payments().GetKastrelCashlessBalances(ctx_, kKey, "rfid-1"), ErrKastrelCashlessPaymentFailed,
                  "KC PAYMENT FAILED: internal error");

  // The service answers, but not with JSON. No fixed text is expected, just an error that keeps
  // the key out.
  wallet_.SetMode(fake_wallet::Mode::NotJson);
  auto balances = payments().GetKastrelCashlessBalances(ctx_, kKey, "rfid-1");
  EXPECT_FALSE(balances);
  auto charge = payments().ChargeKastrelCashless(ctx_, kKey, "rfid-1", "", 1, "b", "k2");
  ASSERT_FALSE(charge);
  EXPECT_EQ(charge.error().Message().find(kKey), std::string::npos);

  wallet_.SetMode(fake_wallet::Mode::Hang);
  // The wallet does not answer in this mode, so the 300 ms deadline is what ends the call.
  auto [deadlined, cancel] = ctx_.WithTimeout(std::chrono::milliseconds(300));
  auto hung = payments().ReverseKastrelCashless(deadlined, kKey, "tx-1", "b");
  cancel();
  ASSERT_FALSE(hung);
  EXPECT_EQ(hung.error().Message().find(kKey), std::string::npos);

  // Comes last because nothing can be served afterwards; the call now fails on the connection and
  // not on a reply.
  wallet_.Stop();
  auto unreachable = payments().FundKastrelCashless(ctx_, kKey, "rfid-1", "", 1, "b", "k3");
  ASSERT_FALSE(unreachable);
  EXPECT_EQ(unreachable.error().Message().find(kKey), std::string::npos);
}

}  // namespace
}  // namespace Logic::kastrel_cashless_test
