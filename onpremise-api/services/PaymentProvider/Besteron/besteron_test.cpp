/*
 * Drives a Besteron provider against a fake terminal and checks the messages it sends, the slips
 * and errors it returns and the waits before each request. The fixture holds one Pacer on a clock
 * that moves only when the Pacer sleeps or a test sets it, so spacing is compared exactly. A test
 * changes the settings and the credential first, then makes a provider, sets the terminal's mode
 * or reply, and reads back its requests. The tests of overlapping and waiting requests use threads
 * and real time, and the last group builds providers from environment variables.
 */
#include "onpremise-api/services/PaymentProvider/Besteron/besteron.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <thread>
#include <regex>
#include <stdexcept>
#include <vector>

#include "testing/fake_terminal/fake_terminal.h"
#include "testing/support/reports.h"

namespace Besteron {
namespace {

using namespace std::chrono_literals;
using DataStructures::CardPaymentRequest;

// Given to both the provider and the fake terminal. The payment test expects it after "Basic " in
// the request and in no captured report.
constexpr const char* kCredential = "dXNlcjpzZWNyZXQ=";

// A clock that only the sleeper moves, so spacing is exact and no test sleeps.
struct FakeTime {
  // Read by the Pacer as its clock. Tests also set it by hand to let time pass between requests.
  platform::Time now = platform::Time::Date(2024, 3, 5, 12, 0, 0, 0, platform::Zone());
  // One entry for each sleep the Pacer asks for, in order, so back() is the latest spacing.
  std::vector<platform::Duration> waits;
};

class BesteronTest : public ::testing::Test {
 protected:
  // With the default of 120 s, a terminal that does not answer would hold a test up for two
  // minutes.
  BesteronTest() { settings_.HTTPTimeout = 5s; }

  // Made on the first call with a copy of settings_, so a test that changes the settings must do
  // so before its first provider() or pacer(). Later calls return the same object, which keeps the
  // end of the last payment across providers.
  Pacer& pacer() {
    if (!pacer_) {
      pacer_ = std::make_unique<Pacer>(
          settings_, [this] { return time_.now; },
          [this](platform::Duration d) {
            // The clock moves by exactly the recorded wait, so when the sleeper returns the
            // spacing is over for the Pacer too.
            time_.waits.push_back(d);
            time_.now = time_.now.Add(d);
          });
    }
    return *pacer_;
  }

  // The provider takes credential_ as it stands at this call, and holds the fixture's Pacer by
  // reference, so it must not outlive the fixture.
  Besteron provider(std::string address = {}) {
    DataStructures::PosIntegrationConfiguration c;
    c.Provider = "Besteron";
    if (address.empty()) address = terminal_.Address();
    // The address is pasted into the JSON text unescaped, so it must hold no quotes or
    // backslashes.
    c.Data = platform::RawJSON{R"({"tid":"T-77","ip_address":")" + address + R"("})"};
    return Besteron(c, credential_, pacer());
  }

  // Amounts count millionths of a euro: the default 10000000 goes out as 10.
  static CardPaymentRequest request(std::int64_t amount = 10000000) {
    CardPaymentRequest r;
    r.Uuid = "6f1c2a3b-0000-4000-8000-000000000001";
    r.Amount = amount;
    r.BillNumber = -1;
    // In a zone of its own: the message must carry the clock time 14:07:09 as set here, with no
    // offset after it.
    r.Timestamp = platform::Time::Date(2024, 3, 5, 14, 7, 9, 0, platform::Zone::Fixed(3600));
    return r;
  }

