// Reversing an issued bill. Every refusal (already reversed, no payments, the caller's time-limited
// rights) comes before the number is drawn, so a refused reversal neither stores anything nor uses up a
// number; once the reversal is stored, later failures never undo it: the resend of unsent bills picks up
// what was not sent.

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "libs/CommonLib/pkg/PaymentIntegrations/payment_integrations.h"
#include "libs/platform/ids/uuid.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DB/payments.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/counters.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {

using DataStructures::IssuedBill;
using DataStructures::PaymentTypeOnBill;
using DataStructures::ProcessPaymentsFrontend;
using platform::Context;

namespace {

namespace integrations = CommonLib::PaymentIntegrations;

// Croatia: reversals, like every change of an issued bill, follow the strict regime there.
constexpr std::int64_t kStrictReversalCountry = 2;
// What a reversed payment carries when no payment in progress matches it.
constexpr std::string_view kNoPaymentInProgress = "doesnt-exists";

enum class ReversalKind { Ordinary, BuyerChange, PaymentTypeChange };

std::string customDataValue(const platform::Map<std::string>& data, const std::string& key) {
  auto it = data.find(key);
  return it == data.end() ? std::string() : it->second;
}

void negateLine(DataStructures::IssuedProduct& line) {
  line.Quantity = -line.Quantity;
  line.TotalPrice = -line.TotalPrice;
  line.PricePerItem = -line.PricePerItem;
  line.TotalPriceWithoutVat = -line.TotalPriceWithoutVat;
  line.PricePerItemWithoutVat = -line.PricePerItemWithoutVat;
  line.TotalPriceWithoutDiscount = -line.TotalPriceWithoutDiscount;
  line.PricePerItemWithoutDiscount = -line.PricePerItemWithoutDiscount;
  line.VATGroup.TaxAmount = -line.VATGroup.TaxAmount;
  if (line.ConsumptionTaxGroup) line.ConsumptionTaxGroup->TaxAmount = -line.ConsumptionTaxGroup->TaxAmount;
}

// The terminal's slip amounts of a card-terminal payment, turned (only those above zero) negative.
void negateTerminalSlip(PaymentTypeOnBill& payment) {
  if (!payment.IntegrationData || payment.IntegrationData->IntegrationType != integrations::kIntegrationPos) return;
  if (auto* pos = std::get_if<DataStructures::PosPaymentData>(&payment.IntegrationData->Data)) pos->ReverseAmounts();
}

}  // namespace

