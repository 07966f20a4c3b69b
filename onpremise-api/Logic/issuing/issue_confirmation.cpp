// Sending, confirming and printing issued bills: the bill sent to the cloud for the tax authority and
// marked by the answer, the pipeline of a bill re-issued with new payment lines, the receipt with its
// second copy, and the hotel room charge of a bill.
//
// A failed cloud call never fails an issue: the bill stays unsent, marked for subsequent submission, and
// the resend round takes it up. Printing failures are reported and answered with fixed messages the front
// ends show; one the stop caused is answered so too, and reported nowhere.
#include <optional>
#include <string>
#include <utility>

#include "libs/CommonLib/pkg/PaymentIntegrations/payment_integrations.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/core/tab_pushes.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {
namespace {

using DataStructures::IssuedBill;
using DataStructures::PaymentTypeOnBill;
using platform::Context;
using platform::Fail;
using platform::Result;

// Reply codes of the cloud that still ask for a subsequent submission to the tax authority.
constexpr std::int64_t kReplySubsequentSend = 2;
constexpr std::int64_t kReplySubsequentSendOnly = 3;

constexpr std::int64_t kConfirmedBillDrawerDelay = 100;

bool skipped(const PaymentTypeOnBill& line) {
  auto skip = line.CustomData.find("skip");
  return skip != line.CustomData.end() && skip->second == "true";
}

// A payment that went through the card terminal: its receipt is not printed with the bill.
bool cardTerminalPayment(const PaymentTypeOnBill& line, bool terminalSwitchOn) {
  return line.PosIntegration && !skipped(line) && terminalSwitchOn && line.GetPosData() != nullptr;
}

}  // namespace

Result<void> Issuing::handleIssuedBillConfirmation(const Context& ctx, const IssuedBill& bill,
                                                      bool pushToRegisters) {
  auto confirmed = confirmIssuedBill(ctx, bill, pushToRegisters);
  if (!confirmed) return Fail(confirmed.error());
  return {};
}

Result<IssuedBill> Issuing::confirmIssuedBill(const Context& outer, const IssuedBill& bill, bool pushToRegisters) {
  auto span = platform::tracing::StartSpan(outer, "handleIssuedBillConfirmation", kSpanType);
  const Context& ctx = span.Ctx();
  const auto sent = issuedBillsCloud.SendIssuedBill(ctx, bill);
  const bool failed = !sent.Err.Empty();
  const std::int64_t code = sent.Confirmation.Error;
  const bool subsequent = code == kReplySubsequentSend || code == kReplySubsequentSendOnly;
  if (failed && !subsequent) CustomSentry::CaptureError(ctx, sent.Err);

  // The other registers learn of the bill whatever the register's sync switch says.
  if (pushToRegisters) tabPushes.startTabPush(bill, "issuedBill");

  // The marks and the fiscal merge go in one write: the issue waits for it under the sync lock. Only the
  // merge's failure is the caller's business; the resend round reads the unsent list, not this answer.
  std::optional<platform::Map<std::string>> fiscal;
  if (!failed && !bill.PaymentTypes.empty() && bill.PaymentTypes.front().TaxCertification) {
    fiscal = sent.Confirmation.FiscalizationData;
  }
  auto marked = issuedBills.MarkIssuedBillConfirmation(ctx, bill.UUId, failed || subsequent,
                                               !failed || code == kReplySubsequentSend, fiscal);
  if (!marked && fiscal) return Fail(marked.error());
  if (!marked) return bill;
  return std::move(*marked);
}

