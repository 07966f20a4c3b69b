// The cashless wallet routes of "/payment_integrations" and the wipe of a bill's split payments, over a
// real store and the loopback fake wallet.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <chrono>
#include <cstdlib>
#include <string>

#include "libs/platform/context/background.h"
#include "libs/platform/sentry/client.h"
#include "onpremise-api/HTTP_API/test_service.h"
#include "testing/fake_wallet/fake_wallet.h"
#include "testing/http_fake/http_fake.h"

namespace HTTP_API::routes_kastrel_cashless_payments_test {
namespace {

using namespace std::chrono_literals;

// The fake wallet is built with this key and the stored payment type carries it too, so a request
// that shows it took its key from the store.
constexpr char kKey[] = "device-secret-key";
const platform::ObjectId kClerk = *platform::ObjectId::FromHex("0000000000000000000000a1");
const platform::ObjectId kWallet = *platform::ObjectId::FromHex("0000000000000000000000f1");
const std::string kWalletHex = kWallet.Hex();

// Runs the real server against a loopback wallet that keeps balances. A test first enters a split
// payment on a bill, then asks the integration routes to charge or reverse it, and reads the
// outcome from the answer, the wallet's balance and the requests it recorded.
class KastrelWalletRoutesTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    ::setenv("KASTREL_CASHLESS_API_BASE_URL", wallet_.BaseUrl().c_str(), 1);
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = *platform::ObjectId::FromHex("0000000000000000000000c1");
    StoreCashRegister(cashRegister);
    DataStructures::Employee employee;
    employee.Id = kClerk;
    StoreEmployee(employee);
    // The wallet's address is in the environment before the server starts, so nothing the server
    // runs can look for the wallet elsewhere.
    Start();
    DataStructures::PaymentType wallet;
    wallet.Id = kWallet;
    wallet.Name = "Denarnica";
    ASSERT_TRUE(wallet.ApplyIntegrationConfig("kastrel_cashless", std::nullopt,
                                              DataStructures::CashlessConfig{kKey, ""}));
    ASSERT_TRUE(store_->CreatePaymentTypes(ctx_, {wallet}, CurrentSet()));
    mutexLock_->SetConnectedStatus(true);
    // The balances expected in the tests count from here: 20'000'000 less a charge of 8'000'000 is
    // 12'000'000.
    wallet_.SetBalance("rfid-7", "CASH", 20'000'000);
  }

  // The wipe's pushes hold the root and the store.
  void TearDown() override {
    // The wait comes before the base class tears down what those tasks still use. It is an EXPECT,
    // so a timeout fails the test but the rest of the teardown still runs.
    EXPECT_TRUE(platform::WaitForBackgroundTasks(20s));
    ::unsetenv("KASTREL_CASHLESS_API_BASE_URL");
    ServiceTest::TearDown();
  }

  // Takes the path without the API prefix and sends each request as kClerk, the employee stored in
  // SetUp.
  Reply send(http::verb method, std::string_view path, std::string body = {}) {
    return Send(port_, method, std::string(kAPIPath) + std::string(path), {{"User", kClerk.Hex()}}, std::move(body));
  }

  // Only records the amount on the bill; the wallet is charged by the later integration request. A
  // failed ASSERT in here leaves this helper alone, and the calling test carries on.
  void Enter(std::int64_t amount, const std::string& bill = "tab-1") {
    auto added = send(http::verb::post, "/payment_types/process_payment",
                      R"({"bill_uuid":")" + bill + R"(","payment_type_id":")" + kWalletHex +
                          R"(","amount":)" + std::to_string(amount) + "}");
    ASSERT_EQ(added.status, 200u) << added.body;
  }

  // The body has no amount: the charge takes the sum that Enter recorded for this bill and payment
  // type. The values are spliced in unescaped, so they must not hold quotes or backslashes.
  static std::string Integration(const std::string& rfid, const std::string& bill = "tab-1") {
    return R"({"bill_uuid":")" + bill + R"(","payment_type_id":")" + kWalletHex + R"(","rfid":")" + rfid + R"("})";
  }

  fake_wallet::Wallet wallet_{kKey};
};

