// Card-scheme payments on bills: charging a card for a bill's split payment, reversing such a charge,
// and refunding to a card.
//
// The scheme calls can take up to their deadline, so no lock of the business logic is held across them; only the
// single record deletions take processPaymentsMu, as the other changes of these records do. Money that
// moved at the scheme is never left without a trace here: a charge whose recording fails is given back
// at the scheme (and the record kept when that fails too), and a reversal the scheme took is recorded
// even when the balance after it can't be read.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "libs/platform/ids/uuid.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DB/payments.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/Logic/payments/money_call.h"
#include "onpremise-api/Logic/payments/payment_progress.h"
#include "onpremise-api/Logic/payments/payments.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/services/PaymentProvider/Besteron/besteron.h"

namespace Logic {

using DataStructures::MojeKarteCaptureResponse;
using DataStructures::ProcessPayments;
using DataStructures::ProcessPaymentsFrontend;
using platform::Context;
using platform::Fail;
using platform::List;
using platform::Result;

namespace {


constexpr std::int64_t kSlipPayment = 0;
constexpr std::int64_t kSlipReversal = 1;

// The error of a card the scheme refused. Only a payment tells the customer that funds are short; for
// money going back to the card that code means something went wrong at the scheme.
platform::Error refusal(std::int64_t resultCode, bool payment) {
  if (resultCode == kMojeKarteInvalidCard) return InternalErrors::ErrMojekarteInvalidCard;
  if (payment && resultCode == kMojeKarteInsufficientFunds) return InternalErrors::ErrInsufficientMojekarteFunds;
  return Besteron::ErrPosPaymentFailed;
}

DataStructures::PaymentIntegrationData integrationData(const MojeKarteCaptureResponse& reply) {
  DataStructures::MojeKarteTransactionData data;
  data.MerchantId = reply.Result.Header.MerchantID;
  data.DeviceId = reply.Result.Header.DeviceID;
  data.Id = reply.Result.Header.Id;
  data.ResultCode = reply.Result.Payment.ResultCode;
  data.RefId = reply.Result.Payment.RefID;
  return {std::string(CommonLib::PaymentIntegrations::kIntegrationMojeKarte), data};
}

List<ProcessPayments> plain(const List<ProcessPaymentsFrontend>& payments) {
  List<ProcessPayments> out;
  for (const auto& p : payments) out.push_back(p.ProcessPayments);
  return out;
}

// The bill's records and the one of the type, read for a card-scheme operation.
struct OnBill {
  List<ProcessPaymentsFrontend> All;
  ProcessPaymentsFrontend Entry;
  DataStructures::MyCardsConfig Config;
};

// The bill's record of the type among `payments`, with the card-scheme settings of its payment type.
Result<OnBill> cardSchemePayment(Result<List<ProcessPaymentsFrontend>> payments,
                                 const platform::ObjectId& paymentTypeId) {
  if (!payments) return Fail(payments.error());
  const ProcessPaymentsFrontend* entry = nullptr;
  for (const auto& p : *payments) {
    if (p.PaymentType.Id == paymentTypeId) entry = &p;
  }
  if (!entry) return Fail(InternalErrors::ErrProcessPaymentNotFound);
  if (!entry->PaymentType.IsMojeKarteIntegration()) return Fail(InternalErrors::ErrPosIntegrationDisabled);
  auto config = entry->PaymentType.GetMyCardsConfig();
  if (!config) return Fail(InternalErrors::ErrMyCardsConfigNotFound);
  OnBill found;
  found.Entry = *entry;
  found.Config = std::move(*config);
  found.All = std::move(*payments);
  return found;
}

// The card's balance once money went back to it, for the slip. The money has moved by then, so a balance
// that can't be read is reported and the slip shows 0 rather than the reversal going unrecorded.
std::int64_t balanceAfterReversal(Payments& c, const Context& ctx, const std::string& cardCode,
                                  const DataStructures::MyCardsConfig& config) {
  auto balance = c.GetMojeKarteBalance(ctx, cardCode, config);
  if (!balance) {
    CustomSentry::CaptureError(ctx, platform::Error::Wrap(balance.error(), "card balance after a reversal"));
    return 0;
  }
  auto money = MoneyFromMojeKarte(balance->Result.Payment.AmountAvailable);
  if (!money) {
    CustomSentry::CaptureError(ctx, money.error());
    return 0;
  }
  return *money;
}

}  // namespace

Result<void> Payments::MojeKarteIntegrationPayment(const Context& outer, const std::string& billUuid,
                                                     const platform::ObjectId& paymentTypeId,
                                                     const std::string& cardCode) {
  auto span = platform::tracing::StartSpan(outer, "MojeKarteIntegrationPayment", kSpanType);
  const Context& ctx = span.Ctx();
  auto out = BeginMoneyCall(ctx, MoneyPeer::CardScheme, "payment for bill " + billUuid);
  if (!out) return Fail(out.error());
  SetPaymentInProgress({PaymentStatusStarted, paymentTypeId.Hex()});

  auto removeRecord = [&] {
    std::lock_guard lock(processPaymentsMu);
    (void)paymentRecords.DeleteProcessPayment(ctx, paymentTypeId, billUuid);
  };
  // Cleared only when a charge could be neither recorded nor given back: its record is then all that
  // tells anyone the card was charged.
  bool removeOnFailure = true;

  auto result = [&]() -> Result<void> {
    auto database = catalogueSet.currentDatabase(ctx);
    if (!database) return Fail(database.error());
    auto found = cardSchemePayment(paymentRecords.GetProcessPaymentsFrontend(ctx, *database, billUuid), paymentTypeId);
    if (!found) return Fail(found.error());
    if (cardCode.empty()) return Fail(InternalErrors::ErrCardCodeNotValid);
    const std::int64_t amount = found->Entry.ProcessPayments.Amount;
    // The scheme only charges; a negative amount would be charged as its absolute value.
    if (amount < 0) return Fail(InternalErrors::ErrNegativeSaleNotEnabled);

    auto balance = GetMojeKarteBalance(ctx, cardCode, found->Config);
    if (!balance) return Fail(balance.error());
    auto number = MojeKarteAmount(amount);
    if (!number) {
      CustomSentry::CaptureError(ctx, number.error());
      return Fail(number.error());
    }
    // Compared in money units: the scheme's numbers are decimal texts that doubles only approximate.
    auto charged = MoneyFromMojeKarte(*number);
    auto available = MoneyFromMojeKarte(balance->Result.Payment.AmountAvailable);
    if (!charged || !available) {
      auto err = !charged ? charged.error() : available.error();
      CustomSentry::CaptureError(ctx, err);
      return Fail(err);
    }

    auto refuse = [&](std::int64_t resultCode) {
      removeRecord();
      deleteUnprocessedPayments(ctx, billUuid, plain(found->All));
      SetPaymentStatus(PaymentStatusFailed);
      return Fail(refusal(resultCode, true));
    };
    if (*charged > *available) {
      const std::int64_t code = balance->Result.Payment.ResultCode;
      return refuse(code == kMojeKarteInvalidCard ? code : kMojeKarteInsufficientFunds);
    }

    auto reference = platform::NewUUID();
    if (!reference) return Fail(reference.error());
    auto capture = SendPaymentToMojeKarte(ctx, cardCode, found->Config, *number, *reference);
    if (!capture) return Fail(capture.error());
    if (capture->Result.Payment.ResultCode != kMojeKarteResultOk) {
      return refuse(capture->Result.Payment.ResultCode);
    }

    auto recorded = [&]() -> Result<void> {
      DataStructures::MojeKarteSlip slip{*reference, amount, *available - amount, kSlipPayment};
      if (!paymentRecords.CreateMojeKarteSlip(ctx, slip)) return Fail(Besteron::ErrPosPaymentFailed);
      auto data = paymentRecords.UpdateProcessPaymentIntegrationData(ctx, paymentTypeId, billUuid, integrationData(*capture));
      if (!data) return Fail(data.error());
      auto processed = paymentRecords.UpdateProcessPaymentProcessedStatus(ctx, paymentTypeId, billUuid, *reference);
      if (!processed) return Fail(processed.error());
      return {};
    }();
    if (!recorded) {
      CustomSentry::CaptureError(ctx, platform::Error::Wrap(recorded.error(), "recording a card-scheme charge"));
      auto back = platform::NewUUID();
      Result<MojeKarteCaptureResponse> givenBack = back ? SendReversalToMojeKarte(ctx, cardCode, found->Config,
                                                                                  *number, *back)
                                                        : Result<MojeKarteCaptureResponse>(Fail(back.error()));
      if (!givenBack || givenBack->Result.Payment.ResultCode != kMojeKarteResultOk) {
        removeOnFailure = false;
        CustomSentry::CaptureError(
            ctx, platform::Error::New("a card-scheme charge that could not be recorded was not given back; its "
                                      "process payment is kept"));
      }
      return recorded;
    }
    SetPaymentStatus(PaymentStatusSucceeded);
    return {};
  }();

  if (!result && removeOnFailure) removeRecord();
  SetPaymentInProgress(IdlePayment());
  return result;
}

Result<void> Payments::MojeKarteIntegrationReversal(const Context& outer, const std::string& billUuid,
                                                      const platform::ObjectId& paymentTypeId,
                                                      const std::string& cardCode) {
  auto span = platform::tracing::StartSpan(outer, "MojeKarteIntegrationReversal", kSpanType);
  const Context& ctx = span.Ctx();
  auto out = BeginMoneyCall(ctx, MoneyPeer::CardScheme, "reversal for bill " + billUuid);
  if (!out) return Fail(out.error());
  SetPaymentInProgress({PaymentStatusRefundInProgress, paymentTypeId.Hex()});

  auto issued = issuedBills.GetIssuedBillById(ctx, billUuid);
  const bool isIssued = issued || !issued.error().Is(InternalErrors::ErrNotFound);
  // Once the scheme has taken the reversal its record must stay, whatever fails after.
  bool reversed = false;

  auto result = [&]() -> Result<void> {
    if (cardCode.empty()) return Fail(InternalErrors::ErrCardCodeNotValid);
    auto database = catalogueSet.currentDatabase(ctx);
    if (!database) return Fail(database.error());
    auto found = cardSchemePayment(paymentRecords.GetProcessPaymentsFrontend(ctx, *database, billUuid), paymentTypeId);
    if (!found) return Fail(found.error());
    const ProcessPayments& record = found->Entry.ProcessPayments;

    // A processed record names its last slip; a reversal slip there means the money went back already.
    if (record.AlreadyProcessed && !record.PaymentUuid.empty()) {
      auto slip = paymentRecords.GetMojeKarteSlipById(ctx, record.PaymentUuid);
      if (slip && slip->TypeOfSlip == kSlipReversal) return Fail(Besteron::ErrReversalFailed);
      if (!slip && !slip.error().Is(InternalErrors::ErrNotFound)) return Fail(slip.error());
    }

    auto number = MojeKarteAmount(record.Amount);
    if (!number) {
      CustomSentry::CaptureError(ctx, number.error());
      return Fail(number.error());
    }
    auto reference = platform::NewUUID();
    if (!reference) return Fail(reference.error());
    auto capture = SendReversalToMojeKarte(ctx, cardCode, found->Config, *number, *reference);
    if (!capture) return Fail(capture.error());
    if (capture->Result.Payment.ResultCode != kMojeKarteResultOk) {
      SetPaymentStatus(PaymentStatusFailed);
      return Fail(refusal(capture->Result.Payment.ResultCode, false));
    }
    reversed = true;

    const std::int64_t cardBalance = balanceAfterReversal(*this, ctx, cardCode, found->Config);
    DataStructures::MojeKarteSlip slip{*reference, record.Amount, cardBalance, kSlipReversal};
    if (!paymentRecords.CreateMojeKarteSlip(ctx, slip)) return Fail(Besteron::ErrPosPaymentFailed);
    auto data = paymentRecords.UpdateProcessPaymentIntegrationData(ctx, paymentTypeId, billUuid, integrationData(*capture));
    if (!data) return Fail(data.error());
    auto processed = paymentRecords.UpdateProcessPaymentProcessedStatus(ctx, paymentTypeId, billUuid, *reference);
    if (!processed) return Fail(processed.error());
    SetPaymentStatus(PaymentStatusSucceeded);
    return {};
  }();

  if (!result && isIssued && !reversed) {
    std::lock_guard lock(processPaymentsMu);
    (void)paymentRecords.DeleteProcessPayment(ctx, paymentTypeId, billUuid);
  }
  SetPaymentInProgress(IdlePayment());
  return result;
}

Result<void> Payments::MojeKarteIntegrationRefund(const Context& outer, const platform::ObjectId& paymentTypeId,
                                                    const std::string& cardCode,
                                                    const ProcessPaymentsFrontend& paymentType) {
  auto span = platform::tracing::StartSpan(outer, "MojeKarteIntegrationRefund", kSpanType);
  const Context& ctx = span.Ctx();
  auto out = BeginMoneyCall(ctx, MoneyPeer::CardScheme, "refund with payment type " + paymentTypeId.Hex());
  if (!out) return Fail(out.error());
  SetPaymentInProgress({PaymentStatusRefundInProgress, paymentTypeId.Hex()});

  if (cardCode.empty()) return Fail(InternalErrors::ErrCardCodeNotValid);
  auto database = catalogueSet.currentDatabase(ctx);
  if (!database) return Fail(database.error());
  // Money leaves the till here as it comes in with a split payment: the same employee rights apply.
  if (auto allowed = mayTakeProcessPayment(ctx, *database, paymentTypeId); !allowed) return Fail(allowed.error());
  const std::int64_t amount = paymentType.ProcessPayments.Amount;
  auto number = MojeKarteAmount(amount);
  if (!number) {
    CustomSentry::CaptureError(ctx, number.error());
    return Fail(number.error());
  }
  auto reference = platform::NewUUID();
  if (!reference) return Fail(reference.error());
  // The scheme's address and credentials are the stored type's: a body naming another address would send
  // the card code and the credentials there.
  auto stored = catalogue.GetPaymentTypeById(ctx, *database, paymentTypeId);
  if (!stored) return Fail(stored.error());
  auto config = stored->GetMyCardsConfig();
  if (!config) return Fail(InternalErrors::ErrMyCardsConfigNotFound);

  auto capture = SendReversalToMojeKarte(ctx, cardCode, config, *number, *reference);
  if (!capture) return Fail(capture.error());
  if (capture->Result.Payment.ResultCode != kMojeKarteResultOk) {
    SetPaymentStatus(PaymentStatusFailed);
    return Fail(refusal(capture->Result.Payment.ResultCode, false));
  }
  const std::int64_t cardBalance = balanceAfterReversal(*this, ctx, cardCode, *config);
  DataStructures::MojeKarteSlip slip{*reference, amount, cardBalance, kSlipReversal};
  if (!paymentRecords.CreateMojeKarteSlip(ctx, slip)) return Fail(Besteron::ErrPosPaymentFailed);
  SetPaymentStatus(PaymentStatusSucceeded);
  if (!issuing.PrintMojeKarteSlip(ctx, *reference, true)) return Fail(InternalErrors::ErrPrintingFailed);
  return {};
}

}  // namespace Logic