  // Declared first, so it is built before the other members and destroyed after them.
  test_support::ReportCollector reports_;
  platform::Context ctx_;
  Settings settings_;
  std::string credential_ = kCredential;
  FakeTime time_;
  std::unique_ptr<Pacer> pacer_;
  fake_terminal::Terminal terminal_{kCredential};
};

TEST_F(BesteronTest, PaymentMessageHasEveryKeyInOrderAndTheSlipComesFromTheReply) {
  auto p = provider();
  auto out = p.SendPaymentToPoS(ctx_, request());
  ASSERT_TRUE(out.Ok()) << out.Err.Message();

  auto sent = terminal_.Requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Authorization, std::string("Basic ") + kCredential);
  // The SaleID is not known in advance, so its 36 characters are replaced by a fixed letter and
  // the rest of the body can be compared as a whole.
  const std::string body = std::regex_replace(sent[0].Body, std::regex(R"("SaleID":"[0-9a-f-]{36}")"),
                                              R"("SaleID":"S")");
  // Comparing the whole text, not the parsed JSON, also pins the order of the keys and the short
  // number form: 10, not 10.0.
  EXPECT_EQ(body,
            R"({"SaleToPOIRequest":{"MessageHeader":{"MessageCategory":"Payment","MessageClass":"Service",)"
            R"("MessageType":"Request","POIID":"T-77","ProtocolVersion":"3.1","SaleID":"S",)"
            R"("ServiceID":"6f1c2a3b-0000-4000-8000-000000000001"},"PaymentRequest":{"PaymentData":)"
            R"({"PaymentType":"Normal"},"PaymentTransaction":{"AmountsReq":{"Currency":"EUR",)"
            R"("RequestedAmount":10,"TipAmount":0}},"SaleData":{"SaleTransactionID":)"
            R"({"TimeStamp":"2024-03-05T14:07:09","TransactionID":"6f1c2a3b-0000-4000-8000-000000000001"}}}}})");

