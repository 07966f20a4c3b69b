// Single-document printouts: the receipt of an issued bill with its card slips, the deposit receipt of
// returnable packaging and the printer beep, each one printer-service message on this register's printer.
#include <algorithm>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/encode.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DB/payments.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/DataStructures/tax_summary.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/core/tab_pushes.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {

using platform::Context;
using platform::Fail;
using platform::Result;

namespace {

// The payment id of a payment without a stored transaction (a reversal's payments carry it).
constexpr std::string_view kNoStoredTransaction = "doesnt-exists";

}  // namespace

// Reports an encoding failure itself, so callers only have to pass the error on.
Result<std::string> Issuing::encodeDocument(const Context& ctx, const google::protobuf::Message& message) {
  auto payload = PrinterService_gRPC::Encode(message);
  if (!payload) CustomSentry::CaptureError(ctx, payload.error());
  return payload;
}

// The short way for documents that need nothing after printing. The language comes from the
// context, and a print error goes back to the caller as it is.
Result<void> Issuing::printDocument(const Context& ctx, const google::protobuf::Message& message,
                                       std::int64_t reportType, const platform::ObjectId& printerId) {
  auto payload = encodeDocument(ctx, message);
  if (!payload) return Fail(payload.error());
  return printer.Print(ctx, *payload, reportType, usercontext::GetLocaleCode(ctx), printerId);
}

// Loads what printReceipt needs and stops at the first thing that cannot be read, before anything
// reaches the printer. The register is looked up in the database named by the configuration.
Result<void> Issuing::PrintPrintoutBill(const Context& outer, const std::string& billUuid, bool isCopy,
                                           bool hasSlip, bool isFreshPayment) {
  auto span = platform::tracing::StartSpan(outer, "PrintPrintoutBill", kSpanType);
  const Context& ctx = span.Ctx();
  auto bill = issuedBills.GetIssuedBillById(ctx, billUuid);
  if (!bill) return Fail(bill.error());
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  auto cashRegister = configuration.GetCashRegister(ctx, config->CurrentlyUsedDatabase);
  if (!cashRegister) return Fail(cashRegister.error());
  return printReceipt(ctx, *bill, *cashRegister, isCopy, hasSlip, isFreshPayment);
}

// Prints the receipt, then the card-service slip, then the terminal slip; only then is a copy
// counted and the order-number slip printed. Each failure up to the counting returns at once, so a
// copy whose paper did not come out is not counted. A caller who already holds the bill and the
// register can come here directly.
Result<void> Issuing::printReceipt(const Context& ctx, const DataStructures::IssuedBill& bill,
                                   const DataStructures::CashRegisterWithBusinessUnit& cashRegister, bool isCopy,
                                   bool hasSlip, bool isFreshPayment, const Seams::PrintFacts& known) {
  const std::string& billUuid = bill.UUId;
  const auto& settings = cashRegister.CashRegisterSettings;
  // Both the caller and the register's settings must want the terminal slip.
  const bool slipPrint = hasSlip && settings.SlipPrintingSettings.Enabled;

  bool posIntegration = false;
  bool myCardIntegration = false;
  std::string posPaymentUuid;
  std::string myCardPaymentUuid;
  for (const auto& payment : bill.PaymentTypes) {
    // A terminal payment counts only if the register has the integration switched on too, while a
    // card-service payment counts on its own flag. An empty id never overwrites one already found;
    // of several filled ids the last is used, so at most one slip of each kind is printed.
    if (payment.PosIntegration && settings.PosIntegrationConfiguration.PosIntegration) {
      posIntegration = true;
      if (!payment.PaymentUuid.empty()) posPaymentUuid = payment.PaymentUuid;
    }
    if (payment.MyCardsIntegration) {
      myCardIntegration = true;
      if (!payment.PaymentUuid.empty()) myCardPaymentUuid = payment.PaymentUuid;
    }
  }

  // A buyer's ordinary bill leaves its free lines off the receipt, unless nothing else is on it.
  DataStructures::IssuedBill printed = bill;
  // Only the first payment decides what kind of bill this is, and the list is checked for being
  // empty before its front is read. The filter works on a copy, since the tax summary and the
  // order-number slip still need the full bill.
  if (printed.Buyer && !printed.PaymentTypes.empty() && printed.PaymentTypes.front().PaymentType == DataStructures::PaymentKindBill) {
    platform::List<DataStructures::IssuedProduct> priced;
    for (const auto& line : printed.Products) {
      // A line is free only if it also cost nothing before its discount. A line of 2.00 with 100 %
      // off has a total of 0 but stays on the receipt.
      if (line.TotalPrice != 0 || line.TotalPriceWithoutDiscount != 0) priced.push_back(line);
    }
    if (!priced.empty()) printed.Products = std::move(priced);
  }

  // The summary covers every line of the bill, the free ones left off the receipt too.
  auto receipt = GetIssuedBillData(ctx, printed, cashRegister.BusinessUnit, cashRegister.IsTaxPayer, isCopy,
                                   slipPrint || myCardIntegration, DataStructures::ConsumptionTaxSummary(bill.Products));
  if (!receipt) return Fail(receipt.error());
  auto payload = encodeDocument(ctx, *receipt);
  if (!payload) return Fail(payload.error());
  // The original error is reported first, because the caller gets one mapped to a printing
  // failure.
  if (auto sent = printer.PrintKnowing(ctx, *payload, DataStructures::InvoiceConst, usercontext::GetLocaleCode(ctx),
                                       cashRegister.PrinterId, known);
      !sent) {
    CustomSentry::CaptureError(ctx, sent.error());
    return Fail(Seams::PrintFailure(ctx, sent.error(), InternalErrors::ErrPrintingFailed));
  }

  // The marker id means that there is no stored transaction to load a slip from, so asking for it
  // would fail the whole printout.
  if (myCardIntegration && myCardPaymentUuid != kNoStoredTransaction) {
    // A payment without an id of its own has its slip looked up under the bill's id; the terminal
    // slip below does the same.
    const std::string& slip = myCardPaymentUuid.empty() ? billUuid : myCardPaymentUuid;
    // The paper is cut after the card-service slip unless the terminal's slip follows it.
    if (auto printedSlip = PrintMojeKarteSlip(ctx, slip, !(posIntegration && slipPrint)); !printedSlip) {
      return printedSlip;
    }
  }
  if (slipPrint && posIntegration) {
    const std::string& slip = posPaymentUuid.empty() ? billUuid : posPaymentUuid;
    // The first flag marks the slip as a copy, which lets it print even when the register has
    // merchant copies switched off.
    if (auto printedSlip = PrintSlip(ctx, slip, true, true, true); !printedSlip) return printedSlip;
  }
  // The bill in hand still carries the old copy number after the update, so it is read again
  // before it is pushed.
  if (isCopy) {
    if (auto counted = issuedBills.UpdateCopyNumber(ctx, billUuid); !counted) {
      CustomSentry::CaptureError(ctx, counted.error());
      return Fail(counted.error());
    }
    auto again = issuedBills.GetIssuedBillById(ctx, billUuid);
    if (!again) return Fail(again.error());
    tabPushes.startTabPush(std::move(*again), "issuedBill");
  }
  if (isFreshPayment) tabs.PrintOrderNumberSlipForPaidBill(ctx, bill);
  return {};
}