// The steps share one bill and one card, and each starts from the state the previous one left, so
// their order matters.
TEST_F(KastrelWalletRoutesTest, PaymentReversalAndRefundAnswerNoBodyOrTheirError) {
  for (const char* path : {"/payment_integrations/kastrel_cashless", "/payment_integrations/kastrel_cashless/reversal",
                           "/payment_integrations/kastrel_cashless/refund"}) {
    EXPECT_EQ(send(http::verb::post, path, "{not json").status, 400u) << path;
    // Well-formed JSON whose id is not hex is turned away like broken JSON, with 400 and before
    // the wallet is called.
    EXPECT_EQ(send(http::verb::post, path, R"({"payment_type_id":"zz"})").status, 400u) << path;
  }
  EXPECT_TRUE(wallet_.Requests().empty());

  Enter(8'000'000);
  auto paid = send(http::verb::post, "/payment_integrations/kastrel_cashless", Integration("rfid-7"));
  ASSERT_EQ(paid.status, 200u) << paid.body;
  EXPECT_EQ(paid.body, "");
  EXPECT_EQ(wallet_.Balance("rfid-7", "CASH"), 12'000'000);
  // The refused repeat takes no money: a second charge would leave 4'000'000, and the reversal
  // below could not bring the balance back to 20'000'000.
  auto again = send(http::verb::post, "/payment_integrations/kastrel_cashless", Integration("rfid-7"));
  EXPECT_EQ(again.status, 500u);
  EXPECT_EQ(again.body, R"({"error":"KC PAYMENT FAILED: already paid"})");

  // The reversal does not read the card: the one in the body goes nowhere.
  auto reversed = send(http::verb::post, "/payment_integrations/kastrel_cashless/reversal", Integration("other-card"));
  ASSERT_EQ(reversed.status, 200u) << reversed.body;
  EXPECT_EQ(reversed.body, "");
  EXPECT_EQ(wallet_.Balance("rfid-7", "CASH"), 20'000'000);
  for (const auto& r : wallet_.Requests()) {
    EXPECT_EQ(r.Target.find("other-card"), std::string::npos);
    EXPECT_EQ(r.Body.find("other-card"), std::string::npos);
  }
  // The first reversal used up the charge, so a repeat is an error and credits nothing.
  auto twice = send(http::verb::post, "/payment_integrations/kastrel_cashless/reversal", Integration(""));
  EXPECT_EQ(twice.status, 500u);
  EXPECT_EQ(twice.body, R"({"error":"KC NOT REVERSIBLE"})");

  // The nested payment type brings its own device key and value type. The refund must ignore both
  // and use the configuration stored under the outer payment_type_id; from the nested part it
  // takes the amount.
  const std::string refund = R"({"payment_type":{"bill_uuid":"tab-1","payment_uuid":"p-1","amount":3000000,)"
                             R"("payment_type":{"integration_type":"kastrel_cashless",)"
                             R"("integration_config":{"device_key":"forged","value_type_code":"X"}}},)"
                             R"("payment_type_id":")" + kWalletHex + R"(","rfid":"rfid-7"})";
  auto refunded = send(http::verb::post, "/payment_integrations/kastrel_cashless/refund", refund);
  ASSERT_EQ(refunded.status, 200u) << refunded.body;
  EXPECT_EQ(refunded.body, "");
  // 20'000'000 plus the refunded 3'000'000, credited to "CASH" and not to the "X" of the body.
  EXPECT_EQ(wallet_.Balance("rfid-7", "CASH"), 23'000'000);
  EXPECT_EQ(wallet_.Requests().back().DeviceKey, kKey);

  wallet_.SetMode(fake_wallet::Mode::Status500);
  auto failing = send(http::verb::post, "/payment_integrations/kastrel_cashless/refund", refund);
  EXPECT_EQ(failing.status, 500u);
  EXPECT_EQ(failing.body, R"({"error":"KC PAYMENT FAILED: internal error"})");
}