  const auto& slip = out.Slip;
  EXPECT_EQ(slip.PosSlipOutcome.Uuid, request().Uuid);
  // Across these tests type 0 is a payment that went through, 1 a failed payment, 3 a refund or
  // reversal that went through and 4 a failed refund.
  EXPECT_EQ(slip.PosSlipOutcome.TypeOfSlip, 0);
  EXPECT_EQ(slip.PosSlipOutcome.Status, DataStructures::PosTransactionStatusSuccess);
  EXPECT_EQ(slip.PosSlipAmounts.PaidAmount, 10000000);
  // The amount goes into PaidAmount alone. The cloud provider's slip fills the total as well.
  EXPECT_EQ(slip.PosSlipAmounts.TotalAmount, 0);
  EXPECT_EQ(slip.PosSlipAmounts.Currency, "EUR");
  EXPECT_EQ(slip.CardData.Mode, "CONTACTLESS");
  EXPECT_EQ(slip.CardData.CardNumberMasked, "************1234");
  EXPECT_EQ(slip.CardData.AuthorizationCode, "AUTH42");
  EXPECT_EQ(slip.PosTransactionInfo.TerminalId, "T-77");
  EXPECT_EQ(slip.PosTransactionInfo.TransactionId, "TX-1");
  EXPECT_EQ(slip.PosTransactionInfo.Vendor, "CARDBRAND");
  // The service id is the request's own Uuid, while the sale id is the 36-character value masked
  // in the body above.
  EXPECT_EQ(slip.PosTransactionInfo.ServiceId, request().Uuid);
  EXPECT_EQ(slip.PosTransactionInfo.SaleId.size(), 36u);
  // The request carried -1, so this value is not a copy of it.
  EXPECT_EQ(slip.PosTransactionInfo.BillNumber, 0);
  for (const auto& m : reports_.Messages()) EXPECT_EQ(m.find(kCredential), std::string::npos) << m;
}

TEST_F(BesteronTest, AmountsGoOutRoundedToCentsHalfToEvenInShortestForm) {
  // 12.345 and 12.355 lie halfway between two cents and go to the even one, 12.34 and 12.36;
  // rounding half up would give 12.35 for the first. -2.5 shows that no trailing zero is written.
  const std::pair<std::int64_t, std::string> cases[] = {
      {12345000, "12.34"}, {12355000, "12.36"}, {10000000, "10"}, {-2500000, "-2.5"}};
  auto p = provider();
  for (const auto& [amount, text] : cases) {
    (void)p.SendPaymentToPoS(ctx_, request(amount));
    // The comma ends the number, so "10" cannot match the start of a longer one such as 10.5.
    EXPECT_NE(terminal_.Requests().back().Body.find(R"("RequestedAmount":)" + text + ","), std::string::npos)
        << text;
  }
}

TEST_F(BesteronTest, RefusalsFollowTheErrorConditionTable) {
  struct Case {
    bool refund;
    std::string result, condition;
    platform::Error err;
    int type;
    DataStructures::PosTransactionStatus status;
  };
  // IN_PROGRESS gives the in-progress status for a refund only; a payment with the same condition
  // counts as failed. Values are compared exactly, unlike key names: "wrong_pin" and "success"
  // both end as PAYMENT_FAILED.
  const Case cases[] = {
      {false, "Failure", "WRONG_PIN", ErrPosWrongPin, 1, DataStructures::PosTransactionStatusFailed},
      {true, "Failure", "WRONG_PIN", ErrPosWrongPin, 4, DataStructures::PosTransactionStatusFailed},
      {true, "Failure", "IN_PROGRESS", ErrPosInProgress, 4, DataStructures::PosTransactionStatusInProgress},
      {false, "Failure", "IN_PROGRESS", ErrPosInProgress, 1, DataStructures::PosTransactionStatusFailed},
      {false, "Failure", "CURRENCY_DOES_NOT_MATCH_MERCHANT", ErrPosCurrencyMatch, 1,
       DataStructures::PosTransactionStatusFailed},
      {false, "Failure", "wrong_pin", ErrPosPaymentFailed, 1, DataStructures::PosTransactionStatusFailed},
      {false, "Failure", "", ErrPosPaymentFailed, 1, DataStructures::PosTransactionStatusFailed},
      {false, "success", "", ErrPosPaymentFailed, 1, DataStructures::PosTransactionStatusFailed},
      {true, "Success", "", platform::Error(), 3, DataStructures::PosTransactionStatusSuccess},
  };
  auto p = provider();
  for (const auto& c : cases) {
    // A refund is also a message of the "Payment" category and differs by its PaymentType, so one
    // reply serves both operations.
    terminal_.SetReply("Payment", fake_terminal::PaymentReply(c.result, c.condition, "TX-9"));
    auto out = c.refund ? p.SendRefundToPoS(ctx_, request()) : p.SendPaymentToPoS(ctx_, request());
    const std::string label = c.result + "/" + c.condition + (c.refund ? " refund" : " payment");
    EXPECT_TRUE(out.Err == c.err) << label << ": " << out.Err.Message();
    EXPECT_EQ(out.Slip.PosSlipOutcome.TypeOfSlip, c.type) << label;
    EXPECT_EQ(out.Slip.PosSlipOutcome.Status, c.status) << label;
    // The slip keeps the terminal's own text even where the error is the general one: "wrong_pin"
    // stays readable beside PAYMENT_FAILED.
    EXPECT_EQ(out.Slip.PosSlipOutcome.FailureReason, c.condition) << label;
    EXPECT_EQ(terminal_.Requests().back().PaymentType, c.refund ? "Refund" : "Normal") << label;
  }
}

// The same broken answer gives a different error for each operation, and a failed payment still
// comes with a slip of type 1.
TEST_F(BesteronTest, BrokenAnswers) {
  auto p = provider();
  terminal_.SetMode(fake_terminal::Mode::Status500);
  auto diagnosis = p.GetDiagnosis(ctx_);
  ASSERT_FALSE(diagnosis);
  // The diagnosis passes the HTTP status on, whereas the payment below replaces it with
  // PAYMENT_FAILED.
  EXPECT_EQ(diagnosis.error().Message(), "status code is 500 Internal Server Error");
  auto payment = p.SendPaymentToPoS(ctx_, request());
  EXPECT_TRUE(payment.Err == ErrPosPaymentFailed);
  EXPECT_EQ(payment.Slip.PosSlipOutcome.TypeOfSlip, 1);
  EXPECT_EQ(payment.Slip.PosSlipOutcome.Status, DataStructures::PosTransactionStatusFailed);

  terminal_.SetMode(fake_terminal::Mode::Empty200);
  EXPECT_TRUE(p.SendPaymentToPoS(ctx_, request()).Err == ErrPosPaymentFailed);
  EXPECT_TRUE(p.GetDiagnosis(ctx_).error() == ErrHostNotReachable);
  EXPECT_TRUE(p.GetPoSReconciliation(ctx_, "AcquirerReconciliation").error() == ErrHostNotReachable);
  EXPECT_TRUE(p.GetTransactionData(ctx_, "u").error() == ErrGettingTransactionFailed);
  auto withId = request();
  // With a transaction id the reversal itself is the first request, so the error is
  // REVERSAL_FAILED and not that of a status query.
  withId.TransactionId = "TX-1";
  EXPECT_TRUE(p.SendReversalToPoS(ctx_, withId).Err == ErrReversalFailed);

  terminal_.SetMode(fake_terminal::Mode::NotJson);
  auto notJson = p.SendPaymentToPoS(ctx_, request());
  EXPECT_TRUE(notJson.Err == ErrPosPaymentFailed);
  EXPECT_EQ(notJson.Slip.PosSlipOutcome.TypeOfSlip, 1);
}

TEST_F(BesteronTest, RepliesAreReadWhateverTheCaseOfTheirKeys) {
  // Changes the key names alone: the values TX-1 and CONTACTLESS checked below keep their
  // capitals.
  terminal_.SetLowerCaseKeys(true);
  auto p = provider();
  auto out = p.SendPaymentToPoS(ctx_, request());
  ASSERT_TRUE(out.Ok()) << out.Err.Message();
  EXPECT_EQ(out.Slip.PosTransactionInfo.TransactionId, "TX-1");
  EXPECT_EQ(out.Slip.CardData.Mode, "CONTACTLESS");
  EXPECT_TRUE(p.GetDiagnosis(ctx_));
}

TEST_F(BesteronTest, SpacingAfterAPaymentAndOtherwise) {
  auto p = provider();
  (void)p.SendPaymentToPoS(ctx_, request());  // the first request waits the minimum delay
  ASSERT_EQ(time_.waits.size(), 1u);
  EXPECT_EQ(time_.waits[0], 2s);
  // Exchanges take no time on the fake clock, so this is both the moment the payment was sent and
  // the moment it ended.
  const auto paymentEnd = time_.now;

  // 3 s of the 10 s window have passed, which leaves 7 s; that is more than the minimum delay of 2
  // s, so the window decides.
  time_.now = paymentEnd.Add(3s);
  ASSERT_TRUE(p.GetDiagnosis(ctx_));
  EXPECT_EQ(time_.waits.back(), 7s);  // sent 10 s after the payment ended

  // The window is long over after 30 s, so only the minimum delay is left.
  time_.now = paymentEnd.Add(30s);
  ASSERT_TRUE(p.GetDiagnosis(ctx_));
  EXPECT_EQ(time_.waits.back(), 2s);  // a diagnosis does not move the window

  // A payment that fails at the transport still moves the window.
  terminal_.Stop();
  // Moves well past the first payment's window, so that a long wait later can come only from the
  // failed payment.
  time_.now = time_.now.Add(60s);
  EXPECT_FALSE(p.SendPaymentToPoS(ctx_, request()).Ok());
  EXPECT_FALSE(p.GetDiagnosis(ctx_));
  // The clock stands still between the failure and the diagnosis, so the whole window is due. If
  // failed payments did not count, this would be 2 s.
  EXPECT_EQ(time_.waits.back(), 10s);
}

TEST_F(BesteronTest, ReversalPaths) {
  auto p = provider();
  // Without a terminal transaction id the status query comes first and names it.
  auto byStatus = request();
  // Goes out as the SaleID of the status query's MessageReference, which is how the terminal is
  // asked for the payment.
  byStatus.OriginalUuid = "orig-uuid";
  auto out = p.SendReversalToPoS(ctx_, byStatus);
  ASSERT_TRUE(out.Ok()) << out.Err.Message();
  auto sent = terminal_.Requests();
  // The status query comes before the reversal here, so none follows it.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Category, "TransactionStatus");
  EXPECT_NE(sent[0].Body.find(R"("MessageReference":{"SaleID":"orig-uuid"})"), std::string::npos);
  EXPECT_EQ(sent[1].Category, "Reversal");
  // The request had no transaction id, so TX-1 can only come from the status reply.
  EXPECT_NE(sent[1].Body.find(R"("POITransactionID":{"TimeStamp":"","TransactionID":"TX-1"}},)"
                              R"("ReversalReason":"CustCancel")"),
            std::string::npos);
  EXPECT_EQ(out.Slip.PosSlipOutcome.TypeOfSlip, 3);
  EXPECT_EQ(out.Slip.PosSlipOutcome.Status, DataStructures::PosTransactionStatusReverted);
  // Taken from the terminal's reply, whereas a payment's slip carries the request's Uuid here.
  EXPECT_EQ(out.Slip.PosTransactionInfo.ServiceId, "reply-service-id");
  EXPECT_EQ(out.Slip.PosTransactionInfo.TransactionId, "TX-1");

  // A status query that fails first: nothing is reversed.
  terminal_.SetReply("TransactionStatus", fake_terminal::StatusReply("Failure", "TX-1"));
  EXPECT_TRUE(p.SendReversalToPoS(ctx_, byStatus).Err == ErrGettingTransactionFailed);
  // Two requests were there before, so the third is the status query and no reversal followed it.
  EXPECT_EQ(terminal_.Requests().size(), 3u);
  EXPECT_EQ(terminal_.Requests().back().Category, "TransactionStatus");

  // The terminal accepted the reversal but the status query after it fails: still a reversal.
  auto withId = request();
  // With an id the order turns round: the reversal goes first and the status query after it. The
  // failing status reply set above is still in force, so that second query fails.
  withId.TransactionId = "TX-5";
  withId.OriginalUuid = "orig-uuid";
  terminal_.SetReply("Reversal", fake_terminal::ReversalReply("Success", "TX-5"));
  auto accepted = p.SendReversalToPoS(ctx_, withId);
  // An error here would tell the caller that the payment still stands, although the terminal has
  // already reversed it.
  ASSERT_TRUE(accepted.Ok()) << accepted.Err.Message();
  EXPECT_EQ(accepted.Slip.PosSlipOutcome.Status, DataStructures::PosTransactionStatusReverted);
  EXPECT_EQ(accepted.Slip.PosTransactionInfo.TransactionId, "TX-5");
  // The failed query is reported once instead of being returned.
  EXPECT_EQ(reports_.CountContaining("status after an accepted reversal"), 1u);

  // A reversal that the terminal itself refuses is an error, unlike the failed query after an
  // accepted one.
  terminal_.SetReply("Reversal", fake_terminal::ReversalReply("Failure", "TX-5"));
  EXPECT_TRUE(p.SendReversalToPoS(ctx_, withId).Err == ErrReversalFailed);
}

TEST_F(BesteronTest, NothingIsSentWithoutCredentialOrToAnAddressThatIsNoTerminal) {
  credential_.clear();
  {
    auto p = provider();
    // A payment hides the cause behind PAYMENT_FAILED, while the diagnosis names the missing
    // credential.
    EXPECT_TRUE(p.SendPaymentToPoS(ctx_, request()).Err == ErrPosPaymentFailed);
    EXPECT_TRUE(p.GetDiagnosis(ctx_).error() == ErrNoCredential);
  }
  credential_ = kCredential;
  // Each entry breaks the form host[:port][/path] in its own way: a user part, a query, a scheme,
  // a space, and no host at all.
  for (std::string bad : {"user@127.0.0.1:1", "127.0.0.1:1?x=1", "http://127.0.0.1", "127.0.0.1:1 /x", ""}) {
    // An empty string would make provider() fall back to the fake terminal's address, so "/"
    // stands for the address without a host.
    auto p = provider(bad.empty() ? "/" : bad);
    EXPECT_TRUE(p.GetDiagnosis(ctx_).error() == ErrBadAddress) << bad;
  }
  // Covers the missing credential and every bad address together: no request may have arrived so
  // far.
  EXPECT_TRUE(terminal_.Requests().empty());
  auto withPath = provider(terminal_.Address() + "/api/terminal");
  EXPECT_TRUE(withPath.GetDiagnosis(ctx_));
}

TEST_F(BesteronTest, AHangingTerminalEndsWithTheDeadlineAndACancelledRequestSendsNothing) {
  // Must come before provider(), because the Pacer copies the settings when it is made.
  settings_.HTTPTimeout = 300ms;
  auto p = provider();
  terminal_.SetMode(fake_terminal::Mode::Hang);
  EXPECT_FALSE(p.GetDiagnosis(ctx_));

  auto [cancelled, cancel] = ctx_.WithCancel();
  cancel();
  // The hanging request may already be counted, so the test compares with this number and not with
  // zero.
  const auto before = terminal_.Requests().size();
  EXPECT_FALSE(p.SendPaymentToPoS(cancelled, request()).Ok());
  EXPECT_EQ(terminal_.Requests().size(), before);
}

TEST_F(BesteronTest, OneExchangeAtATimeWhateverTheRequestsThatComeTogether) {
  settings_.MinDelay = 1ms;
  // A Pacer with the real clock and a real sleep, since the terminal's delay below passes in real
  // time.
  Pacer real(
      settings_, [] { return platform::Time::Now(); }, [](platform::Duration d) { std::this_thread::sleep_for(d); });
  DataStructures::PosIntegrationConfiguration c;
  c.Data = platform::RawJSON{R"({"tid":"T-77","ip_address":")" + terminal_.Address() + R"("})"};
  Besteron p(c, kCredential, real);
  // Makes an overlap visible: a second request sent before the first answer would arrive less than
  // 150 ms after it.
  terminal_.SetDelay(150ms);
  // Without the async policy the call could be put off until get(), and the two would run one
  // after the other by themselves.
  auto first = std::async(std::launch::async, [&] { return p.GetDiagnosis(ctx_); });
  auto second = std::async(std::launch::async, [&] { return p.GetDiagnosis(ctx_); });
  EXPECT_TRUE(first.get());
  EXPECT_TRUE(second.get());
  auto sent = terminal_.Requests();
  ASSERT_EQ(sent.size(), 2u);
  // The second request reached the terminal only after the first was answered.
  EXPECT_GE(sent[1].At - sent[0].At, 150ms);
}

// While one exchange holds the turn, a request whose deadline passes or that is cancelled gives up
// without running; an exchange that ends in a throw still passes the turn on.
TEST_F(BesteronTest, AWaiterGivesUpWithItsContextAndTheTurnPassesOnHoweverAnExchangeEnds) {
  // Taken once on this thread, since pacer() makes the object without a lock.
  Pacer& paced = pacer();
  // The first promise says that the exchange is inside its turn, the second lets it finish.
  std::promise<void> holding, release;
  auto held = holding.get_future();
  auto released = release.get_future();
  auto first = std::async(std::launch::async, [&] {
    return paced.Run(ctx_, false, [&] {
      holding.set_value();
      released.wait();
    });
  });
  // Without this wait a request below could take the turn first and run.
  held.wait();

  std::atomic<int> ran = 0;
  auto [timed, stopTimer] = ctx_.WithTimeout(50ms);
  auto expired = paced.Run(timed, false, [&] { ++ran; });
  ASSERT_FALSE(expired);
  // The caller can tell a deadline from a cancellation: the second waiter below must end with
  // ErrCanceled instead.
  EXPECT_TRUE(expired.error().Is(platform::ErrDeadlineExceeded)) << expired.error().Message();
  auto [cancelled, cancel] = ctx_.WithCancel();
  auto third = std::async(std::launch::async, [&] { return paced.Run(cancelled, false, [&] { ++ran; }); });
  std::this_thread::sleep_for(30ms);  // most likely waiting by now; cancelled before it waits fails alike
  cancel();
  auto gaveUp = third.get();
  ASSERT_FALSE(gaveUp);
  EXPECT_TRUE(gaveUp.error().Is(platform::ErrCanceled)) << gaveUp.error().Message();
  EXPECT_EQ(ran, 0);

  // Must come before first.get(), which would otherwise wait for an exchange that cannot end.
  release.set_value();
  EXPECT_TRUE(first.get());
  // The exception reaches the caller of Run unchanged; the next call shows that the turn was still
  // given back.
  EXPECT_THROW((void)paced.Run(ctx_, false, [] { throw std::runtime_error("terminal gone"); }), std::runtime_error);
  EXPECT_TRUE(paced.Run(ctx_, false, [&] { ++ran; }));
  EXPECT_EQ(ran, 1);
}

// The process's providers share one Pacer, made once, but each sends the credential the environment held
// when it was made: a register given another terminal, or a test after another, is not held to the first.
TEST(BesteronSettings, EachProviderSendsTheCredentialSetWhenItWasMade) {
  test_support::ReportCollector reports;
  const platform::Context ctx;
  auto providerFor = [](const fake_terminal::Terminal& terminal) {
    DataStructures::PosIntegrationConfiguration c;
    c.Data = platform::RawJSON{R"({"tid":"T-77","ip_address":")" + terminal.Address() + R"("})"};
    return Besteron::New(c);
  };
  // Two rounds in one process: the second would fail if the credential of the first were kept
  // along with the shared Pacer.
  for (const std::string credential : {"Zmlyc3Q6b25l", "c2Hhy98sLqN3sl=="}) {
    fake_terminal::Terminal terminal{credential};
    std::shared_ptr<Besteron> provider;
    {
      // The credential is in the environment only within this block, so the provider must be made
      // inside it.
      fake_terminal::TerminalSettings settings(credential);
      provider = providerFor(terminal);
    }
    // Taken when made: the variable put back since does not change what this provider sends.
    EXPECT_TRUE(provider->GetDiagnosis(ctx)) << credential;
    ASSERT_EQ(terminal.Requests().size(), 1u) << credential;
    EXPECT_EQ(terminal.Requests()[0].Authorization, "Basic " + credential);
    // Made after the settings went back (no credential): it sends nothing.
    EXPECT_TRUE(providerFor(terminal)->GetDiagnosis(ctx).error() == ErrNoCredential) << credential;
    // Still the one request of the first provider, so the refusal came before anything was sent.
    EXPECT_EQ(terminal.Requests().size(), 1u) << credential;
  }
}

TEST(BesteronSettings, EnvDuration) {
  // "30" has no unit and "abc" is no duration, so both give the fallback, as the empty text does.
  // No parsed value equals the fallback of 10 s, so the two cannot be confused.
  const std::pair<const char*, platform::Duration> cases[] = {
      {"30s", 30s}, {"1m30s", 90s}, {"30", 10s}, {"abc", 10s}, {"", 10s}};
  for (const auto& [text, want] : cases) {
    ::setenv("BESTERON_TEST_WINDOW", text, 1);
    EXPECT_EQ(envDuration("BESTERON_TEST_WINDOW", 10s), want) << text;
  }
  ::unsetenv("BESTERON_TEST_WINDOW");
  EXPECT_EQ(envDuration("BESTERON_TEST_WINDOW", 10s), 10s);
}

}  // namespace
}  // namespace Besteron
