/*
 * Carries out card payments, refunds and reversals through the cloud link instead of talking to a
 * terminal itself. Each of them turns the request into a protobuf message, calls the link and
 * passes the result to one helper, which returns either a slip or a failed slip with an error. A
 * slip starts from the request's values, and what the reply fills in is laid over them. The
 * diagnosis gives only success or an error, while reconciliation and transaction lookup fail
 * without a call. Errors are captured in CustomSentry before they are returned.
 */
#include "onpremise-api/services/PaymentProvider/Cloud/cloud.h"

#include <utility>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/DataStructures/card_terminal.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/Seams/errors.h"

namespace Cloud {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
using DataStructures::CardPaymentRequest;
using DataStructures::PosSlip;
using ::PaymentProvider::SlipResult;

// A payment that goes through has type 0, which SendPaymentToPoS passes as a plain number.
constexpr std::int64_t kSlipTypeSaleFailed = 1;
// Used for reversals too, as is the failed type below.
constexpr std::int64_t kSlipTypeRefund = 3;
constexpr std::int64_t kSlipTypeRefundFailed = 4;

// A call error as the caller sees it: a link without a client (or no link at all) is "no connection".
platform::Error reported(const platform::Context& ctx, platform::Error err) {
  // Done before the capture, so that the report and the caller get the same error.
  if (err.Is(Seams::ErrNoConnection) || err.Is(Seams::ErrNotAvailable)) err = Seams::ErrNoConnection;
  CustomSentry::CaptureError(ctx, err);
  return err;
}

// The common base of good and failed slips. It sets no status, failure reason or transaction id;
// those are left to the callers.
PosSlip requestSlip(const CardPaymentRequest& request, std::int64_t type) {
  PosSlip slip;
  slip.PosSlipOutcome.Uuid = request.Uuid;
  slip.PosSlipOutcome.TypeOfSlip = type;
  slip.PosSlipAmounts.PaidAmount = request.Amount;
  slip.PosSlipAmounts.TotalAmount = request.Amount;
  slip.PosSlipAmounts.Currency = "EUR";
  slip.PosTransactionInfo.Timestamp = request.Timestamp;
  slip.PosTransactionInfo.BillNumber = request.BillNumber;
  return slip;
}

// Copies a value only when it differs from its type's default. A reply therefore cannot set a
// field back to zero, empty or false: with 10000000 requested and 0 in the reply, the slip keeps
// 10000000.
template <class T>
void overlay(T& field, const T& value) {
  if (value != T{}) field = value;
}

// Turns the result of a call into a slip. Only a failed call gives an error; once a reply has
// arrived the error is empty, and a refusal shows only in the slip's type, status and failure
// reason.
SlipResult answered(const platform::Context& ctx, const platform::Result<pb::PosData>& reply,
                    const CardPaymentRequest& request, std::int64_t defaultType, std::int64_t failedType) {
  if (!reply) {
    auto err = reported(ctx, reply.error());
    return {buildFailedSlip(request, failedType, err), err};
  }
  return {convertPosDataToSlip(&*reply, request, defaultType), {}};
}

// Refuses a refund or reversal before any message is built. The text becomes both the error and
// the slip's failure reason.
SlipResult withoutTransactionId(const platform::Context& ctx, const CardPaymentRequest& request,
                                const char* text) {
  auto err = platform::Error::New(text);
  CustomSentry::CaptureError(ctx, err);
  return {buildFailedSlip(request, kSlipTypeRefundFailed, err), err};
}

}  // namespace

// Shares ownership of the link. The calls below dereference it, so it must not be null.
CloudPaymentProvider::CloudPaymentProvider(std::shared_ptr<Seams::TerminalsCloud> grpcLogic)
    : grpcLogic_(std::move(grpcLogic)) {}

std::shared_ptr<CloudPaymentProvider> NewCloudPaymentProvider(std::shared_ptr<Seams::TerminalsCloud> grpcLogic) {
  return std::make_shared<CloudPaymentProvider>(std::move(grpcLogic));
}

platform::Result<void> CloudPaymentProvider::GetDiagnosis(const platform::Context& ctx) {
  auto reply = grpcLogic_->TestPosIntegrationConfig(ctx);
  if (!reply) return platform::Fail(reported(ctx, reply.error()));
  // The call itself can succeed and still carry a failure: a non-zero code makes the reply's
  // message the error.
  if (reply->error() != 0) {
    auto err = platform::Error::New(reply->message());
    CustomSentry::CaptureError(ctx, err);
    return platform::Fail(err);
  }
  return {};
}

platform::Result<DataStructures::ReconciliationPOIResponse> CloudPaymentProvider::GetPoSReconciliation(
    const platform::Context& ctx, const std::string&) {
  auto err = platform::Error::New("cloud POS reconciliation is not supported");
  CustomSentry::CaptureError(ctx, err);
  return platform::Fail(err);
}

platform::Result<DataStructures::SaleTransactionStatusResponse> CloudPaymentProvider::GetTransactionData(
    const platform::Context& ctx, const std::string&) {
  auto err = platform::Error::New("cloud POS transaction status is not supported");
  CustomSentry::CaptureError(ctx, err);
  return platform::Fail(err);
}

