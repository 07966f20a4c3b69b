/*
 * Takes card payments on bills through the "/payment_integrations" routes, from charge to
 * reversal, against a fake terminal on the network. The register's configuration points at the
 * fake's address, and the payment provider is chosen from it at the end of SetUp(). A test puts a
 * split payment into the store, posts the bill and payment type ids, then checks the answer and
 * what became of the stored payment. What the terminal says is scripted before the request that
 * should meet it.
 */
#include <gtest/gtest.h>

#include "onpremise-api/HTTP_API/test_service.h"
#include "testing/fake_terminal/fake_terminal.h"

namespace HTTP_API::routes_pos_payments_test {
namespace {

// Both the settings and the fake terminal below are built with this one value, so the two sides
// agree.
constexpr const char* kCredential = "cG4tDhGtN2CplIS=";
const platform::ObjectId kClerk = *platform::ObjectId::FromHex("0000000000000000000000a1");
const platform::ObjectId kCard = *platform::ObjectId::FromHex("0000000000000000000000f2");
// Repeats the hex of kCard and the bill "tab-1" that PutCard() is called with; the three have to
// stay in step.
constexpr std::string_view kCardBody = R"({"bill_uuid":"tab-1","payment_type_id":"0000000000000000000000f2"})";

// The card-terminal rows of "/payment_integrations" over a real store, the register's terminal played by
// the fake terminal (its credential and short pacing set for each test, as the "/pos" route tests do).
class TerminalPaymentRoutesTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = *platform::ObjectId::FromHex("0000000000000000000000c1");
    // terminal_ is a member and so already exists when SetUp() runs, which is why its address can
    // be written into the configuration here.
    cashRegister.CashRegisterSettings.PosIntegrationConfiguration = {
        true, "Besteron", platform::RawJSON(R"({"tid":"T-77","ip_address":")" + terminal_.Address() + R"("})")};
    StoreCashRegister(cashRegister);
    DataStructures::Employee employee;
    employee.Id = kClerk;
    StoreEmployee(employee);
    Start();
    DataStructures::PaymentType card;
    card.Id = kCard;
    card.IntegrationType = "pos";
    card.PosIntegration = true;
    ASSERT_TRUE(store_->CreatePaymentTypes(ctx_, {card}, CurrentSet()));
    ASSERT_TRUE(store_->UpdateOnpremiseJwtToken(ctx_, "token", false));
    ASSERT_TRUE(store_->UpdateOnpremiseFirstDownload(ctx_, {}));
    // The provider is chosen last, once the register, the token and the first download are in the
    // store.
    auto chosen = logic_->Area<Logic::Payments>().InitPaymentProvider(ctx_);
    ASSERT_TRUE(chosen) << chosen.error().Message();
  }

  // Stores a split payment that is still to be charged. The amount has to come from here, since
  // the request bodies name just the bill and the payment type.
  void PutCard(const std::string& bill, std::int64_t amount) {
    DataStructures::ProcessPayments p;
    p.BillUuid = bill;
    p.PaymentTypeId = kCard;
    p.Amount = amount;
    p.PaymentUuid = "charge-uuid";
    ASSERT_TRUE(store_->CreateProcessPayment(ctx_, p));
  }

  Reply post(std::string_view path, std::string_view body) {
    return Send(port_, http::verb::post, std::string(kAPIPath) + "/payment_integrations" + std::string(path),
                {{"User", kClerk.Hex()}}, std::string(body));
  }

  // Declared before terminal_, so the settings are in place when the terminal is built and outlast
  // it when the fixture is destroyed.
  fake_terminal::TerminalSettings terminalSettings_{kCredential};
  fake_terminal::Terminal terminal_{kCredential};
};

