// Card-terminal payments on bills: charging a bill's process payment on the terminal, reversing such a
// charge on an open or an issued bill (a refund when the terminal refuses the reversal), and rebuilding an
// issued bill's process payments so that they can be reversed.
//
// Money moves at the terminal before the store is written, so every path below that follows an accepted
// terminal answer keeps a record of it: an accepted charge that cannot be recorded is reversed, and its
// process payment is removed only once the reversal succeeded.
#include <mutex>
#include <string>
#include <utility>

#include "libs/CommonLib/Decimal/decimal.h"
#include "libs/platform/ids/uuid.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DB/payments.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/counters.h"
#include "onpremise-api/Logic/payments/money_call.h"
#include "onpremise-api/Logic/payments/payment_progress.h"
#include "onpremise-api/Logic/payments/payments.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/services/PaymentProvider/Besteron/besteron.h"

namespace Logic {
namespace {

using DataStructures::CardPaymentRequest;
using DataStructures::PosPaymentData;
using DataStructures::ProcessPayments;
using DataStructures::ProcessPaymentsFrontend;
using platform::Context;
using platform::Fail;
using platform::List;
using platform::ObjectId;
using platform::Result;

constexpr std::string_view kPosNumbering = "pos_integration_numbering";
constexpr std::string_view kTipKey = "tip_amount";
// The cloud-driven terminal adds the tip to the charge itself; its refunds must leave it out.
constexpr std::string_view kTandrix = "Tandrix";
// Slip type of an approved refund or reversal.
constexpr std::int64_t kSlipRefundApproved = 3;

// Runs `step` when the operation leaves, whichever way.
template <class Step>
class ExitStep {
 public:
  explicit ExitStep(Step step) : step_(std::move(step)) {}
  ExitStep(const ExitStep&) = delete;
  ExitStep& operator=(const ExitStep&) = delete;
  ~ExitStep() { step_(); }

