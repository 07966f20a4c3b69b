/*
 * Runs the provider over a real cloud link against a fake cloud that records each call and answers
 * with a prepared reply or status. The tests look at both ends: what request, metadata and
 * deadline arrived at the cloud, and what slip and error came back to the caller. The fixture
 * starts undialled, so a test calls Connect() before it expects anything to reach the cloud.
 * Replies and statuses are set per method name and have to be in place before the provider call
 * that meets them.
 */
#include "onpremise-api/services/PaymentProvider/Cloud/cloud.h"

#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"
#include "testing/support/reports.h"
#include "testing/support/sanitizers.h"

namespace Cloud {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
using DataStructures::CardPaymentRequest;

// The provider over a real cloud link dialled to the fake cloud.
class CloudProviderTest : public gRPCLogic::CloudLinkTest {
 protected:
  void SetUp() override {
    CloudLinkTest::SetUp();
    // The base fixture owns the link, so this shared_ptr has a deleter that does nothing; an
    // ordinary one would delete the link a second time. The provider therefore does not keep the
    // link alive, and must not be used after the base fixture has let it go.
    link_shared_ = std::shared_ptr<gRPCLogic::CloudLink>(link_.get(), [](gRPCLogic::CloudLink*) {});
    provider_ = NewCloudPaymentProvider(link_shared_);
  }

  static CardPaymentRequest request() {
    CardPaymentRequest r;
    r.Uuid = "req-uuid";
    r.Amount = 12500000;
    r.BillNumber = 41;
    // The 500000000 ns are half a second, so that a conversion to whole seconds would show: the
    // payment test expects 1704067200500, whose last three digits are this half second.
    r.Timestamp = platform::Time::Date(2024, 1, 1, 0, 0, 0, 500000000, platform::Zone());
    return r;
  }

  // Carries ids at two levels on purpose, pos_id "pos-7" outside and terminal_id "term-9" inside
  // the slip, and a uuid that differs from the request's, so that a test can tell which source
  // won.
  static pb::PosData approved() {
    pb::PosData d;
    d.set_pos_id("pos-7");
    d.set_transaction_id("cloud-tx");
    d.set_vendor("vendor-a");
    auto* slip = d.mutable_slip();
    slip->mutable_outcome()->set_uuid("cloud-uuid");
    // The wire status is given as a bare 3; the payment test expects it to arrive as
    // PosTransactionStatusSuccess.
    slip->mutable_outcome()->set_status(pb::POS_TRANSACTION_STATUS(3));
    slip->mutable_card_data()->set_card_type("DEBIT");
    slip->mutable_transaction_info()->set_terminal_id("term-9");
    return d;
  }