IssueOutcome Issuing::CreateReversalBill(const Context& outer, const IssuedBill& request) {
  auto span = platform::tracing::StartSpan(outer, "CreateReversalBill", kSpanType);
  const Context& ctx = span.Ctx();
  auto fail = [](const platform::Error& err, std::string uuid = {}) { return IssueOutcome{std::move(uuid), err}; };
  // The cloud takes the bill before its reversal.
  firstSends.Await(request.UUId);

  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return fail(config.error());
  const std::string& database = config->CurrentlyUsedDatabase;

  // Only a reversal that exists answers "already-reversed"; a failed look-up (a bill the caller may not
  // view, a missing bill, a store failure) is answered as it is.
  auto existing = GetReversalBillByParentId(ctx, request.UUId);
  if (!existing) return fail(existing.error());
  if (!existing->empty()) return fail(InternalErrors::ErrAlreadyReversed);

  auto parent = issuedBills.GetIssuedBillById(ctx, request.UUId);
  if (!parent) return fail(parent.error());
  auto cashRegister = configuration.GetCashRegister(ctx, database);
  if (!cashRegister) return fail(cashRegister.error());
  auto printer = configuration.GetPrinterConfigById(ctx, database, cashRegister->PrinterId);
  if (!printer) return fail(printer.error());

  IssuedBill reversal = *parent;
  reversal.PrinterHeader = printer->PrinterHeader;
  reversal.PrinterFooter = printer->PrinterFooter;
  reversal.LogoId = cashRegister->BusinessUnit.LogoId;
  reversal.ParentId = parent->UUId;
  auto newUuid = platform::NewUUID();
  if (!newUuid) return fail(newUuid.error());
  reversal.UUId = std::move(*newUuid);
  const std::string& uuid = reversal.UUId;
  reversal.ReversalBill = true;
  reversal.ReversalBillReason = request.ReversalBillReason;
  reversal.Employee = request.Employee;
  // The reversal travels to the cloud and every front end: a PIN the front end sent along stays home.
  reversal.Employee.AccessPIN.clear();
  reversal.TotalPrice = -reversal.TotalPrice;
  reversal.TotalPriceWithoutVat = -reversal.TotalPriceWithoutVat;
  reversal.TotalPriceWithoutDiscount = -reversal.TotalPriceWithoutDiscount;
  reversal.DiscountValue = -reversal.DiscountValue;
  for (auto& line : reversal.Products) negateLine(line);
  reversal.Timestamp = clock.now();
  reversal.FiscalizationConfirmed = false;
  reversal.Fiscalization.reset();

  // The number and the fiscal decision both follow the first payment; a bill without one has neither.
  if (parent->PaymentTypes.empty()) return fail(InternalErrors::ErrIssueWithoutPayments, uuid);

  // The caller's rights are settled before the number is drawn, so that a refusal uses up no number.
  auto switches = configuration.GetIntegrationsConfig(ctx, database);
  if (!switches) return fail(switches.error(), uuid);
  const bool strict = switches->KorvalisIntegrationEnabled || cashRegister->Country == kStrictReversalCountry;
  // A bundle without the text must not turn every reason-less reversal into a buyer or payment change.
  const std::string language = usercontext::GetLocaleCode(ctx);
  auto isMessage = [&](std::string_view key) {
    const std::string text = localization.GetLocale(language, key);
    return !text.empty() && text == request.ReversalBillReason;
  };
  ReversalKind kind = ReversalKind::Ordinary;
  if (isMessage("reversal_bills.change_buyer")) {
    kind = ReversalKind::BuyerChange;
  } else if (isMessage("reversal_bills.change_payment_type")) {
    kind = ReversalKind::PaymentTypeChange;
  }
  auto caller = configuration.GetEmployeeById(ctx, database, usercontext::GetUserId(ctx));
  if (!caller) return fail(caller.error(), uuid);
  const auto& rights = caller->EmployeePermissionGroup.TimeLimitedPermissions;
  auto allows = [&](const DataStructures::TimeLimitedPermission& right) {
    return permissions.checkTimeLimitedPermission(parent->Timestamp, right.Type, right.TimeLimit);
  };
  if (kind == ReversalKind::Ordinary) {
    if (!allows(rights.ReversalBills)) return fail(InternalErrors::ErrTimeLimitForReversalExceeded, uuid);
  } else if (strict && kind == ReversalKind::BuyerChange) {
    if (!allows(rights.ChangeBuyer)) return fail(InternalErrors::ErrTimeLimitToChangeBuyerExceeded, uuid);
  } else if (strict && kind == ReversalKind::PaymentTypeChange) {
    if (!allows(rights.ChangePaymentType)) {
      return fail(InternalErrors::ErrTimeLimitToChangePaymentTypeExceeded, uuid);
    }
  }

  const PaymentTypeOnBill& first = parent->PaymentTypes.front();
  auto number = counters.GetInvoiceNumber(ctx, database, first.PaymentTypeID);
  if (!number) return fail(number.error(), uuid);
  reversal.BillIdentifier = *number;
  reversal.BillCashRegisterId = cashRegister->CashRegisterId;

  auto inProgress = paymentRecords.GetProcessPaymentsFrontend(ctx, database, parent->UUId);
  if (!inProgress) return fail(inProgress.error(), uuid);

  if (first.TaxCertification) {
    auto certificate = configuration.GetCertificate(ctx, database);
    if (!certificate) return fail(certificate.error(), uuid);
    reversal.CertificateId = certificate->Id;
    auto fiscal = generateFiscalizationData(ctx, *cashRegister, reversal.Timestamp, reversal, *certificate);
    if (!fiscal) {
      CustomSentry::CaptureError(ctx, fiscal.error());
      return fail(fiscal.error(), uuid);
    }
    reversal.Fiscalization = std::move(*fiscal);
  }

  reversal.Id = platform::ObjectId::New();
  reversal.CopyNumber = 0;
  // A new bill: listed as unsent until the cloud answers for it, whatever the parent's state.
  reversal.SendToCloud = false;
  for (auto& payment : reversal.PaymentTypes) {
    payment.TotalPrice = -payment.TotalPrice;
    payment.TipAmount = -payment.TipAmount;
    negateTerminalSlip(payment);
    const ProcessPaymentsFrontend* match = nullptr;
    for (const auto& p : *inProgress) {
      if (p.PaymentType.Id == payment.PaymentTypeID) {
        match = &p;
        break;
      }
    }
    if (match) {
      payment.PaymentUuid = match->ProcessPayments.PaymentUuid;
      payment.CustomData = match->ProcessPayments.CustomData;
      if (!payment.IntegrationData) payment.IntegrationData = match->ProcessPayments.IntegrationData;
    } else {
      payment.PaymentUuid = kNoPaymentInProgress;
      payment.MyCardsIntegration = false;
    }
  }

  if (auto stored = issuedBills.CreateIssuedBill(ctx, reversal); !stored) return fail(stored.error(), uuid);

  const bool terminalOn = cashRegister->CashRegisterSettings.PosIntegrationConfiguration.PosIntegration;
  bool terminalPayment = false;
  bool slipPayment = false;
  for (const auto& p : *inProgress) {
    auto dropped = paymentRecords.DeleteProcessPayment(ctx, p.ProcessPayments.PaymentTypeId, parent->UUId);
    if (!dropped) return fail(dropped.error(), uuid);
    const auto& type = p.PaymentType;
    // A buyer change in the strict regime re-issues the bill: its receipt prints even after a terminal.
    const bool onTerminal = type.PosIntegration && terminalOn &&
                            customDataValue(p.ProcessPayments.CustomData, "skip") != "true" && p.GetPosData() != nullptr;
    if (onTerminal && !(strict && kind == ReversalKind::BuyerChange)) terminalPayment = true;
    if (type.IsCardServiceIntegration()) {
      slipPayment = true;
    }
  }

  if (auto confirmed = handleIssuedBillConfirmation(ctx, reversal); !confirmed) return fail(confirmed.error(), uuid);
  journal.startJournalWriter(
      ctx, [this, reversal](const Context& task, const platform::Time& at) {
        createJournalIssuedBillReversed(task, at, reversal);
      },
      {.database = &database, .cashRegister = &*cashRegister, .employee = &*caller});

  // A reversal of a terminal payment is not printed here, as an issue paid at the terminal is not.
  if (terminalPayment) return {uuid, {}};
  if (auto printed = PrintPrintoutBill(ctx, uuid, false, slipPayment, false); !printed) {
    return fail(printed.error(), uuid);
  }
  return {uuid, {}};
}

}  // namespace Logic