 private:
  Step step_;
};

const ProcessPayments* recordOf(const List<ProcessPayments>& payments, const ObjectId& paymentTypeId) {
  for (const auto& payment : payments) {
    if (payment.PaymentTypeId == paymentTypeId) return &payment;
  }
  return nullptr;
}

// A payment already given back: its PaymentUuid names an approved reversal or refund slip. Reversing it
// again would pay the money out a second time.
bool alreadyGivenBack(DB::Payments& paymentRecords, const Context& ctx, const ProcessPayments& record) {
  if (record.PaymentUuid.empty()) return false;
  auto slip = paymentRecords.GetPosSlipById(ctx, record.PaymentUuid);
  return slip && slip->PosSlipOutcome.TypeOfSlip == kSlipRefundApproved;
}

// The next terminal transaction number; PAYMENT_FAILED (the counter's error reported) when there is none.
Result<std::int64_t> transactionNumber(Counters& c, const Context& ctx) {
  auto number = c.GetCounter(ctx, Counters::CounterTypePosIntegration, std::string(kPosNumbering));
  if (!number) {
    CustomSentry::CaptureError(ctx, number.error());
    return Fail(Besteron::ErrPosPaymentFailed);
  }
  return number;
}

// The deposit charged for the issued bill's packaging and the packaging it took back (a negative total),
// when packaging is enabled for the set; else 0. Each product's deposit is truncated on its own.
std::int64_t packagingOfIssuedBill(DB::Payments& paymentRecords, const Context& ctx, const std::string& database,
                                   const DataStructures::IssuedBill& bill) {
  auto configuration = paymentRecords.GetReturnablePackagingConfiguration(ctx, database);
  if (!configuration || !configuration->ReturnablePackagingEnabled) return 0;
  __int128 total = 0;
  for (const auto& product : bill.Products) {
    if (!product.ReturnablePackaging) continue;
    total += static_cast<__int128>(product.ReturnablePackaging->PricePerUnit) * product.Quantity / 100;
  }
  for (const auto& item : bill.ReturnablePackagingItems) total += item.TotalPrice;
  return static_cast<std::int64_t>(total);
}

// What a reversal works on: the bill's record of the payment type and its terminal data.
struct Reversal {
  std::string billUuid;
  ObjectId paymentTypeId;
  ProcessPayments record;
  PosPaymentData posData;
  std::int64_t amount = 0;
  std::int64_t refundDeduction = 0;  // taken off the amount of the fallback refund
};

// Reverses the charge at the terminal, or refunds it when the terminal refuses the reversal, and records
// the outcome on the process payment.
Result<void> reverseOnTerminal(Payments& c, Counters& counters, DB::Payments& paymentRecords, const Context& ctx,
                               const Reversal& r, const platform::Time& now) {
  auto uuid = platform::NewUUID();
  if (!uuid) return Fail(uuid.error());
  auto number = transactionNumber(counters, ctx);
  if (!number) return Fail(number.error());
  CardPaymentRequest request;
  request.Uuid = std::move(*uuid);
  request.Amount = r.amount;
  request.BillNumber = *number;
  request.Timestamp = now;
  // The refund that may follow names the charge it gives back, as the reversal does.
  request.TransactionId = r.posData.PosProviderInfo.TransactionId;

  if (c.SendReversalToPos(ctx, r.posData.PosProviderInfo.TransactionId, request, r.record.PaymentUuid)) {
    c.SetPaymentStatus(PaymentStatusSucceeded);
    auto marked = paymentRecords.UpdateProcessPaymentProcessedStatus(ctx, r.paymentTypeId, r.billUuid, request.Uuid);
    if (!marked) return Fail(marked.error());
    return {};
  }

  c.SetPaymentStatus(PaymentStatusRefundInProgress);
  request.Amount -= r.refundDeduction;
  auto refunded = c.SendSaleRefundToPos(ctx, request);
  if (!refunded.Err.Empty()) {
    // A refund refused before the terminal answered has no data: the charge's data stays on the record,
    // so that the reversal can be asked for again.
    if (refunded.Data) {
      auto stored = paymentRecords.UpdateProcessPaymentPosData(ctx, r.paymentTypeId, r.billUuid, request.Uuid, *refunded.Data);
      if (!stored) return Fail(stored.error());
    }
    c.SetPaymentStatus(PaymentStatusFailed);
    return Fail(refunded.Err);
  }
  auto marked = paymentRecords.UpdateProcessPaymentProcessedStatus(ctx, r.paymentTypeId, r.billUuid, request.Uuid);
  if (!marked) return Fail(marked.error());
  c.SetPaymentStatus(PaymentStatusSucceeded);
  return {};
}

// Records the terminal's data of an accepted charge on the process payment and marks it processed.
Result<void> recordCharge(DB::Payments& paymentRecords, const Context& ctx, const std::string& billUuid, const ObjectId& paymentTypeId,
                          const std::string& transactionUuid, const PosPaymentData& data) {
  auto stored = paymentRecords.UpdateProcessPaymentPosData(ctx, paymentTypeId, billUuid, transactionUuid, data);
  if (!stored) return Fail(stored.error());
  auto marked = paymentRecords.UpdateProcessPaymentProcessedStatus(ctx, paymentTypeId, billUuid, transactionUuid);
  if (!marked) return Fail(marked.error());
  return {};
}

}  // namespace

Result<void> Payments::PosIntegrationPayment(const Context& outer, const std::string& billUuid,
                                               const ObjectId& paymentTypeId) {
  // Refused at the stop before anything changed; admitted, it holds the stop until it has answered.
  auto out = BeginMoneyCall(outer, MoneyPeer::Terminal, "card payment for bill " + billUuid);
  if (!out) return Fail(out.error());
  // On a failure the process payment goes, unless the caller may not touch it or it records money that
  // stayed moved.
  bool removeOnFailure = true;
  auto result = catalogueSet.inCatalogue(outer, "PosIntegrationPayment", [&](const Context& ctx,
                                                                 const std::string& database) -> Result<void> {
    auto cashRegister = configuration.GetCashRegister(ctx, database);
    if (!cashRegister) return Fail(cashRegister.error());
    auto payments = paymentRecords.GetProcessPaymentsFrontend(ctx, database, billUuid);
    if (!payments) return Fail(payments.error());
    const ProcessPaymentsFrontend* entry = nullptr;
    for (const auto& payment : *payments) {
      if (payment.PaymentType.Id == paymentTypeId) entry = &payment;
    }
    if (!entry) return Fail(InternalErrors::ErrProcessPaymentNotFound);
    if (!cashRegister->CashRegisterSettings.PosIntegrationConfiguration.PosIntegration ||
        !entry->PaymentType.IsPosIntegration()) {
      return Fail(InternalErrors::ErrPosIntegrationDisabled);
    }
    const std::int64_t amount = entry->ProcessPayments.Amount;
    const bool refund = amount < 0;
    // A negative amount pays money out: only an employee who may take this payment asks for it.
    if (refund) {
      if (auto allowed = mayTakeProcessPayment(ctx, database, paymentTypeId); !allowed) {
        removeOnFailure = false;
        return Fail(allowed.error());
      }
    }

    auto transactionUuid = platform::NewUUID();
    if (!transactionUuid) return Fail(transactionUuid.error());
    auto number = counters.GetCounter(ctx, Counters::CounterTypePosIntegration, std::string(kPosNumbering));
    if (!number) return Fail(number.error());
    auto again = configuration.GetCashRegister(ctx, database);
    if (!again) return Fail(again.error());
    if (refund && !again->AllowNegativeBillAmount) return Fail(InternalErrors::ErrNegativeSaleNotEnabled);

    CardPaymentRequest request;
    request.Uuid = *transactionUuid;
    request.Amount = refund ? -amount : amount;
    request.BillNumber = *number;
    request.Timestamp = clock.now();
    SetPaymentInProgress({PaymentStatusStarted, paymentTypeId.Hex()});

    Result<PosPaymentData> charged = Fail(Besteron::ErrPosPaymentFailed);
    if (refund) {
      auto refunded = SendSaleRefundToPos(ctx, request);
      if (!refunded.Err.Empty()) {
        charged = Fail(refunded.Err);
      } else if (refunded.Data) {
        charged = std::move(*refunded.Data);
      }
    } else {
      charged = SendPaymentToPos(ctx, request);
    }
    if (!charged) {
      {
        std::lock_guard lock(processPaymentsMu);
        (void)paymentRecords.DeleteProcessPayment(ctx, paymentTypeId, billUuid);
      }
      List<ProcessPayments> before;
      for (const auto& payment : *payments) before.push_back(payment.ProcessPayments);
      deleteUnprocessedPayments(ctx, billUuid, before);
      SetPaymentStatus(PaymentStatusFailed);
      return Fail(charged.error());
    }

    auto recorded = recordCharge(paymentRecords, ctx, billUuid, paymentTypeId, request.Uuid, *charged);
    if (recorded) {
      SetPaymentStatus(PaymentStatusSucceeded);
      return {};
    }
    CustomSentry::CaptureError(ctx, platform::Error::Wrap(recorded.error(), "recording an accepted card payment"));
    // Money taken and not recorded: give it back at the terminal. A refund is not undone (that would take
    // the money from the card again); like a charge whose reversal fails, it is kept as a record.
    bool givenBack = false;
    if (!refund) {
      SetPaymentStatus(PaymentStatusReversalStarted);
      auto reversalUuid = platform::NewUUID();
      if (reversalUuid) {
        CardPaymentRequest reversal = request;
        reversal.Uuid = std::move(*reversalUuid);
        reversal.Timestamp = clock.now();
        // The reversal's slip wants a number of its own; the charge's serves when the counter fails.
        if (auto next = transactionNumber(counters, ctx)) reversal.BillNumber = *next;
        givenBack = SendReversalToPos(ctx, charged->PosProviderInfo.TransactionId, reversal, request.Uuid).has_value();
      }
    }
    if (!givenBack) {
      removeOnFailure = false;
      // The record may be gone (removed while the terminal worked): write it whole, as processed.
      ProcessPayments kept = entry->ProcessPayments;
      kept.BillUuid = billUuid;
      kept.IntegrationData = DataStructures::PaymentIntegrationData{"pos", *charged};
      kept.PaymentUuid = request.Uuid;
      kept.AlreadyProcessed = true;
      kept.Timestamp = clock.now();
      Result<void> stored;
      {
        std::lock_guard lock(processPaymentsMu);
        stored = paymentRecords.CreateProcessPayment(ctx, kept);
      }
      // Reported once the lock is free: a report never holds up the other payments.
      if (!stored) {
        CustomSentry::CaptureError(
            ctx, platform::Error::Wrap(stored.error(), "an accepted card payment is neither recorded nor reversed"));
      }
    }
    SetPaymentStatus(PaymentStatusFailed);
    return Fail(recorded.error());
  });
  SetPaymentInProgress(IdlePayment());
  if (!result && removeOnFailure) {
    std::lock_guard lock(processPaymentsMu);
    (void)paymentRecords.DeleteProcessPayment(outer, paymentTypeId, billUuid);
  }
  return result;
}

Result<void> Payments::PosReversalPayment(const Context& outer, const std::string& billUuid,
                                            const ObjectId& paymentTypeId) {
  auto out = BeginMoneyCall(outer, MoneyPeer::Terminal, "card reversal for bill " + billUuid);
  if (!out) return Fail(out.error());
  SetPaymentInProgress({PaymentStatusReversalStarted, paymentTypeId.Hex()});
  ExitStep idle([this] { SetPaymentInProgress(IdlePayment()); });
  return catalogueSet.inCatalogue(outer, "PosReversalPayment", [&](const Context& ctx, const std::string& database) -> Result<void> {
    auto cashRegister = configuration.GetCashRegister(ctx, database);
    if (!cashRegister) return Fail(cashRegister.error());
    if (auto allowed = mayTakeProcessPayment(ctx, database, paymentTypeId); !allowed) return Fail(allowed.error());
    auto payments = paymentRecords.GetProcessPaymentsByUuid(ctx, billUuid);
    if (!payments) return Fail(payments.error());
    const ProcessPayments* record = recordOf(*payments, paymentTypeId);
    if (!record) return Fail(InternalErrors::ErrProcessPaymentNotFound);
    const PosPaymentData* posData = record->GetPosData();
    if (!posData || !cashRegister->CashRegisterSettings.PosIntegrationConfiguration.PosIntegration) return {};
    if (alreadyGivenBack(paymentRecords, ctx, *record)) return Fail(Besteron::ErrReversalFailed);

    Reversal reversal{billUuid, paymentTypeId, *record, *posData, record->Amount, 0};
    if (auto tip = record->CustomData.find(std::string(kTipKey)); tip != record->CustomData.end()) {
      auto parsed = Decimal::ParseInt(tip->second);
      if (!parsed) return Fail(parsed.error());
      reversal.amount += *parsed;
    }
    return reverseOnTerminal(*this, counters, paymentRecords, ctx, reversal, clock.now());
  });
}

Result<void> Payments::PosReversalPaymentOnIssuedBill(const Context& outer, const std::string& billUuid,
                                                        const ObjectId& paymentTypeId) {
  auto out = BeginMoneyCall(outer, MoneyPeer::Terminal, "card reversal for issued bill " + billUuid);
  if (!out) return Fail(out.error());
  SetPaymentInProgress({PaymentStatusReversalStarted, paymentTypeId.Hex()});
  ExitStep idle([this] { SetPaymentInProgress(IdlePayment()); });
  return catalogueSet.inCatalogue(outer, "PosReversalPaymentOnIssuedBill",
                     [&](const Context& ctx, const std::string& database) -> Result<void> {
                       auto payments = paymentRecords.GetProcessPaymentsByUuid(ctx, billUuid);
                       if (!payments) return Fail(payments.error());
                       auto issued = issuedBills.GetIssuedBillById(ctx, billUuid);
                       if (!issued) return Fail(issued.error());
                       auto cashRegister = configuration.GetCashRegister(ctx, database);
                       if (!cashRegister) return Fail(cashRegister.error());
                       if (auto allowed = mayTakeProcessPayment(ctx, database, paymentTypeId); !allowed) {
                         return Fail(allowed.error());
                       }
                       const std::int64_t packaging = packagingOfIssuedBill(paymentRecords, ctx, database, *issued);
                       const ProcessPayments* record = recordOf(*payments, paymentTypeId);
                       if (!record) return Fail(InternalErrors::ErrProcessPaymentNotFound);
                       const auto& terminal = cashRegister->CashRegisterSettings.PosIntegrationConfiguration;
                       const PosPaymentData* posData = record->GetPosData();
                       if (!posData || !terminal.PosIntegration) return {};
                       if (alreadyGivenBack(paymentRecords, ctx, *record)) return Fail(Besteron::ErrReversalFailed);

                       Reversal reversal{billUuid, paymentTypeId, *record, *posData, record->Amount + packaging, 0};
                       if (terminal.Provider == kTandrix) {
                         reversal.refundDeduction = posData->Slip.PosSlipAmounts.TipAmount;
                       }
                       return reverseOnTerminal(*this, counters, paymentRecords, ctx, reversal, clock.now());
                     });
}

Result<List<ProcessPaymentsFrontend>> Payments::CreateProcessPaymentsFromIssuedBill(const Context& outer,
                                                                                       const std::string& billUuid) {
  ExitStep idle([this] { SetPaymentInProgress(IdlePayment()); });
  auto span = platform::tracing::StartSpan(outer, "CreateProcessPaymentsFromIssuedBill", kSpanType);
  const Context& ctx = span.Ctx();
  auto issued = issuedBills.GetIssuedBillById(ctx, billUuid);
  if (!issued) return Fail(issued.error());
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) {
    CustomSentry::CaptureError(ctx, config.error());
    return Fail(config.error());
  }
  const std::string& database = config->CurrentlyUsedDatabase;
  auto cashRegister = configuration.GetCashRegister(ctx, database);
  if (!cashRegister) {
    CustomSentry::CaptureError(ctx, cashRegister.error());
    return Fail(cashRegister.error());
  }

