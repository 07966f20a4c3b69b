// The card-scheme rows of "/payment_integrations" over a real store: bodies, failure answers and the
// payload copy kept for error reports.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "libs/platform/context/background.h"
#include "onpremise-api/HTTP_API/routes_moje_karte_payments.h"
#include "onpremise-api/HTTP_API/test_service.h"

namespace HTTP_API::routes_moje_karte_payments_test {
namespace {

// Sent as the "User" header by post(), so it has to match a stored employee.
const platform::ObjectId kClerk = *platform::ObjectId::FromHex("0000000000000000000000a1");
// The two payment types differ in one switch: SetUp turns the card integration on for kCardScheme
// and leaves it at its default for kPlain.
const platform::ObjectId kCardScheme = *platform::ObjectId::FromHex("0000000000000000000000f1");
const platform::ObjectId kPlain = *platform::ObjectId::FromHex("0000000000000000000000f2");

// What a route's operation finds under "payload" in its request context.
platform::Result<std::string> keptPayload(Logic::Root&, const platform::Context& ctx, const auto&) {
  // The pointer is null when the request kept no payload. The answer is then "none", which the
  // tests notice because they also look for values that must survive.
  const auto* payload = ctx.ValueAs<std::string>(usercontext::PayloadKey);
  return payload ? *payload : std::string("none");
}

// Starts the service with one clerk, two payment types and one pending process payment, plus two
// test routes that echo the payload kept for error reports.
class MojeKarteRoutesTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = *platform::ObjectId::FromHex("0000000000000000000000c1");
    StoreCashRegister(cashRegister);
    DataStructures::Employee employee;
    employee.Id = kClerk;
    StoreEmployee(employee);
    // The real rows never send the kept payload back. These routes use the same body descriptions
    // as the real rows, so what they answer is what an error report would hold.
    Start([this](Group& api) {
      api.POST("/test/payload", {Call(logic_, [](Logic::Root& c, const platform::Context& ctx,
                                                 const DataStructures::MojeKarteIntegration& b) {
                                        return keptPayload(c, ctx, b);
                                      },
                                      {}, MojeKarteBody())
                                     .Run});
      api.POST("/test/refund_payload", {Call(logic_, [](Logic::Root& c, const platform::Context& ctx,
                                                        const DataStructures::MojeKarteIntegrationRefund& b) {
                                               return keptPayload(c, ctx, b);
                                             },
                                             {}, MojeKarteRefundBody())
                                            .Run});
    });
    DataStructures::PaymentType cardScheme, plain;
    cardScheme.Id = kCardScheme;
    // Switched on but not configured, so a refund gets as far as looking for the settings and
    // fails with "my cards config not found".
    cardScheme.MyCardsIntegration = true;  // no settings
    plain.Id = kPlain;
    ASSERT_TRUE(store_->CreatePaymentTypes(ctx_, {cardScheme, plain}, CurrentSet()));
    // Gives "tab-1" a pending payment, so requests for it get past that lookup and fail later.
    // "tab-2" has none and is answered "process payment not found".
    DataStructures::ProcessPayments payment;
    payment.BillUuid = "tab-1";
    payment.PaymentTypeId = kPlain;
    payment.Amount = 5'000'000;
    ASSERT_TRUE(store_->CreateProcessPayment(ctx_, payment));
  }

  void TearDown() override {
    // Waits for background work to end before the base fixture is taken down, and fails the test
    // if that takes more than 20 seconds.
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    ServiceTest::TearDown();
  }

  Reply post(std::string_view path, std::string body) {
    return Send(port_, http::verb::post, std::string(kAPIPath) + std::string(path), {{"User", kClerk.Hex()}},
                std::move(body));
  }
};