Result<void> Issuing::processAndSendBill(const Context& outer, const std::string& database, IssuedBill& bill,
                                            const platform::List<PaymentTypeOnBill>& paymentTypes,
                                            const DataStructures::CashRegisterWithBusinessUnit& cashRegister,
                                            bool reissue) {
  auto span = platform::tracing::StartSpan(outer, "processAndSendBill", kSpanType);
  const Context& ctx = span.Ctx();
  if (!paymentTypes.empty() && paymentTypes.front().TaxCertification) {
    auto certificate = configuration.GetCertificate(ctx, database);
    if (!certificate) return Fail(certificate.error());
    bill.CertificateId = certificate->Id;
    auto fiscalization = generateFiscalizationData(ctx, cashRegister, bill.Timestamp, bill, *certificate);
    if (!fiscalization) return Fail(fiscalization.error());
    bill.Fiscalization = std::move(*fiscalization);
  }

  bill.PaymentTypes = paymentTypes;
  for (const auto& line : paymentTypes) {
    if (line.UseCustomNumbering) {
      bill.CustomNumberingId = line.CustomNumberingKey;
      break;
    }
  }
  if (auto stored = issuedBills.CreateIssuedBill(ctx, bill); !stored) return Fail(stored.error());

  if (!bill.OriginalUUId.empty()) {
    journal.startJournalWriter(
        ctx,
        [this, paid = bill](const Context& task, const platform::Time& at) {
          createJournalIssuedBillPaymentChanged(task, paid.OriginalUUId, at,
                                                CommonLib::DataStructures::Journal::OrderPaid, paid, {});
        },
        {.database = &database, .cashRegister = &cashRegister});
  }

  auto confirmed = confirmIssuedBill(ctx, bill, true);
  if (!confirmed) return Fail(confirmed.error());

  for (const auto& line : paymentTypes) {
    if (!line.OpenCashDrawer) continue;
    // A drawer that does not open must not hold up a bill already stored and sent.
    (void)registerSettings.OpenCashDrawer(ctx, kConfirmedBillDrawerDelay);
    break;
  }

  const bool terminalSwitchOn = cashRegister.CashRegisterSettings.PosIntegrationConfiguration.PosIntegration;
  bool terminalPayment = false;
  bool hasSlip = false;
  for (const auto& line : paymentTypes) {
    // A re-issue after a buyer change prints its receipt even when the money went through the terminal:
    // the terminal's own slip belonged to the first bill.
    if (!reissue && cardTerminalPayment(line, terminalSwitchOn)) terminalPayment = true;
    if (line.IsCardServiceIntegration()) hasSlip = true;
  }
  if (terminalPayment) return {};
  return printBillAndCopies(ctx, *confirmed, hasSlip, &cashRegister);
}

Result<void> Issuing::printBillAndCopies(const Context& outer, const IssuedBill& bill, bool hasSlip) {
  return printBillAndCopies(outer, bill, hasSlip, nullptr);
}

Result<void> Issuing::printBillAndCopies(const Context& outer, const IssuedBill& bill, bool hasSlip,
                                         const DataStructures::CashRegisterWithBusinessUnit* cashRegister,
                                         const Seams::PrintFacts& known) {
  auto span = platform::tracing::StartSpan(outer, "printBillAndCopies", kSpanType);
  const Context& ctx = span.Ctx();
  auto print = [&](bool withSlip) {
    return cashRegister ? printReceipt(ctx, bill, *cashRegister, false, withSlip, false, known)
                        : PrintPrintoutBill(ctx, bill.UUId, false, withSlip, false);
  };
  // Reported again here, as where the receipt failed; a print the stop ended is reported nowhere.
  if (auto printed = print(hasSlip); !printed) {
    CustomSentry::CaptureError(ctx, printed.error());
    return Fail(Seams::PrintFailure(ctx, printed.error(), InternalErrors::ErrPrintingFailed));
  }
  // A bill without payment lines is never issued; should one come, it gets the one receipt.
  if (bill.PaymentTypes.empty()) return {};
  const std::int64_t kind = bill.PaymentTypes.front().PaymentType;
  if (kind != DataStructures::PaymentKindRoomCharge && kind != DataStructures::PaymentKindDeliveryNote) return {};
  // The guest or the customer signs one copy and keeps the other.
  if (auto second = print(false); !second) {
    CustomSentry::CaptureError(ctx, second.error());
    return Fail(Seams::PrintFailure(ctx, second.error(), InternalErrors::ErrPrintingSecondBill));
  }
  return {};
}

DataStructures::ChargeRequest Issuing::getChargeRequest(const IssuedBill& bill, const platform::ObjectId& clientId) {
  DataStructures::ChargeRequest request;
  // Only a bill whose first payment line charges a room carries its room; any other charge goes out with
  // the room left empty.
  if (bill.RoomInfo) {
    request.RoomName = bill.RoomInfo->RoomId;
    request.AccountId = bill.RoomInfo->AccountId;
  }
  request.CustomerId = clientId.Hex();
  DataStructures::AdditionalData additional;
  additional.CashRegister = bill.BillCashRegisterId;
  additional.BusinessPremise = bill.BillBusinessUnitId;
  additional.InvoiceId = bill.BillBusinessUnitId + bill.BillCashRegisterId + std::to_string(bill.BillIdentifier);
  request.Charges.reserve(bill.Products.size());
  for (const auto& line : bill.Products) {
    DataStructures::Charge charge;
    charge.Text = line.Name;
    charge.ServiceDateTime = bill.Timestamp;
    charge.PriceSingle = line.PricePerItem;
    charge.Quantity = line.Quantity;
    charge.Currency = "EUR";
    charge.TaxRate = line.VATGroup.Percentage;
    charge.AdditionalData = additional;
    request.Charges.push_back(std::move(charge));
  }
  return request;
}

}  // namespace Logic
