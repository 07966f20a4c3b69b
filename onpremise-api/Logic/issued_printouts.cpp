// Single-document printouts: the deposit receipt of returnable packaging and the printer beep, each one
// printer-service message on this register's printer. The receipt of an issued bill is built with the
// receipts; until then its callers get a clear "not available" (issuing answers it as its print failure).
#include <algorithm>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/encode.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/Logic/controller.h"
#include "onpremise-api/pkg/CustomSentry/custom_sentry.h"
#include "onpremise-api/pkg/usercontext/usercontext.h"

namespace Logic {

using platform::Context;
using platform::Fail;
using platform::Result;

platform::Result<void> Controller::PrintPrintoutBill(const platform::Context&, const std::string&, bool, bool, bool) {
  return platform::Fail(Seams::NotAvailable("receipts and slips", "PrintPrintoutBill"));
}

// Shared last step of both printouts below. An encoding failure is captured here and nothing
// reaches the printer; a print failure goes back to the caller without being captured here. The
// locale code comes from the context, so callers must pass the one they were given or a span's
// context derived from it.
Result<void> Controller::printDocument(const Context& ctx, const google::protobuf::Message& message,
                                       std::int64_t reportType, const platform::ObjectId& printerId) {
  auto payload = PrinterService_gRPC::Encode(message);
  if (!payload) {
    CustomSentry::CaptureError(ctx, payload.error());
    return Fail(payload.error());
  }
  return printRequest->Print(ctx, *payload, reportType, usercontext::GetLocaleCode(ctx), printerId);
}

// Matches the items against the packaging configured in the database set in use, then prints what
// matched. The settings are loaded before the receipt is built, so a failed load prints nothing.
// An empty list still prints a receipt, with a zero deposit.
Result<void> Controller::PrintReturnablePackaging(const Context& outer,
                                                  const DataStructures::ReturnablePackagingOnBill& packaging,
                                                  std::int64_t billTotal, std::int64_t returnedTotal) {
  auto span = platform::tracing::StartSpan(outer, "PrintReturnablePackaging", kSpanType);
  const Context& ctx = span.Ctx();
  auto config = db->GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  const std::string& database = config->CurrentlyUsedDatabase;
  auto cashRegister = db->GetCashRegister(ctx, database);
  if (!cashRegister) return Fail(cashRegister.error());
  auto configured = db->GetReturnablePackagingConfiguration(ctx, database);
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
    // Quantities are stored in hundredths and the division drops the fraction: 250 prints as 2,
    // while the line total still covers 2.5 pieces.
    line->set_quantity(item.Quantity / 100);
    // Amounts are stored in millionths of the currency unit, so 100000 prints as "0.10".
    line->set_price_per_item(NumberRounding::Round(item.PricePerUnit));
    line->set_total(NumberRounding::Round(item.TotalPrice));
    // Summed from the stored amount rather than the printed text, so rounding happens once, on the
    // sum.
    deposit += item.TotalPrice;
  }
  receipt.set_total_deposit(NumberRounding::Round(deposit));
  // The returned total is added, so it must arrive negative to lower the sum: 12000000 + (-500000)
  // + 250000 gives 11750000, printed as "11.75".
  receipt.set_total(NumberRounding::Round(billTotal + returnedTotal + deposit));
  receipt.set_type(packaging.Type);
  return printDocument(ctx, receipt, DataStructures::ReturnablePackagingPrintout, cashRegister->PrinterId);
}

// The printer type and beep count come from the Wolt settings. Without those settings or the
// register the error is returned and no message is sent.
Result<void> Controller::PrinterBeep(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "PrinterBeep", kSpanType);
  const Context& ctx = span.Ctx();
  auto config = db->GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  const std::string& database = config->CurrentlyUsedDatabase;
  auto wolt = db->GetWoltConfiguration(ctx, database);
  if (!wolt) return Fail(wolt.error());
  auto cashRegister = db->GetCashRegister(ctx, database);
  if (!cashRegister) return Fail(cashRegister.error());
  PrintService::PrintBeepConfig beep;
  beep.set_printer_type(wolt->PrinterType);
  beep.set_number_of_beeps(wolt->NumberOfBeeps);
  return printDocument(ctx, beep, DataStructures::PrinterBeep, cashRegister->PrinterId);
}

}  // namespace Logic