  List<ProcessPayments> records;
  for (const auto& line : issued->PaymentTypes) {
    if (line.TotalPrice < 0 || line.Hidden) continue;
    ProcessPayments* record = nullptr;
    for (auto& made : records) {
      if (made.PaymentTypeId == line.PaymentTypeID) record = &made;
    }
    if (!record) {
      ProcessPayments made;
      made.BillUuid = issued->UUId;
      made.PaymentTypeId = line.PaymentTypeID;
      made.CashRegisterId = cashRegister->Id;
      made.CustomData = line.CustomData;
      made.Hidden = line.Hidden;
      made.IntegrationData = line.IntegrationData;
      made.PaymentUuid = line.PaymentUuid;
      made.Timestamp = clock.now();
      records.push_back(std::move(made));
      record = &records.back();
    }
    record->Amount += line.TotalPrice + (issued->TipIncludedAsProduct ? 0 : line.TipAmount);
  }
  {
    std::lock_guard lock(processPaymentsMu);
    // A record that cannot be stored is left out of the answer, which the store gives.
    for (const auto& record : records) (void)paymentRecords.CreateProcessPayment(ctx, record);
  }
  return paymentsOnBill(paymentRecords.GetProcessPaymentsFrontend(ctx, database, billUuid));
}

}  // namespace Logic