TEST_F(TerminalPaymentRoutesTest, AChargeIsReversedThroughTheRoutesAndNotTwice) {
  PutCard("tab-1", 20'000'000);
  auto paid = post("/pos", kCardBody);
  ASSERT_EQ(paid.status, 200u) << paid.body;
  EXPECT_EQ(paid.body, "");
  auto charged = store_->GetProcessPaymentByPaymentTypeId(ctx_, "tab-1", kCard);
  ASSERT_TRUE(charged);
  // The charge marks the stored payment as processed.
  EXPECT_TRUE(charged->AlreadyProcessed);

  auto reversed = post("/pos/reversal", kCardBody);
  ASSERT_EQ(reversed.status, 200u) << reversed.body;
  EXPECT_EQ(reversed.body, "");
  // The first reversal used up the charge, so the same request now fails with its own text instead
  // of paying the money back twice.
  auto again = post("/pos/reversal", kCardBody);
  EXPECT_EQ(again.status, 500u);
  EXPECT_EQ(again.body, R"({"error":"REVERSAL_FAILED"})");
}

TEST_F(TerminalPaymentRoutesTest, FailuresAnswerTheirTextsAndBadBodies400) {
  // Each route reads the whole body before its operation runs, so a malformed id gives 400 even on
  // "/process_payments/issued_bill", which goes on to use the bill's uuid alone.
  for (std::string_view path :
       {"/pos", "/pos/reversal", "/pos/reversal/issued_bill", "/process_payments/issued_bill"}) {
    EXPECT_EQ(post(path, "{not json").status, 400u) << path;
    EXPECT_EQ(post(path, R"({"bill_uuid":"tab-1","payment_type_id":"not an id"})").status, 400u) << path;
  }
  struct Case {
    std::string_view path;
    std::string_view body;
    std::string_view want;
  };
  // Nothing has been stored for these bills yet. The two texts tell the lookups apart: the first
  // two routes look for a split payment, the last two for an issued bill.
  const Case cases[] = {
      {"/pos", kCardBody, R"({"error":"process payment not found"})"},
      {"/pos/reversal", kCardBody, R"({"error":"process payment not found"})"},
      {"/pos/reversal/issued_bill", kCardBody, R"({"error":"not found"})"},
      {"/process_payments/issued_bill", R"({"bill_uuid":"issued-1"})", R"({"error":"not found"})"},
  };
  for (const auto& c : cases) {
    auto reply = post(c.path, c.body);
    EXPECT_EQ(reply.status, 500u) << c.path;
    EXPECT_EQ(reply.body, c.want) << c.path;
  }

  // From here on the terminal declines. Its reason, WRONG_PIN, is passed on as the error text.
  terminal_.SetReply("Payment", fake_terminal::PaymentReply("Failure", "WRONG_PIN", "TX-9"));
  PutCard("tab-1", 20'000'000);
  auto declined = post("/pos", kCardBody);
  EXPECT_EQ(declined.status, 500u);
  EXPECT_EQ(declined.body, R"({"error":"WRONG_PIN"})");
  // A declined charge also removes the split payment from the bill, so it has to be added again
  // before another try.
  EXPECT_FALSE(store_->GetProcessPaymentByPaymentTypeId(ctx_, "tab-1", kCard));
}

TEST_F(TerminalPaymentRoutesTest, AnIssuedBillsPaymentsAreRebuiltAndListed) {
  DataStructures::IssuedBill issued;
  issued.UUId = "issued-1";
  issued.Timestamp = platform::Time::Now();
  DataStructures::PaymentTypeOnBill line;
  line.PaymentTypeID = kCard;
  line.TotalPrice = 12'000'000;
  // The same payment type twice, to show that the rebuilt list has one payment per type:
  // 12'000'000 + 12'000'000 gives the 24000000 expected below.
  issued.PaymentTypes = {line, line};
  ASSERT_TRUE(store_->CreateIssuedBill(ctx_, issued));
  auto rebuilt = post("/process_payments/issued_bill", R"({"bill_uuid":"issued-1"})");
  ASSERT_EQ(rebuilt.status, 200u) << rebuilt.body;
  // rfind with position 0 matches at the very start or not at all, so this is a test of the
  // answer's beginning.
  EXPECT_EQ(rebuilt.body.rfind(R"([{"bill_uuid":"issued-1","payment_type_id":"0000000000000000000000f2",)", 0), 0u)
      << rebuilt.body;
  EXPECT_NE(rebuilt.body.find(R"("amount":24000000)"), std::string::npos) << rebuilt.body;
  EXPECT_NE(rebuilt.body.find(R"("payment_type":{)"), std::string::npos) << rebuilt.body;
}

}  // namespace
}  // namespace HTTP_API::routes_pos_payments_test
