/*
 * Checks the card terminal's operations in two settings: through the "/pos" routes with a fake
 * terminal on the network, and by direct calls with a scripted cloud link in the terminal's place.
 * In both, a test first sets what the other side will answer, then makes the request, then looks
 * at the answer, the progress status and the slip in the store. The provider has to be chosen
 * before a terminal call can succeed; the first fixture leaves that to each test, the second does
 * it in SetUp().
 */
#include <gtest/gtest.h>

#include <future>
#include <regex>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/HTTP_API/test_service.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "testing/fake_terminal/fake_terminal.h"

namespace HTTP_API::routes_pos_test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kCredential = "cG4tDhGtN2CplIS=";
// kCashier may issue bills and kBarred may not: SetUp() gives the second permission 122, which the
// refund route refuses.
const platform::ObjectId kCashier = *platform::ObjectId::FromHex("0000000000000000000000a1");
const platform::ObjectId kBarred = *platform::ObjectId::FromHex("0000000000000000000000a2");

// The /pos routes over a real store, with the register's terminal on the network played by the fake
// terminal, its credential and short pacing set for each test (fake_terminal::TerminalSettings).
class PosRoutesTest : public ServiceTest {
 protected:
  // Leaves the provider unchosen, so that tests can also look at the register before Choose().
  void SetUp() override {
    ServiceTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = *platform::ObjectId::FromHex("0000000000000000000000c1");
    cashRegister.CashRegisterSettings.PosIntegrationConfiguration = {
        false, "Besteron",
        platform::RawJSON(R"({"tid":"T-77","ip_address":")" + terminal_.Address() + R"("})")};
    StoreCashRegister(cashRegister);
    DataStructures::Employee employee;
    employee.Id = kCashier;
    employee.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>{200};
    StoreEmployee(employee);
    employee.Id = kBarred;
    employee.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>{122};
    StoreEmployee(employee);
    Start();
  }

  // Makes the register's configured terminal the one in use; a test calls it before its first
  // terminal request. An ASSERT that fails in here ends this helper and not the test that called
  // it.
  void Choose() {
    ASSERT_TRUE(store_->UpdateOnpremiseJwtToken(ctx_, "token", false));
    ASSERT_TRUE(store_->UpdateOnpremiseFirstDownload(ctx_, {}));
    auto chosen = logic_->Area<Logic::Payments>().InitPaymentProvider(ctx_);
    ASSERT_TRUE(chosen) << chosen.error().Message();
  }

  // The user is a pointer so that nullptr can stand for a request with no "User" header at all.
  Reply post(std::string_view path, std::string body, const platform::ObjectId* user = &kCashier) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (user) headers.emplace_back("User", user->Hex());
    return Send(port_, http::verb::post, std::string(kAPIPath) + "/pos" + std::string(path), headers,
                std::move(body));
  }
  Reply get(std::string_view path) { return Get(port_, std::string(kAPIPath) + "/pos" + std::string(path)); }

  // The uuid of a terminal request's answer {"error": error, "uuid": ...}; "" when it does not match.
  static std::string uuidOf(const Reply& reply, const std::string& error) {
    std::smatch m;
    // Static, so the pattern is compiled once. The raw string needs its own delimiter because the
    // pattern itself contains a bracket followed by a quote, which would end a plain one.
    static const std::regex answer(R"re(\{"error":"([^"]*)","uuid":"([0-9a-f-]{36})"\})re");
    // The whole body has to match, not a part of it, and a different error text also gives "", so
    // callers need to check just for an empty result.
    if (!std::regex_match(reply.body, m, answer) || m[1] != error) return "";
    return m[2];
  }

  fake_terminal::TerminalSettings terminalSettings_{kCredential};
  fake_terminal::Terminal terminal_{kCredential};
};

