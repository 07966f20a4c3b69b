// Card slips printed on their own: the stored slip of a card-terminal transaction and of a card-service
// payment, on this register's printer. A slip that can't be printed is reported and answered with the
// receipt printing failure the front ends know.
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/payments.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/DataConversion/PrinterService/slips.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {

using platform::Context;
using platform::Fail;
using platform::Result;

namespace {

// A slip print failure: reported, then the text the front ends show for any failed receipt (one the stop
// caused stays one, for the callers above).
Result<void> slipPrinted(const Context& ctx, Result<void> printed) {
  if (printed) return printed;
  CustomSentry::CaptureError(ctx, printed.error());
  const platform::Error answer = platform::Error::New(InternalErrors::ErrPrintingFailed.Message());
  return Fail(Seams::PrintFailure(ctx, printed.error(), answer));
}

}  // namespace

Result<void> Issuing::PrintSlip(const Context& outer, const std::string& slipUuid, bool isCopy, bool hasBill,
                                   bool cutPaper) {
  auto span = platform::tracing::StartSpan(outer, "PrintSlip", kSpanType);
  const Context& ctx = span.Ctx();
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  auto cashRegister = configuration.GetCashRegister(ctx, config->CurrentlyUsedDatabase);
  if (!cashRegister) return Fail(cashRegister.error());
  const auto& settings = cashRegister->CashRegisterSettings.SlipPrintingSettings;
  // Right after a transaction only the merchant's copy prints here; a reprint needs slip printing alone.
  if (!settings.Enabled || (!isCopy && !settings.MerchantCopyEnabled)) return {};
  auto slip = paymentRecords.GetPosSlipById(ctx, slipUuid);
  if (!slip) return Fail(slip.error());
  auto payload = encodeDocument(ctx, PrinterService::ConvertSlip(*slip, isCopy, hasBill, cutPaper));
  if (!payload) return Fail(payload.error());
  return slipPrinted(ctx, printer.Print(ctx, *payload, DataStructures::SlipPrintout,
                                              usercontext::GetLocaleCode(ctx), cashRegister->PrinterId));
}

Result<void> Issuing::PrintMojeKarteSlip(const Context& outer, const std::string& slipUuid, bool cutPaper) {
  auto span = platform::tracing::StartSpan(outer, "PrintMojeKarteSlip", kSpanType);
  const Context& ctx = span.Ctx();
  auto slip = paymentRecords.GetMojeKarteSlipById(ctx, slipUuid);
  if (!slip) return Fail(slip.error());
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  auto cashRegister = configuration.GetCashRegister(ctx, config->CurrentlyUsedDatabase);
  if (!cashRegister) return Fail(cashRegister.error());
  auto payload = encodeDocument(ctx, PrinterService::ConvertMojeKarteSlip(*slip, cutPaper));
  if (!payload) return Fail(payload.error());
  return slipPrinted(ctx, printer.Print(ctx, *payload, DataStructures::MojeKarteSlipPrintout,
                                              usercontext::GetLocaleCode(ctx), cashRegister->PrinterId));
}

}  // namespace Logic
