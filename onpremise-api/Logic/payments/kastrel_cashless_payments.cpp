// Cashless wallet payments on bills: paying a process payment from a holder's wallet, reversing it,
// refunding to a wallet, and the wipe of a bill's process payments that first reverses its wallet charges.
//
// The wallet is the only party that knows whether money moved, so the rule throughout is that a booking
// the wallet accepted keeps a trace on the bill until it is undone: the record is dropped only when no
// booking stands behind it (never made, refused, or reversed again).
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "libs/platform/ids/uuid.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DB/payments.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/payments/money_call.h"
#include "onpremise-api/Logic/payments/payment_progress.h"
#include "onpremise-api/Logic/payments/payments.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/services/PaymentProvider/Besteron/besteron.h"

namespace Logic {
namespace {

using namespace InternalErrors;
using DataStructures::KastrelCashlessTransactionData;
using DataStructures::MojeKarteSlip;
using DataStructures::PaymentIntegrationData;
using DataStructures::ProcessPayments;
using DataStructures::ProcessPaymentsFrontend;
using platform::Context;
using platform::Error;
using platform::Fail;
using platform::List;
using platform::ObjectId;
using platform::Result;

constexpr std::string_view kKind = CommonLib::PaymentIntegrations::kIntegrationKastrelCashless;
constexpr std::string_view kCash = "CASH";


constexpr std::int64_t kCashlessSlipPayment = 0;
constexpr std::int64_t kCashlessSlipReversal = 1;

// Runs its function when the scope is left, whichever way.
template <class F>
struct OnExit {
  F f;
  ~OnExit() { f(); }
};
template <class F>
OnExit(F) -> OnExit<F>;

const ProcessPaymentsFrontend* findOnBill(const List<ProcessPaymentsFrontend>& payments, const ObjectId& typeId) {
  for (const auto& p : payments) {
    if (p.PaymentType.Id == typeId) return &p;
  }
  return nullptr;
}

List<ProcessPayments> plainCashlessPayments(const List<ProcessPaymentsFrontend>& payments) {
  List<ProcessPayments> out;
  for (const auto& p : payments) out.push_back(p.ProcessPayments);
  return out;
}

std::string valueTypeOrCash(std::string_view code) { return code.empty() ? std::string(kCash) : std::string(code); }

// The wallet answered and said no: nothing was booked. Anything else (no answer, a time-out, a reply
// that does not decode) leaves the booking's outcome unknown.
bool walletRefused(const Error& err) {
  for (const auto& named : {ErrKastrelCashlessUnauthorized, ErrKastrelCashlessHolderBlocked,
                            ErrKastrelCashlessTransactionNotFound, ErrKastrelCashlessInsufficientFunds,
                            ErrKastrelCashlessNotReversible, ErrKastrelCashlessPaymentFailed,
                            ErrKastrelCashlessConfigNotFound, ErrKastrelCashlessRfidNotValid}) {
    if (err.Is(named)) return true;
  }
  return false;
}

}  // namespace

// The slip of `payment` when it is processed, to tell whether it holds a charge (a payment slip) or a
// reversal (a reversal slip). Unprocessed records have none and are not looked up.
static Result<std::optional<MojeKarteSlip>> processedSlip(DB::Payments& paymentRecords, const Context& ctx,
                                                          const ProcessPayments& payment) {
  if (!payment.AlreadyProcessed || payment.PaymentUuid.empty()) return std::optional<MojeKarteSlip>();
  auto slip = paymentRecords.GetMojeKarteSlipById(ctx, payment.PaymentUuid);
  if (!slip) {
    if (slip.error().Is(ErrNotFound)) return std::optional<MojeKarteSlip>();
    return Fail(slip.error());
  }
  return std::optional<MojeKarteSlip>(std::move(*slip));
}

Result<void> Payments::KastrelCashlessIntegrationPayment(const Context& outer, const std::string& billUuid,
                                                           const ObjectId& paymentTypeId, const std::string& rfid) {
  auto span = platform::tracing::StartSpan(outer, "KastrelCashlessIntegrationPayment", kSpanType);
  const Context& ctx = span.Ctx();
  auto out = BeginMoneyCall(ctx, MoneyPeer::Wallet, "charge for bill " + billUuid);
  if (!out) return Fail(out.error());
  SetPaymentInProgress({PaymentStatusStarted, paymentTypeId.Hex()});
  if (!status.GetConnectedStatus()) {
    SetPaymentStatus(PaymentStatusFailed);
    return Fail(ErrNoConnection);
  }

  struct {
    bool succeeded = false;
    bool keep = false;     // the record must stay whatever happens (a charge may stand behind it)
    bool charged = false;  // the wallet booked the charge below
    std::string deviceKey;
    std::string transactionId;
  } state;
  OnExit exitStep{[&] {
    SetPaymentInProgress(IdlePayment());
    if (state.succeeded || state.keep) return;
    if (state.charged) {
      auto reversed = ReverseKastrelCashless(ctx, state.deviceKey, state.transactionId, billUuid);
      if (!reversed) {
        CustomSentry::CaptureError(ctx, Error::Wrap(reversed.error(), "reversing the cashless charge " +
                                                                          state.transactionId + " of bill " +
                                                                          billUuid + " after a failed payment"));
        return;
      }
    }
    std::lock_guard lock(processPaymentsMu);
    (void)paymentRecords.DeleteProcessPayment(ctx, paymentTypeId, billUuid);
  }};

  auto database = catalogueSet.currentDatabase(ctx);
  if (!database) return Fail(database.error());
  auto onBill = paymentRecords.GetProcessPaymentsFrontend(ctx, *database, billUuid);
  if (!onBill) return Fail(onBill.error());
  const ProcessPaymentsFrontend* entry = findOnBill(*onBill, paymentTypeId);
  if (entry == nullptr) return Fail(ErrProcessPaymentNotFound);
  if (!entry->PaymentType.IsCashlessIntegration()) return Fail(ErrCashlessIntegrationDisabled);
  if (rfid.empty()) return Fail(ErrKastrelCashlessRfidNotValid);
  const auto settings = entry->PaymentType.GetCashlessConfig();
  if (!settings) return Fail(ErrKastrelCashlessConfigNotFound);
  const ProcessPayments& payment = entry->ProcessPayments;

  // A record that already holds a charge would be charged a second time under a new key; refused, and
  // the record (the only trace of the first charge on the bill) stays.
  auto slip = processedSlip(paymentRecords, ctx, payment);
  if (!slip || (*slip && (*slip)->TypeOfSlip == kCashlessSlipPayment)) {
    state.keep = true;
    SetPaymentStatus(PaymentStatusFailed);
    if (!slip) return Fail(slip.error());
    return Fail(Error::WithDetail(ErrKastrelCashlessPaymentFailed, "already paid"));
  }
  // The wallet only takes money; giving it back is a refund of its own.
  if (payment.Amount < 0) {
    SetPaymentStatus(PaymentStatusFailed);
    return Fail(ErrNegativeSaleNotEnabled);
  }

  const List<ProcessPayments> before = plainCashlessPayments(*onBill);
  auto refused = [&](const Error& err) -> Result<void> {
    deleteUnprocessedPayments(ctx, billUuid, before);
    SetPaymentStatus(PaymentStatusFailed);
    return Fail(err);
  };
  auto balances = GetKastrelCashlessBalances(ctx, settings->DeviceKey, rfid);
  if (!balances) return refused(balances.error());
  const std::int64_t amount = payment.Amount;
  const std::string valueType = valueTypeOrCash(settings->ValueTypeCode);
  std::int64_t available = 0;
  for (const auto& balance : balances->Balances) {
    if (balance.ValueType == valueType) {
      available = balance.Amount;
      break;
    }
  }
  if (available < amount) return refused(ErrKastrelCashlessInsufficientFunds);

  const std::string& key = payment.PaymentUuid.empty() ? billUuid : payment.PaymentUuid;
  auto charge = ChargeKastrelCashless(ctx, settings->DeviceKey, rfid, valueType, amount, billUuid, key);
  if (!charge) {
    if (walletRefused(charge.error())) return refused(charge.error());
    // The charge may have been booked: the record and its key stay, so the retry books nothing twice.
    state.keep = true;
    SetPaymentStatus(PaymentStatusFailed);
    return Fail(charge.error());
  }
  state.charged = true;
  state.deviceKey = settings->DeviceKey;
  state.transactionId = charge->TransactionId;

  auto slipUuid = platform::NewUUID();
  if (!slipUuid) return Fail(Besteron::ErrPosPaymentFailed);
  if (!paymentRecords.CreateMojeKarteSlip(ctx, MojeKarteSlip{*slipUuid, amount, charge->Balance.Amount, kCashlessSlipPayment})) {
    return Fail(Besteron::ErrPosPaymentFailed);
  }
  auto recorded = paymentRecords.UpdateProcessPaymentIntegrationData(
      ctx, paymentTypeId, billUuid,
      PaymentIntegrationData{std::string(kKind),
                             KastrelCashlessTransactionData{charge->TransactionId, valueType, amount}});
  if (!recorded) return Fail(recorded.error());
  SetPaymentStatus(PaymentStatusSucceeded);
  auto processed = paymentRecords.UpdateProcessPaymentProcessedStatus(ctx, paymentTypeId, billUuid, *slipUuid);
  if (!processed) return Fail(processed.error());
  state.succeeded = true;
  return {};
}

Result<void> Payments::KastrelCashlessIntegrationReversal(const Context& outer, const std::string& billUuid,
                                                            const ObjectId& paymentTypeId) {
  auto span = platform::tracing::StartSpan(outer, "KastrelCashlessIntegrationReversal", kSpanType);
  const Context& ctx = span.Ctx();
  auto out = BeginMoneyCall(ctx, MoneyPeer::Wallet, "reversal for bill " + billUuid);
  if (!out) return Fail(out.error());
  SetPaymentInProgress({PaymentStatusReversalStarted, paymentTypeId.Hex()});
  if (!status.GetConnectedStatus()) {
    SetPaymentStatus(PaymentStatusFailed);
    return Fail(ErrNoConnection);
  }

  auto issued = issuedBills.GetIssuedBillById(ctx, billUuid);
  const bool onIssuedBill = issued || !issued.error().Is(ErrNotFound);
  struct {
    bool succeeded = false;
    bool keep = false;  // the record tells of a reversal: it stays
  } state;
  OnExit exitStep{[&] {
    SetPaymentInProgress(IdlePayment());
    if (state.succeeded || state.keep || !onIssuedBill) return;
    std::lock_guard lock(processPaymentsMu);
    (void)paymentRecords.DeleteProcessPayment(ctx, paymentTypeId, billUuid);
  }};

  auto database = catalogueSet.currentDatabase(ctx);
  if (!database) return Fail(database.error());
  auto onBill = paymentRecords.GetProcessPaymentsFrontend(ctx, *database, billUuid);
  if (!onBill) return Fail(onBill.error());
  const ProcessPaymentsFrontend* entry = findOnBill(*onBill, paymentTypeId);
  if (entry == nullptr) return Fail(ErrProcessPaymentNotFound);
  if (!entry->PaymentType.IsCashlessIntegration()) return Fail(ErrCashlessIntegrationDisabled);
  const auto settings = entry->PaymentType.GetCashlessConfig();
  if (!settings) return Fail(ErrKastrelCashlessConfigNotFound);
  const ProcessPayments& payment = entry->ProcessPayments;

  // After a reversal the record holds the reversal's transaction: reversing that would move the money
  // a second time.
  auto slip = processedSlip(paymentRecords, ctx, payment);
  if (!slip || (*slip && (*slip)->TypeOfSlip == kCashlessSlipReversal)) {
    state.keep = true;
    SetPaymentStatus(PaymentStatusFailed);
    return Fail(slip ? ErrKastrelCashlessNotReversible : slip.error());
  }
  const KastrelCashlessTransactionData* charged = payment.GetKastrelCashlessTransactionData();
  if (charged == nullptr || charged->TransactionId.empty()) return Fail(ErrKastrelCashlessTransactionMissing);

  auto reversed = ReverseKastrelCashless(ctx, settings->DeviceKey, charged->TransactionId, billUuid);
  if (!reversed) {
    SetPaymentStatus(PaymentStatusFailed);
    return Fail(reversed.error());
  }
  // The money went back: whatever the recording below meets, the record stays. A retry sends the same
  // reverse key and the wallet answers it with this very reversal.
  state.keep = true;

  auto slipUuid = platform::NewUUID();
  if (!slipUuid) return Fail(Besteron::ErrPosPaymentFailed);
  if (!paymentRecords.CreateMojeKarteSlip(ctx,
                               MojeKarteSlip{*slipUuid, payment.Amount, reversed->Balance.Amount, kCashlessSlipReversal})) {
    return Fail(Besteron::ErrPosPaymentFailed);
  }
  const std::string valueType =
      valueTypeOrCash(!charged->ValueTypeCode.empty() ? charged->ValueTypeCode : settings->ValueTypeCode);
  auto recorded = paymentRecords.UpdateProcessPaymentIntegrationData(
      ctx, paymentTypeId, billUuid,
      PaymentIntegrationData{std::string(kKind),
                             KastrelCashlessTransactionData{reversed->TransactionId, valueType, payment.Amount}});
  if (!recorded) return Fail(recorded.error());
  auto processed = paymentRecords.UpdateProcessPaymentProcessedStatus(ctx, paymentTypeId, billUuid, *slipUuid);
  if (!processed) return Fail(processed.error());
  SetPaymentStatus(PaymentStatusSucceeded);
  state.succeeded = true;
  return {};
}

Result<void> Payments::KastrelCashlessIntegrationRefund(const Context& outer, const ObjectId& paymentTypeId,
                                                          const std::string& rfid,
                                                          const ProcessPaymentsFrontend& paymentType) {
  auto span = platform::tracing::StartSpan(outer, "KastrelCashlessIntegrationRefund", kSpanType);
  const Context& ctx = span.Ctx();
  auto out = BeginMoneyCall(ctx, MoneyPeer::Wallet, "refund with payment type " + paymentTypeId.Hex());
  if (!out) return Fail(out.error());
  SetPaymentInProgress({PaymentStatusRefundInProgress, paymentTypeId.Hex()});
  auto failed = [&](const Error& err) -> Result<void> {
    SetPaymentStatus(PaymentStatusFailed);
    return Fail(err);
  };
  if (!status.GetConnectedStatus()) return failed(ErrNoConnection);

  // The body only says which payment is given back; the payment type, and the device key with it, are
  // this register's own, and the caller must be one who may take payments of that type.
  auto database = catalogueSet.currentDatabase(ctx);
  if (!database) return failed(database.error());
  if (auto allowed = mayTakeProcessPayment(ctx, *database, paymentTypeId); !allowed) return failed(allowed.error());
  auto stored = catalogue.GetPaymentTypeById(ctx, *database, paymentTypeId);
  if (!stored) return failed(stored.error());
  if (!stored->IsCashlessIntegration()) return failed(ErrCashlessIntegrationDisabled);
  if (rfid.empty()) return failed(ErrKastrelCashlessRfidNotValid);
  const auto settings = stored->GetCashlessConfig();
  if (!settings) return failed(ErrKastrelCashlessConfigNotFound);

  const ProcessPayments& payment = paymentType.ProcessPayments;
  // The one amount without a positive counterpart; no payment is that large.
  if (payment.Amount == std::numeric_limits<std::int64_t>::min()) {
    return failed(Error::WithDetail(ErrKastrelCashlessPaymentFailed, "amount out of range"));
  }
  const std::int64_t amount = payment.Amount < 0 ? -payment.Amount : payment.Amount;
  std::string key;
  if (!payment.PaymentUuid.empty()) {
    key = payment.PaymentUuid + ":refund";
  } else if (!payment.BillUuid.empty()) {
    key = payment.BillUuid + ":" + paymentTypeId.Hex() + ":refund";
  } else {
    auto fresh = platform::NewUUID();
    if (!fresh) return failed(fresh.error());
    key = std::move(*fresh);
  }

  auto funded = FundKastrelCashless(ctx, settings->DeviceKey, rfid, valueTypeOrCash(settings->ValueTypeCode), amount,
                                    payment.BillUuid, key);
  if (!funded) return failed(funded.error());
  auto slipUuid = platform::NewUUID();
  if (!slipUuid) return Fail(Besteron::ErrPosPaymentFailed);
  if (!paymentRecords.CreateMojeKarteSlip(ctx, MojeKarteSlip{*slipUuid, amount, funded->Balance.Amount, kCashlessSlipReversal})) {
    return Fail(Besteron::ErrPosPaymentFailed);
  }
  SetPaymentStatus(PaymentStatusSucceeded);
  return {};
}

Payments::CashlessWipe Payments::reverseChargedCashlessPayments(const Context& ctx, const std::string& billUuid,
                                                                    const List<ProcessPayments>& payments) {
  CashlessWipe out;
  auto charge = [](const ProcessPayments& p) -> const KastrelCashlessTransactionData* {
    const auto* data = p.GetKastrelCashlessTransactionData();
    return data != nullptr && !data->TransactionId.empty() ? data : nullptr;
  };
  bool anyCharge = false;
  for (const auto& p : payments) anyCharge = anyCharge || charge(p) != nullptr;
  if (!anyCharge) return out;

  // The payment types give the device keys. Without them no charge can be reversed, and each stays.
  List<ProcessPaymentsFrontend> joined;
  if (auto database = catalogueSet.currentDatabase(ctx); database) {
    auto read = paymentRecords.GetProcessPaymentsFrontend(ctx, *database, billUuid);
    if (read) {
      joined = std::move(*read);
    } else {
      CustomSentry::CaptureError(ctx, read.error());
    }
  }
  auto keep = [&](const ObjectId& typeId, const Error& err) {
    out.Kept.push_back(typeId);
    if (out.Err.Empty()) out.Err = err;
  };
  for (const auto& p : payments) {
    const KastrelCashlessTransactionData* data = charge(p);
    if (data == nullptr) continue;
    const ProcessPaymentsFrontend* entry = findOnBill(joined, p.PaymentTypeId);
    if (entry != nullptr && !entry->PaymentType.IsCashlessIntegration()) continue;
    auto slip = processedSlip(paymentRecords, ctx, p);
    if (slip && *slip && (*slip)->TypeOfSlip == kCashlessSlipReversal) continue;  // reversed already

    const auto settings = entry != nullptr ? entry->PaymentType.GetCashlessConfig() : std::nullopt;
    if (!settings) {
      CustomSentry::CaptureError(ctx, Error::New("cashless reversal on payment wipe: no config for payment type " +
                                                 p.PaymentTypeId.Hex() + " on bill " + billUuid));
      keep(p.PaymentTypeId, ErrKastrelCashlessConfigNotFound);
      continue;
    }
    auto reversed = ReverseKastrelCashless(ctx, settings->DeviceKey, data->TransactionId, billUuid);
    if (!reversed) {
      CustomSentry::CaptureError(ctx, Error::Wrap(reversed.error(), "cashless reversal on payment wipe failed for "
                                                                    "transaction " +
                                                                        data->TransactionId + " on bill " + billUuid));
      keep(p.PaymentTypeId, reversed.error());
    }
  }
  return out;
}

Result<void> Payments::DeleteAllProcessPayments(const Context& outer, const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(outer, "DeleteAllProcessPayments", kSpanType);
  const Context& ctx = span.Ctx();
  auto records = paymentRecords.GetProcessPaymentsByUuid(ctx, billUuid);
  if (!records) {
    CustomSentry::CaptureError(ctx, records.error());
    return Fail(records.error());
  }
  const CashlessWipe wipe = reverseChargedCashlessPayments(ctx, billUuid, *records);

  List<ProcessPayments> removed;
  Error failure;
  {
    std::lock_guard lock(processPaymentsMu);
    if (wipe.Kept.empty()) {
      // A bill without records has no sub-bucket to delete.
      if (!records->empty()) {
        if (auto gone = paymentRecords.DeleteAllProcessPayments(ctx, billUuid); gone) {
          removed = *records;
        } else {
          failure = gone.error();
        }
      }
    } else {
      for (const auto& p : *records) {
        bool kept = false;
        for (const auto& id : wipe.Kept) kept = kept || id == p.PaymentTypeId;
        if (kept) continue;
        auto gone = paymentRecords.DeleteProcessPayment(ctx, p.PaymentTypeId, billUuid);
        if (!gone) {
          failure = gone.error();
          break;
        }
        removed.push_back(p);
      }
    }
  }
  for (const auto& p : removed) pushProcessPaymentDeleted(billUuid, p.PaymentTypeId);
  if (!failure.Empty()) {
    CustomSentry::CaptureError(ctx, failure);
    return Fail(failure);
  }
  if (!wipe.Err.Empty()) return Fail(wipe.Err);
  return {};
}

}  // namespace Logic