TEST_F(MojeKarteRoutesTest, RowsAnswerTheOperationsFailuresAndRefuseBadBodies) {
  const std::string plain = R"({"bill_uuid":"tab-1","payment_type_id":"0000000000000000000000f2","card_code":"42"})";
  // Same bill and payment type as above with an empty code: the different error shows that the
  // code is checked before the integration switch.
  const std::string noCard = R"({"bill_uuid":"tab-1","payment_type_id":"0000000000000000000000f2","card_code":""})";
  const std::string refund =
      R"({"payment_type":{"amount":5000000},"payment_type_id":"0000000000000000000000f1","card_code":"42"})";
  // No stored payment type has this id, so the lookup itself fails with "not found".
  const std::string unknownType =
      R"({"payment_type":{"amount":5000000},"payment_type_id":"0000000000000000000000ff","card_code":"42"})";
  struct Case {
    std::string path, body;
    unsigned status;
    std::string answer;  // empty: not compared
  };
  // The cases share one store and run in this order. The reversals come first, while "tab-1" still
  // has its process payment, because the payment further down removes it even though it is
  // refused.
  const Case cases[] = {
      {"/payment_integrations/moje_karte/reversal", noCard, 500, R"({"error":"MK CARD CODE INVALID"})"},
      {"/payment_integrations/moje_karte/reversal", plain, 500, R"({"error":"pos integration is disabled"})"},
      {"/payment_integrations/moje_karte/reversal", R"({"payment_type_id":12})", 400, ""},
      {"/payment_integrations/moje_karte", plain, 500, R"({"error":"pos integration is disabled"})"},
      {"/payment_integrations/moje_karte", R"({"bill_uuid":"tab-2","payment_type_id":"0000000000000000000000f2"})",
       500, R"({"error":"process payment not found"})"},
      {"/payment_integrations/moje_karte", "{not json", 400, ""},
      {"/payment_integrations/moje_karte/refund", refund, 500, R"({"error":"my cards config not found"})"},
      {"/payment_integrations/moje_karte/refund", unknownType, 500, R"({"error":"not found"})"},
      {"/payment_integrations/moje_karte/refund", R"({"payment_type":[]})", 400, ""},
  };
  for (const auto& c : cases) {
    auto reply = post(c.path, c.body);
    EXPECT_EQ(reply.status, c.status) << c.path << " " << c.body << ": " << reply.body;
    if (!c.answer.empty()) { EXPECT_EQ(reply.body, c.answer) << c.path << " " << c.body; }
  }
  // The refused reversal of an open bill left its record; the refused payment took it.
  auto left = store_->GetProcessPaymentsByUuid(ctx_, "tab-1");
  // A failed lookup and an empty list both count as gone.
  EXPECT_TRUE(!left || left->empty());
}

// Each body is checked in two ways: the card code must be absent, and other content must be
// present, since an empty or missing payload would pass the first check alone.
TEST_F(MojeKarteRoutesTest, KeptPayloadsHaveNoCardCode) {
  auto kept = post("/test/payload",
                   R"({"bill_uuid":"tab-1","payment_type_id":"0000000000000000000000f1",)"
                   R"("card_code":"6001234500001111"})");
  ASSERT_EQ(kept.status, 200u) << kept.body;
  EXPECT_EQ(kept.body.find("6001234500001111"), std::string::npos) << kept.body;
  EXPECT_NE(kept.body.find("tab-1"), std::string::npos) << kept.body;
  // The field name stays in the kept text: the code is blanked, not the field dropped.
  EXPECT_NE(kept.body.find("card_code"), std::string::npos) << kept.body;

  auto keptRefund = post("/test/refund_payload", R"({"payment_type":{"amount":5000000},)"
                                                 R"("payment_type_id":"0000000000000000000000f1",)"
                                                 R"("card_code":"6001234500001111"})");
  ASSERT_EQ(keptRefund.status, 200u) << keptRefund.body;
  EXPECT_EQ(keptRefund.body.find("6001234500001111"), std::string::npos) << keptRefund.body;
  // The amount stands in for the bill uuid here, as a refund body has none.
  EXPECT_NE(keptRefund.body.find("5000000"), std::string::npos) << keptRefund.body;
}

}  // namespace
}  // namespace HTTP_API::routes_moje_karte_payments_test
