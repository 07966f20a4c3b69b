// The card-terminal operations: numbering, sending through the provider, judging the slip, storing and
// printing it, and the payment in progress that the front ends poll.
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/payments.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/counters.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/Logic/payments/money_call.h"
#include "onpremise-api/Logic/payments/payment_progress.h"
#include "onpremise-api/Logic/payments/payments.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/services/PaymentProvider/Besteron/besteron.h"
#include "onpremise-api/services/PaymentProvider/None/none.h"

namespace Logic {
namespace {

using DataStructures::CardPaymentRequest;

// Counter that prepare() draws from when the request brings no number of its own.
constexpr std::string_view kCardTerminalNumbering = "pos_integration_numbering";

// Until a provider is chosen the register acts as one without a terminal.
std::shared_ptr<PaymentProvider::PaymentProvider> providerOrNone(
    std::shared_ptr<PaymentProvider::PaymentProvider> chosen) {
  // Built on the first call and shared by every later one; the language makes this initialisation
  // safe when several threads arrive together.
  static const auto none = std::make_shared<None::None>();
  // The result is never null, so callers can dereference it directly. Since none is const, it is
  // copied rather than moved and stays valid for the next call.
  return chosen ? std::move(chosen) : none;
}

// What a payment and a refund read before the terminal: the register's terminal configuration and the
// slip's transaction number.
struct Prepared {
  // Copied out of the cash register settings, so it outlives the local result it was read from.
  DataStructures::PosIntegrationConfiguration configuration;
  std::int64_t number = 0;
};

// The steps before the terminal, shared by the payment and the refund.
platform::Result<Prepared> prepare(RegisterSettings& settings, Counters& counters, DB::Schema& schema,
                                   const platform::Context& ctx, const CardPaymentRequest& request) {
  // Only the success of this read matters; the value itself is not used. Together with the
  // settings read below, it comes before the counter, so a failure in either draws no number.
  if (auto config = schema.GetDatabaseConfig(ctx); !config) return platform::Fail(config.error());
  auto cashRegister = settings.GetCashRegister(ctx);
  if (!cashRegister) return platform::Fail(cashRegister.error());
  Prepared p{cashRegister->CashRegisterSettings.PosIntegrationConfiguration, request.BillNumber};
  // Only -1 asks for a fresh number. A request with BillNumber 77 keeps 77 and leaves the counter
  // alone, and 0 is also kept as given.
  if (request.BillNumber == -1) {
    auto number = counters.GetCounter(ctx, Counters::CounterTypePosIntegration, std::string(kCardTerminalNumbering));
    if (!number) {
      // Reported here because the caller gets only the general payment error, which hides the
      // cause. The two reads above return their own errors instead.
      CustomSentry::CaptureError(ctx, number.error());
      return platform::Fail(Besteron::ErrPosPaymentFailed);
    }
    p.number = *number;
  }
  return p;
}

}  // namespace

platform::Result<void> Payments::GetPosDiagnosis(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetPosDiagnosis", kSpanType);
  return providerOrNone(PoSIntegration())->GetDiagnosis(span.Ctx());
}

// The configuration argument is unnamed and has no effect: the provider comes from
// PoSIntegration(), and only the reconciliation type is passed on.
platform::Result<DataStructures::ReconciliationPOIResponse> Payments::GetPosReconciliation(
    const platform::Context& ctx, const DataStructures::PosIntegrationConfiguration&,
    const std::string& reconciliationType) {
  auto span = platform::tracing::StartSpan(ctx, "GetPosReconciliation", kSpanType);
  return providerOrNone(PoSIntegration())->GetPoSReconciliation(span.Ctx(), reconciliationType);
}

platform::Result<DataStructures::PosPaymentData> Payments::SendPaymentToPos(const platform::Context& ctx,
                                                                              const CardPaymentRequest& request) {
  auto span = platform::tracing::StartSpan(ctx, "SendPaymentToPos", kSpanType);
  // Before the transaction number is drawn: a refused payment changes nothing.
  auto out = BeginMoneyCall(span.Ctx(), MoneyPeer::Terminal, "card payment (transaction " + request.Uuid + ")");
  if (!out) return platform::Fail(out.error());
  auto prepared = prepare(registerSettings, counters, schema, span.Ctx(), request);
  if (!prepared) return platform::Fail(prepared.error());

  // The provider gets the request unchanged. If BillNumber is -1 and the counter gives 58, the
  // request still says -1 and 58 goes onto the slip afterwards.
  auto sent = providerOrNone(PoSIntegration())->SendPaymentToPoS(span.Ctx(), request);
  // A failed call passes on the provider's own error, while a call that worked but brought a slip
  // without success, tested next, gives the general one. Either way the method ends before a slip
  // is stored or printed.
  if (!sent.Ok()) {
    SetPaymentStatus(PaymentStatusFailed);
    return platform::Fail(sent.Err);
  }
  if (sent.Slip.PosSlipOutcome.Status != DataStructures::PosTransactionStatusSuccess) {
    SetPaymentStatus(PaymentStatusFailed);
    return platform::Fail(Besteron::ErrPosPaymentFailed);
  }
  SetPaymentStatus(PaymentStatusSucceeded);
  auto& slip = sent.Slip;
  // Set before the slip is normalised, turned into the result and stored, so the answer and the
  // stored record are both made from a slip that has the number.
  slip.PosTransactionInfo.BillNumber = prepared->number;
  slip.Normalize();
  // Built before storing, so the approved payment can be returned even when the store fails.
  auto result = DataStructures::NewPosPaymentData(prepared->configuration.GetTid(),
                                                  prepared->configuration.Provider, slip);
  // The card is charged whatever the store says: answering a failure here would make the front end
  // drop a payment that happened.
  if (auto stored = paymentRecords.CreatePosSlip(span.Ctx(), slip); !stored) {
    CustomSentry::CaptureError(span.Ctx(), platform::Error::Wrap(stored.error(), "storing an approved card slip"));
    return result;
  }
  (void)issuing.PrintSlip(span.Ctx(), request.Uuid, false, false, true);
  return result;
}

// Unlike a payment, a refund can return data and an error together: a refused refund whose slip
// was stored gives both. Callers must test the error, not just whether data is present.
Payments::PosRefund Payments::SendSaleRefundToPos(const platform::Context& ctx, const CardPaymentRequest& request) {
  auto span = platform::tracing::StartSpan(ctx, "SendSaleRefundToPos", kSpanType);
  auto out = BeginMoneyCall(span.Ctx(), MoneyPeer::Terminal, "card refund (transaction " + request.Uuid + ")");
  if (!out) return {std::nullopt, out.error()};
  auto prepared = prepare(registerSettings, counters, schema, span.Ctx(), request);
  if (!prepared) return {std::nullopt, prepared.error()};

  auto sent = providerOrNone(PoSIntegration())->SendRefundToPoS(span.Ctx(), request);
  platform::Error outcome;
  // Both kinds of failure become one general error, and the provider's own is not passed on. There
  // is no return here: the refused slip is still numbered, stored and printed.
  if (!sent.Ok() || sent.Slip.PosSlipOutcome.Status != DataStructures::PosTransactionStatusSuccess) {
    SetPaymentStatus(PaymentStatusFailed);
    outcome = Besteron::ErrPosPaymentFailed;
  } else {
    SetPaymentStatus(PaymentStatusSucceeded);
  }
  auto& slip = sent.Slip;
  slip.PosTransactionInfo.BillNumber = prepared->number;
  slip.Normalize();
  auto result = DataStructures::NewPosPaymentData(prepared->configuration.GetTid(),
                                                  prepared->configuration.Provider, slip);
  if (auto stored = paymentRecords.CreatePosSlip(span.Ctx(), slip); !stored) {
    // With the refund refused and its slip not stored, only the error goes back, without the data
    // built above.
    if (!outcome.Empty()) return {std::nullopt, Besteron::ErrPosPaymentFailed};
    // The money went back to the card: the refund stands.
    CustomSentry::CaptureError(span.Ctx(), platform::Error::Wrap(stored.error(), "storing an approved refund slip"));
    return {std::move(result), {}};
  }
  (void)issuing.PrintSlip(span.Ctx(), request.Uuid, false, false, true);
  // For an approved refund outcome is still the empty error it started as.
  return {std::move(result), outcome};
}

// The request is taken by value because two of its fields are overwritten. prepare() is not
// called, so no counter is drawn and the slip takes the caller's BillNumber as it stands.
platform::Result<void> Payments::SendReversalToPos(const platform::Context& ctx, const std::string& transactionId,
                                                     CardPaymentRequest request, const std::string& paymentUuid) {
  auto span = platform::tracing::StartSpan(ctx, "SendReversalToPos", kSpanType);
  request.TransactionId = transactionId;
  request.OriginalUuid = paymentUuid;
  auto out = BeginMoneyCall(span.Ctx(), MoneyPeer::Terminal, "card reversal (transaction " + request.Uuid + ")");
  if (!out) return platform::Fail(out.error());
  auto sent = providerOrNone(PoSIntegration())->SendReversalToPoS(span.Ctx(), request);
  // A reversal must come back as Reverted; a slip marked Success, which approves a payment or
  // refund, counts as a failure here.
  if (!sent.Ok() || sent.Slip.PosSlipOutcome.Status != DataStructures::PosTransactionStatusReverted) {
    SetPaymentStatus(PaymentStatusFailed);
    return platform::Fail(Besteron::ErrPosPaymentFailed);
  }
  SetPaymentStatus(PaymentStatusSucceeded);
  auto& slip = sent.Slip;
  slip.PosTransactionInfo.BillNumber = request.BillNumber;
  slip.Normalize();
  if (auto stored = paymentRecords.CreatePosSlip(span.Ctx(), slip); !stored) {
    // The terminal has reversed the payment: a failure here would make the caller refund it again.
    CustomSentry::CaptureError(span.Ctx(), platform::Error::Wrap(stored.error(), "storing a reversal slip"));
    return {};
  }
  (void)issuing.PrintSlip(span.Ctx(), request.Uuid, false, false, true);
  return {};
}

platform::Result<void> Payments::RemoveLastPayment(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "RemoveLastPayment", kSpanType);
  return {};
}

// Polling sends nothing to the provider; it reads the payment in progress kept on the register's
// side.
platform::Result<DataStructures::PaymentInProgress> Payments::CheckPaymentStatus(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "CheckPaymentStatus", kSpanType);
  return GetPaymentInProgress();
}

}  // namespace Logic