// Fills the receipt from the packaging records, with names taken from the current configuration
// and not from the records. Amounts are added up unrounded and rounded only when written to the
// message.
Result<void> Issuing::PrintReturnablePackaging(const Context& outer,
                                                  const DataStructures::ReturnablePackagingOnBill& packaging,
                                                  std::int64_t billTotal, std::int64_t returnedTotal) {
  auto span = platform::tracing::StartSpan(outer, "PrintReturnablePackaging", kSpanType);
  const Context& ctx = span.Ctx();
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  const std::string& database = config->CurrentlyUsedDatabase;
  auto cashRegister = configuration.GetCashRegister(ctx, database);
  if (!cashRegister) return Fail(cashRegister.error());
  auto configured = paymentRecords.GetReturnablePackagingConfiguration(ctx, database);
  if (!configured) return Fail(configured.error());

  PrintService::ReturnablePackaging receipt;
  std::int64_t deposit = 0;
  for (const auto& item : packaging.ReturnablePackaging) {
    const auto& types = configured->ReturnablePackagings;
    auto type = std::find_if(types.begin(), types.end(), [&](const DataStructures::ReturnablePackagingType& t) {
      return t.Id == item.ReturnablePackagingId;
    });
    // Packaging no longer configured has no name to print; it is left out of the totals as well.
    if (type == types.end()) continue;
    auto* line = receipt.add_packaging();
    line->set_name(type->ReturnablePackagingName);
    // Quantities are in hundredths and the division drops the rest: 250 prints as 2, while the
    // line's total still covers 2.5 pieces.
    line->set_quantity(item.Quantity / 100);
    line->set_price_per_item(NumberRounding::Round(item.PricePerUnit));
    line->set_total(NumberRounding::Round(item.TotalPrice));
    deposit += item.TotalPrice;
  }
  receipt.set_total_deposit(NumberRounding::Round(deposit));
  // The returned total is added with its own sign: 12000000 - 500000 + 250000 is 11750000, printed
  // as 11.75.
  receipt.set_total(NumberRounding::Round(billTotal + returnedTotal + deposit));
  receipt.set_type(packaging.Type);
  return printDocument(ctx, receipt, DataStructures::ReturnablePackagingPrintout, cashRegister->PrinterId);
}

// Printer type and number of beeps come from the Wolt settings, the printer from the register.
// Without either of them the call returns the error and sends nothing.
Result<void> Issuing::PrinterBeep(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "PrinterBeep", kSpanType);
  const Context& ctx = span.Ctx();
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  const std::string& database = config->CurrentlyUsedDatabase;
  auto wolt = configuration.GetWoltConfiguration(ctx, database);
  if (!wolt) return Fail(wolt.error());
  auto cashRegister = configuration.GetCashRegister(ctx, database);
  if (!cashRegister) return Fail(cashRegister.error());
  PrintService::PrintBeepConfig beep;
  beep.set_printer_type(wolt->PrinterType);
  beep.set_number_of_beeps(wolt->NumberOfBeeps);
  return printDocument(ctx, beep, DataStructures::PrinterBeep, cashRegister->PrinterId);
}

}  // namespace Logic