SlipResult CloudPaymentProvider::SendPaymentToPoS(const platform::Context& ctx, const CardPaymentRequest& request) {
  pb::PosIntegrationPaymentRequest message;
  message.set_amount(request.Amount);
  // A payment is known to the cloud by the request's own Uuid.
  message.set_reference(request.Uuid);
  message.set_bill_number(request.BillNumber);
  message.set_timestamp(request.Timestamp.UnixMilli());
  return answered(ctx, grpcLogic_->HandlePosIntegrationPayment(ctx, message), request, 0, kSlipTypeSaleFailed);
}

SlipResult CloudPaymentProvider::SendRefundToPoS(const platform::Context& ctx, const CardPaymentRequest& request) {
  if (request.TransactionId.empty()) {
    return withoutTransactionId(ctx, request, "cloud POS refund requires transaction id");
  }
  pb::PosIntegrationRefundRequest message;
  message.set_amount(request.Amount);
  // For a refund the reference is the transaction being refunded, not this request's Uuid as in
  // the other two operations.
  message.set_reference(request.TransactionId);
  message.set_bill_number(request.BillNumber);
  message.set_timestamp(request.Timestamp.UnixMilli());
  return answered(ctx, grpcLogic_->HandlePosIntegrationRefund(ctx, message), request, kSlipTypeRefund,
                  kSlipTypeRefundFailed);
}

SlipResult CloudPaymentProvider::SendReversalToPoS(const platform::Context& ctx, const CardPaymentRequest& request) {
  if (request.TransactionId.empty()) {
    return withoutTransactionId(ctx, request, "cloud POS reversal requires transaction id");
  }
  pb::PosIntegrationRevertRequest message;
  // A reversal names the payment twice, by its transaction id and its original Uuid, and sends its
  // own Uuid as the reference.
  message.set_transaction_id(request.TransactionId);
  message.set_original_uuid(request.OriginalUuid);
  message.set_amount(request.Amount);
  message.set_reference(request.Uuid);
  message.set_bill_number(request.BillNumber);
  message.set_timestamp(request.Timestamp.UnixMilli());
  return answered(ctx, grpcLogic_->HandlePosIntegrationRevert(ctx, message), request, kSlipTypeRefund,
                  kSlipTypeRefundFailed);
}

// Builds the slip in layers: the request, then the reply's top-level fields, then its nested slip.
// A later layer wins wherever it has a value. A null reply gives the request's values alone.
PosSlip convertPosDataToSlip(const pb::PosData* reply, const CardPaymentRequest& request, std::int64_t defaultType) {
  PosSlip slip = requestSlip(request, defaultType);
  if (reply == nullptr) return slip;
  auto& info = slip.PosTransactionInfo;
  overlay(info.TerminalId, reply->pos_id());
  overlay(info.TransactionId, reply->transaction_id());
  overlay(info.Vendor, reply->vendor());
  if (reply->has_slip()) {
    const auto& in = reply->slip();
    auto& outcome = slip.PosSlipOutcome;
    overlay(outcome.Uuid, in.outcome().uuid());
    // A zero type keeps defaultType: a refund stays 3 unless the reply names another type, such as
    // 4.
    overlay(outcome.TypeOfSlip, in.outcome().type_of_slip());
    overlay(outcome.FailureReason, in.outcome().failure_reason());
    overlay(outcome.SignatureRequired, in.outcome().signature_required());
    overlay(outcome.Status, static_cast<DataStructures::PosTransactionStatus>(in.outcome().status()));
    auto& amounts = slip.PosSlipAmounts;
    overlay(amounts.PaidAmount, in.amounts().amount());
    overlay(amounts.TotalAmount, in.amounts().total_amount());
    overlay(amounts.TipAmount, in.amounts().tip_amount());
    overlay(amounts.TipAmountType, in.amounts().tip_amount_type());
    overlay(amounts.Currency, in.amounts().currency());
    auto& card = slip.CardData;
    const auto& c = in.card_data();
    overlay(card.Mode, c.mode());
    overlay(card.PaymentMethod, c.payment_method());
    overlay(card.PaymentOption, c.payment_option());
    overlay(card.CardType, c.card_type());
    overlay(card.CardNumberMasked, c.masked_card());
    overlay(card.AID, c.aid());
    overlay(card.ApplicationName, c.application_name());
    overlay(card.AuthorizationCode, c.authorization_code());
    overlay(card.SequenceNumber, c.sequence_number());
    const auto& t = in.transaction_info();
    // Tested before the conversion, so that a missing timestamp leaves the request's own in place.
    if (t.timestamp() != 0) info.Timestamp = DataStructures::PosTimestampFromProtoValue(t.timestamp());
    overlay(info.BillNumber, t.bill_number());
    overlay(info.ServiceId, t.service_id());
    overlay(info.SaleId, t.sale_id());
    // Overrides the top-level pos_id: with "A" there and "B" here the slip has "B", and with
    // nothing here it keeps "A". The transaction id and the vendor work the same way.
    overlay(info.TerminalId, t.terminal_id());
    overlay(info.TransactionId, t.transaction_id());
    overlay(info.Vendor, t.vendor());
  }
  // Runs after the last overlay, so that it works on the final values.
  slip.Normalize();
  return slip;
}

PosSlip buildFailedSlip(const CardPaymentRequest& request, std::int64_t type, const platform::Error& err) {
  PosSlip slip = requestSlip(request, type);
  slip.PosSlipOutcome.FailureReason = err.Message();
  // Keeps the id the caller sent, so that a failed refund or reversal can still be matched to its
  // payment.
  slip.PosTransactionInfo.TransactionId = request.TransactionId;
  return slip;
}

}  // namespace Cloud