TEST_F(PosRoutesTest, PaymentsAreNumberedFromTheCounterAndTheirSlipsStored) {
  // Asked before Choose(): the status route answers without a provider too, with the idle status
  // -1.
  EXPECT_EQ(get("/check_payment_status").body, R"({"status":-1,"type":"000000000000000000000000"})");
  Choose();
  for (std::int64_t expected : {1, 2}) {
    // The client's uuid and bill number are there to be ignored. The route puts a fresh uuid and
    // -1 in their place, and -1 takes the next value of the counter, so the two rounds give 1 and
    // 2 and not 57.
    auto reply = post("/request_payment", R"({"uuid":"mine","bill_number":57,"amount":10000000})");
    ASSERT_EQ(reply.status, 200u) << reply.body;
    const auto uuid = uuidOf(reply, "success");
    ASSERT_FALSE(uuid.empty()) << reply.body;
    auto slip = store_->GetPosSlipById(ctx_, uuid);
    ASSERT_TRUE(slip) << slip.error().Message();
    EXPECT_EQ(slip->PosTransactionInfo.BillNumber, expected);
    EXPECT_EQ(slip->PosSlipAmounts.TotalAmount, 10000000);  // completed from the paid amount
    EXPECT_EQ(slip->PosTransactionInfo.TerminalId, "T-77");
    // The uuid in the answer is also the one sent to the terminal, so a slip can be traced to its
    // request. The text searched for has no closing quote: the ServiceID has to begin with the
    // uuid and may go on after it.
    EXPECT_NE(terminal_.Requests().back().Body.find(R"("ServiceID":")" + uuid), std::string::npos);
  }
  // Progress status 3 stands after an approved payment, 4 after a failed one, as the next test
  // shows.
  EXPECT_EQ(get("/check_payment_status").body, R"({"status":3,"type":"000000000000000000000000"})");
  auto removed = get("/remove_last_payment");
  EXPECT_EQ(removed.status, 200u);
  EXPECT_EQ(removed.body, "");
}

TEST_F(PosRoutesTest, RefusalsAndTheirAnswers) {
  Choose();
  // Refunds are answered from the "Payment" script as well, so this decline also meets the refund
  // below.
  terminal_.SetReply("Payment", fake_terminal::PaymentReply("Failure", "WRONG_PIN", "TX-2"));
  auto declined = post("/request_payment", R"({"amount":5000000})");
  EXPECT_EQ(declined.status, 500u);
  const auto declinedUuid = uuidOf(declined, "WRONG_PIN");
  ASSERT_FALSE(declinedUuid.empty()) << declined.body;
  // A declined payment leaves no slip, although its answer carries a uuid; the refused refund
  // below does leave one.
  EXPECT_FALSE(store_->GetPosSlipById(ctx_, declinedUuid));
  EXPECT_EQ(get("/check_payment_status").body, R"({"status":4,"type":"000000000000000000000000"})");

  // A refused refund keeps its slip of type 4.
  auto refund = post("/request_refund", R"({"amount":5000000,"transaction_id":"TX-1"})");
  // Any failed refund gives 400 and the fixed text REFUND_FAILED. The terminal's own reason is
  // found in the stored slip alone.
  EXPECT_EQ(refund.status, 400u);
  const auto refundUuid = uuidOf(refund, "REFUND_FAILED");
  ASSERT_FALSE(refundUuid.empty()) << refund.body;
  auto slip = store_->GetPosSlipById(ctx_, refundUuid);
  ASSERT_TRUE(slip);
  EXPECT_EQ(slip->PosSlipOutcome.TypeOfSlip, 4);
  EXPECT_EQ(slip->PosSlipOutcome.FailureReason, "WRONG_PIN");

  terminal_.SetReply("Payment", fake_terminal::PaymentReply("Success", "", "TX-3"));
  auto approved = post("/request_refund", R"({"amount":5000000})");
  EXPECT_EQ(approved.status, 200u) << approved.body;
  EXPECT_FALSE(uuidOf(approved, "success").empty());

  // Refunds pay out: only a stored employee who may issue bills asks for one, and nothing reaches the
  // terminal otherwise.
  const auto sent = terminal_.Requests().size();
  EXPECT_EQ(post("/request_refund", R"({"amount":1})", nullptr).body, R"({"error":"user does not have permission"})");
  auto barred = post("/request_refund", R"({"amount":1})", &kBarred);
  EXPECT_EQ(barred.status, 403u);
  EXPECT_EQ(terminal_.Requests().size(), sent);

  // An amount of the wrong kind fails while the body is read, before a uuid is made, so it is a
  // plain 400.
  EXPECT_EQ(post("/request_payment", R"({"amount":"ten"})").status, 400u);
  // The terminal now answers with an HTTP error of its own, and its status line becomes the error
  // text. Going back to Script mode lets the same request succeed.
  terminal_.SetMode(fake_terminal::Mode::Status500);
  auto diagnosis = post("/diagnosis", "");
  EXPECT_EQ(diagnosis.status, 500u);
  EXPECT_EQ(diagnosis.body, R"({"error":"status code is 500 Internal Server Error"})");
  terminal_.SetMode(fake_terminal::Mode::Script);
  EXPECT_EQ(post("/diagnosis", "").status, 200u);
}

// Choose() is left out here. The payment route passes the operation's error on with 500, while the
// refund route gives its usual 400; the terminal receives nothing in either case.
TEST_F(PosRoutesTest, WithoutAChosenProviderTheRegisterHasNoTerminal) {
  auto reply = post("/request_payment", R"({"amount":1000000})");
  EXPECT_EQ(reply.status, 500u);
  EXPECT_FALSE(uuidOf(reply, "not implemented").empty()) << reply.body;
  EXPECT_EQ(post("/request_refund", R"({"amount":1000000})").status, 400u);
  EXPECT_TRUE(terminal_.Requests().empty());
}

TEST_F(PosRoutesTest, TheStatusAnswersWhileAPaymentWaitsForTheTerminal) {
  Choose();
  terminal_.SetMode(fake_terminal::Mode::Hang);
  // The payment runs on its own thread, as its request stays open while the terminal hangs. The
  // future's destructor waits for that thread, so it cannot outlive the fixture if an assertion
  // fails.
  auto payment = std::async(std::launch::async, [this] { return post("/request_payment", R"({"amount":1})"); });
  // Without this wait the status could be asked before the payment has reached the terminal, and
  // the test would prove nothing.
  ASSERT_TRUE(terminal_.WaitForRequests(1));
  auto status = get("/check_payment_status");
  EXPECT_EQ(status.status, 200u);
  terminal_.Stop();  // the hanging answer ends: the payment fails
  // Must come after Stop(): until then the request is still waiting for the terminal's answer.
  auto answered = payment.get();
  EXPECT_EQ(answered.status, 500u) << answered.body;
}

// A cloud link that answers the terminal calls with the slip the test sets.
class ScriptedCloud : public Seams::AbsentCloud {
 public:
  // Handed out by value to both calls below, so a test sets it before the operation and may change
  // it between two operations.
  TarnoEndpointAPI_gRPC::PosData reply;

  platform::Result<TarnoEndpointAPI_gRPC::PosData> HandlePosIntegrationPayment(
      const platform::Context&, const TarnoEndpointAPI_gRPC::PosIntegrationPaymentRequest&) override {
    return reply;
  }
  platform::Result<TarnoEndpointAPI_gRPC::PosData> HandlePosIntegrationRevert(
      const platform::Context&, const TarnoEndpointAPI_gRPC::PosIntegrationRevertRequest&) override {
    return reply;
  }
};

// The terminal operations with the register's terminal driven by the cloud.
class CloudTerminalTest : public ServiceTest {
 protected:
  // The base class's link is replaced in the constructor, ahead of SetUp(). scripted_ already
  // exists here, since members are initialised before the constructor's body, and both pointers
  // share one object, so a test can still change its reply.
  CloudTerminalTest() { cloud_ = scripted_; }

  // There is no Start() here: the tests call the operations through logic_ and need no HTTP
  // server.
  void SetUp() override {
    ServiceTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.CashRegisterSettings.PosIntegrationConfiguration = {true, "Tandrix", platform::RawJSON("{}")};
    StoreCashRegister(cashRegister);
    ASSERT_TRUE(store_->UpdateOnpremiseJwtToken(ctx_, "token", false));
    ASSERT_TRUE(store_->UpdateOnpremiseFirstDownload(ctx_, {}));
    ASSERT_TRUE(logic_->Area<Logic::Payments>().InitPaymentProvider(ctx_));
  }

  void Reply(const std::string& uuid, int status) {
    // Cleared first, so that nothing from the previous reply is left in the next slip.
    scripted_->reply.Clear();
    scripted_->reply.mutable_slip()->mutable_outcome()->set_uuid(uuid);
    auto* outcome = scripted_->reply.mutable_slip()->mutable_outcome();
    outcome->set_status(TarnoEndpointAPI_gRPC::POS_TRANSACTION_STATUS(status));
  }

  // A request as the operation receives it, with none of the route's renaming: the uuid is fixed,
  // and the bill number is kept as given unless it is -1.
  static DataStructures::CardPaymentRequest Request(std::int64_t billNumber) {
    DataStructures::CardPaymentRequest r;
    r.Uuid = "request-uuid";
    r.Amount = 2000000;
    r.BillNumber = billNumber;
    r.Timestamp = platform::Time::Now();
    return r;
  }

  std::shared_ptr<ScriptedCloud> scripted_ = std::make_shared<ScriptedCloud>();
};

TEST_F(CloudTerminalTest, AGivenNumberIsKeptAndTheSlipStoredUnderTheCloudsUuid) {
  // Status 3 is a successful payment on the cloud's side.
  Reply("cloud-uuid-1", 3);
  auto paid = logic_->Area<Logic::Payments>().SendPaymentToPos(ctx_, Request(57));
  ASSERT_TRUE(paid) << paid.error().Message();
  EXPECT_EQ(paid->PosProviderInfo.Provider, "Tandrix");
  // The slip is found under the cloud's uuid, although the request came with "request-uuid".
  auto slip = store_->GetPosSlipById(ctx_, "cloud-uuid-1");
  ASSERT_TRUE(slip);
  EXPECT_EQ(slip->PosTransactionInfo.BillNumber, 57);
  // No counter value was taken for it.
  Reply("cloud-uuid-2", 3);
  // Asking for the counter now gives 1, which it could not if the request numbered 57 had taken a
  // value.
  ASSERT_TRUE(logic_->Area<Logic::Payments>().SendPaymentToPos(ctx_, Request(-1)));
  EXPECT_EQ(store_->GetPosSlipById(ctx_, "cloud-uuid-2")->PosTransactionInfo.BillNumber, 1);
  // A slip without a success status is a failed payment and is not kept.
  Reply("cloud-uuid-3", 0);
  EXPECT_EQ(logic_->Area<Logic::Payments>().SendPaymentToPos(ctx_, Request(-1)).error().Message(), "PAYMENT_FAILED");
  EXPECT_FALSE(store_->GetPosSlipById(ctx_, "cloud-uuid-3"));
}

TEST_F(CloudTerminalTest, AReversalSucceedsOnlyOnTheRevertedStatus) {
  // The cloud's status and the progress status are separate scales. The cloud's 3, a success for a
  // payment, fails a reversal and leaves progress at 4; the cloud's 6 lets it succeed and leaves
  // progress at 3.
  Reply("reversal-1", 3);
  EXPECT_EQ(logic_->Area<Logic::Payments>().SendReversalToPos(ctx_, "tx-1", Request(12), "paid-uuid").error().Message(),
            "PAYMENT_FAILED");
  EXPECT_EQ(logic_->Area<Logic::Payments>().GetPaymentInProgress().Status, 4);
  EXPECT_FALSE(store_->GetPosSlipById(ctx_, "reversal-1"));
  Reply("reversal-2", 6);
  ASSERT_TRUE(logic_->Area<Logic::Payments>().SendReversalToPos(ctx_, "tx-1", Request(12), "paid-uuid"));
  EXPECT_EQ(logic_->Area<Logic::Payments>().GetPaymentInProgress().Status, 3);
  auto slip = store_->GetPosSlipById(ctx_, "reversal-2");
  ASSERT_TRUE(slip);
  EXPECT_EQ(slip->PosTransactionInfo.BillNumber, 12);
  // A reversal's slip is of type 3, where the refused refund above kept one of type 4.
  EXPECT_EQ(slip->PosSlipOutcome.TypeOfSlip, 3);
}

// The store refuses a slip without uuid: an approved transaction whose slip can't be kept still stands
// (the money has moved), reported; a refused refund's failure stays a failure.
TEST_F(CloudTerminalTest, AnApprovedTransactionWhoseSlipCannotBeStoredStillStands) {
  // The request and the cloud's slip both go without a uuid, so there is none left to store the
  // slip under.
  auto nameless = Request(5);
  nameless.Uuid.clear();
  Reply("", 3);
  auto paid = logic_->Area<Logic::Payments>().SendPaymentToPos(ctx_, nameless);
  ASSERT_TRUE(paid) << paid.error().Message();
  EXPECT_EQ(logic_->Area<Logic::Payments>().GetPaymentInProgress().Status, 3);
  // The failed write shows up in the error reports and nowhere else: the payment's result and the
  // progress status are those of a success.
  EXPECT_EQ(reports_.CountContaining("storing an approved card slip"), 1u);

  Reply("", 6);
  EXPECT_TRUE(logic_->Area<Logic::Payments>().SendReversalToPos(ctx_, "tx-1", nameless, "paid-uuid"));
  EXPECT_EQ(reports_.CountContaining("storing a reversal slip"), 1u);

  // No refund call is scripted: the absent link refuses it, and the refund fails without data.
  nameless.TransactionId = "tx-1";
  auto refunded = logic_->Area<Logic::Payments>().SendSaleRefundToPos(ctx_, nameless);
  // A refund returns its error and its slip data side by side, so the absence of data is checked
  // separately from the error.
  EXPECT_EQ(refunded.Err.Message(), "PAYMENT_FAILED");
  EXPECT_FALSE(refunded.Data);
}

}  // namespace
}  // namespace HTTP_API::routes_pos_test