  test_support::ReportCollector reports_;
  std::shared_ptr<gRPCLogic::CloudLink> link_shared_;
  std::shared_ptr<CloudPaymentProvider> provider_;
};

TEST_F(CloudProviderTest, APaymentGoesOutWithTheLinksConventionsAndItsReplyBecomesTheSlip) {
  Connect("token-1");
  cloud_->SetReply("HandlePosIntegrationPayment", approved());
  auto out = provider_->SendPaymentToPoS(ctx_, request());
  ASSERT_TRUE(out.Ok()) << out.Err.Message();

  auto calls = cloud_->CallsTo("HandlePosIntegrationPayment");
  ASSERT_EQ(calls.size(), 1u);
  auto sent = calls[0].Request<pb::PosIntegrationPaymentRequest>();
  EXPECT_EQ(sent.amount(), 12500000);
  EXPECT_EQ(sent.reference(), "req-uuid");
  EXPECT_EQ(sent.bill_number(), 41);
  // Midnight of 1 January 2024 is 1704067200 s, here in milliseconds plus the 500 of the request's
  // fraction.
  EXPECT_EQ(sent.timestamp(), 1704067200500);
  EXPECT_EQ(calls[0].metadata.find("token")->second, "token-1");
  auto deadline = calls[0].DeadlineAfterArrival();
  ASSERT_TRUE(deadline);
  // The deadline is 660 s, and some of it has passed on arrival; a bound of 600 s leaves a minute
  // for a slow run and still tells it from the 5 s of the diagnosis.
  EXPECT_GT(*deadline, std::chrono::seconds(600));

  const auto& slip = out.Slip;
  EXPECT_EQ(slip.PosSlipOutcome.Uuid, "cloud-uuid");
  EXPECT_EQ(slip.PosSlipOutcome.Status, DataStructures::PosTransactionStatusSuccess);
  // The reply sets no slip type, so this is the type the provider gives an answered payment; a
  // failed one gets 1, as FailuresAnswerFailedSlips shows.
  EXPECT_EQ(slip.PosSlipOutcome.TypeOfSlip, 0);
  EXPECT_EQ(slip.CardData.Mode, "DEBIT");
  EXPECT_EQ(slip.PosTransactionInfo.TerminalId, "term-9");  // the slip's own id over pos_id
  EXPECT_EQ(slip.PosTransactionInfo.TransactionId, "cloud-tx");
  // The reply has neither bill number nor amounts, so these values come from the request.
  EXPECT_EQ(slip.PosTransactionInfo.BillNumber, 41);
  EXPECT_EQ(slip.PosSlipAmounts.TotalAmount, 12500000);
}

TEST_F(CloudProviderTest, AReplyWithoutSlipKeepsTheRequestsValuesAndStatusZero) {
  Connect();
  pb::PosData bare;
  bare.set_pos_id("pos-7");
  cloud_->SetReply("HandlePosIntegrationRefund", bare);
  auto withId = request();
  // A refund without a transaction id would end before the call, and the prepared reply would
  // never be used.
  withId.TransactionId = "tx-1";
  auto out = provider_->SendRefundToPoS(ctx_, withId);
  ASSERT_TRUE(out.Ok());
  EXPECT_EQ(out.Slip.PosSlipOutcome.Status, DataStructures::PosTransactionStatusUndefined);
  EXPECT_EQ(out.Slip.PosSlipOutcome.TypeOfSlip, 3);
  EXPECT_EQ(out.Slip.PosSlipAmounts.PaidAmount, 12500000);
  EXPECT_EQ(out.Slip.PosSlipAmounts.TotalAmount, 12500000);
  EXPECT_EQ(out.Slip.PosSlipAmounts.Currency, "EUR");
  // With no slip in the reply there is no terminal id to prefer, so the outer pos_id fills the
  // field.
  EXPECT_EQ(out.Slip.PosTransactionInfo.TerminalId, "pos-7");
  // A refund refers to the terminal's transaction, not to the request's own uuid as a payment
  // does.
  EXPECT_EQ(cloud_->CallsTo("HandlePosIntegrationRefund")[0].Request<pb::PosIntegrationRefundRequest>().reference(),
            "tx-1");
}

TEST_F(CloudProviderTest, FailuresAnswerFailedSlips) {
  Connect();
  // Without a terminal transaction id nothing is sent.
  auto refund = provider_->SendRefundToPoS(ctx_, request());
  EXPECT_EQ(refund.Err.Message(), "cloud POS refund requires transaction id");
  EXPECT_EQ(refund.Slip.PosSlipOutcome.TypeOfSlip, 4);
  EXPECT_EQ(refund.Slip.PosSlipOutcome.FailureReason, "cloud POS refund requires transaction id");
  auto reversal = provider_->SendReversalToPoS(ctx_, request());
  EXPECT_EQ(reversal.Err.Message(), "cloud POS reversal requires transaction id");
  // Both methods are checked on the fake cloud, since the error text alone would not prove that no
  // call went out.
  EXPECT_TRUE(cloud_->CallsTo("HandlePosIntegrationRefund").empty());
  EXPECT_TRUE(cloud_->CallsTo("HandlePosIntegrationRevert").empty());

  // The cloud's error status.
  cloud_->SetStatus("HandlePosIntegrationPayment", grpc::Status(grpc::StatusCode::INTERNAL, "terminal busy"));
  auto payment = provider_->SendPaymentToPoS(ctx_, request());
  EXPECT_FALSE(payment.Ok());
  EXPECT_EQ(payment.Slip.PosSlipOutcome.TypeOfSlip, 1);
  EXPECT_EQ(payment.Slip.PosSlipOutcome.Uuid, "req-uuid");
  // Searched for rather than compared, so text that the link puts around the cloud's message does
  // not matter.
  EXPECT_NE(payment.Slip.PosSlipOutcome.FailureReason.find("terminal busy"), std::string::npos);

  auto withId = request();
  withId.TransactionId = "tx-1";
  withId.OriginalUuid = "orig";
  cloud_->SetStatus("HandlePosIntegrationRevert", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"));
  auto revert = provider_->SendReversalToPoS(ctx_, withId);
  EXPECT_FALSE(revert.Ok());
  EXPECT_EQ(revert.Slip.PosSlipOutcome.TypeOfSlip, 4);
  EXPECT_EQ(revert.Slip.PosTransactionInfo.TransactionId, "tx-1");
  // The reversal refused above made no call, so the first recorded one is this one. Unlike a
  // refund it sends the request's uuid as reference, with the original's uuid beside it.
  auto revertSent = cloud_->CallsTo("HandlePosIntegrationRevert")[0].Request<pb::PosIntegrationRevertRequest>();
  EXPECT_EQ(revertSent.original_uuid(), "orig");
  EXPECT_EQ(revertSent.reference(), "req-uuid");

  EXPECT_EQ(provider_->GetPoSReconciliation(ctx_, "x").error().Message(), "cloud POS reconciliation is not supported");
  EXPECT_EQ(provider_->GetTransactionData(ctx_, "x").error().Message(),
            "cloud POS transaction status is not supported");
  // Six failures precede this line: two missing transaction ids, two error statuses and two
  // unsupported queries. The bound is a minimum, so further reports do not break the test.
  EXPECT_GE(reports_.Count(), 6u);
}

TEST_F(CloudProviderTest, DiagnosisAndALinkWithoutClient) {
  // Not dialled yet: no connection, with a failed slip.
  auto early = provider_->SendPaymentToPoS(ctx_, request());
  EXPECT_TRUE(early.Err == Seams::ErrNoConnection);
  EXPECT_EQ(early.Slip.PosSlipOutcome.FailureReason, "no connection");
  EXPECT_TRUE(provider_->GetDiagnosis(ctx_).error() == Seams::ErrNoConnection);
  // The absent link answers the same.
  auto absent = NewCloudPaymentProvider(Seams::AbsentCloudLink());
  EXPECT_TRUE(absent->SendPaymentToPoS(ctx_, request()).Err == Seams::ErrNoConnection);

  Connect();
  EXPECT_TRUE(provider_->GetDiagnosis(ctx_));
  auto calls = cloud_->CallsTo("TestPosIntegrationConfig");
  // Exactly one call also proves that the diagnosis tried before Connect() did not reach the
  // cloud.
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_TRUE(calls[0].DeadlineAfterArrival());
  // The transport carries the deadline as a time-out, rounded up a little, and works it out from a clock
  // reading gRPC takes once per batch of its work: a slower process sends a little more than is left.
  EXPECT_LE(*calls[0].DeadlineAfterArrival(),
            std::chrono::milliseconds(5000) + test_support::Slowed(std::chrono::milliseconds(200)));
  // Here the call itself succeeds and the refusal is in the message: a non-zero error field must
  // become an error with the message's text.
  pb::Confirmation refused;
  refused.set_error(1);
  refused.set_message("terminal offline");
  cloud_->SetReply("TestPosIntegrationConfig", refused);
  EXPECT_EQ(provider_->GetDiagnosis(ctx_).error().Message(), "terminal offline");
}

}  // namespace
}  // namespace Cloud