// Wiping a bill's payments reverses their wallet charges as well, so a refused reversal has to
// keep the record: without it the charge could no longer be found and given back.
TEST_F(KastrelWalletRoutesTest, TheWipeAnswersNoBodyAndKeepsAChargeItCannotReverse) {
  auto empty = send(http::verb::delete_, "/payment_types/process_payment/no-payments");
  ASSERT_EQ(empty.status, 200u) << empty.body;
  EXPECT_EQ(empty.body, "");

  Enter(8'000'000);
  ASSERT_EQ(send(http::verb::post, "/payment_integrations/kastrel_cashless", Integration("rfid-7")).status, 200u);
  // Only the reverse call fails here; the charge before it went through.
  wallet_.SetCallReply("reverse", 500, fake_wallet::Wallet::ErrorBody(1, "paused"));
  auto refused = send(http::verb::delete_, "/payment_types/process_payment/tab-1");
  EXPECT_EQ(refused.status, 500u);
  EXPECT_EQ(refused.body, R"({"error":"KC PAYMENT FAILED: paused"})");
  auto listed = send(http::verb::get, "/payment_types/process_payment/tab-1");
  ASSERT_EQ(listed.status, 200u);
  EXPECT_NE(listed.body, "[]");

  // With the wallet answering again, the same request succeeds because the record was kept: the
  // list empties and 12'000'000 goes back up to 20'000'000.
  wallet_.ClearCallReply("reverse");
  auto wiped = send(http::verb::delete_, "/payment_types/process_payment/tab-1");
  ASSERT_EQ(wiped.status, 200u) << wiped.body;
  EXPECT_EQ(wiped.body, "");
  EXPECT_EQ(send(http::verb::get, "/payment_types/process_payment/tab-1").body, "[]");
  EXPECT_EQ(wallet_.Balance("rfid-7", "CASH"), 20'000'000);
}

// The error reports of a wallet payment carry the request's body without the holder's card.
class KastrelWalletRoutesReportTest : public KastrelWalletRoutesTest {
 protected:
  void SetUp() override {
    KastrelWalletRoutesTest::SetUp();
    platform::sentry::Options o;
    o.Dsn = "http://key@127.0.0.1:" + std::to_string(tracker_.Port()) + "/3";
    ASSERT_TRUE(platform::sentry::Init(o));
  }
  void TearDown() override {
    // The reporter's options outlast the fixture, so they are replaced before tracker_ and its
    // port go away.
    ASSERT_TRUE(platform::sentry::Init(platform::sentry::Options{}));
    KastrelWalletRoutesTest::TearDown();
  }

  http_fake::Server tracker_;
};

TEST_F(KastrelWalletRoutesReportTest, ThePayloadOfAReportLeavesTheCardOut) {
  // A record marked paid whose slip is missing: the store's failed look-up is reported under the request.
  Enter(1'000'000);
  ASSERT_TRUE(store_->UpdateProcessPaymentProcessedStatus(ctx_, kWallet, "tab-1", "slip-gone"));
  auto answer = send(http::verb::post, "/payment_integrations/kastrel_cashless", Integration("card-4711-secret"));
  EXPECT_EQ(answer.status, 500u);
  // Reports are delivered apart from the answer; without the flush the loop below could run before
  // they reach the tracker.
  ASSERT_TRUE(platform::sentry::Flush(30s));

  // Guards against an empty pass: the card is also absent when no report arrives or none carries
  // the body. The bill's uuid next to "Payload" shows that the body was sent with just the card
  // blanked.
  bool sawPayload = false;
  for (const auto& request : tracker_.Requests()) {
    EXPECT_EQ(request.Body.find("card-4711-secret"), std::string::npos);
    if (request.Body.find("Payload") != std::string::npos && request.Body.find("tab-1") != std::string::npos) {
      sawPayload = true;
    }
  }
  EXPECT_TRUE(sawPayload) << "no report carried the request's payload";
}

}  // namespace
}  // namespace HTTP_API::routes_kastrel_cashless_payments_test
