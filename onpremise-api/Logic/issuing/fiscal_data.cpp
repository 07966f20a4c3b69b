// Fiscal codes of issued bills: the protective code and QR text for the register's country, computed
// here at the moment of issue without the cloud (the tax authority's own identifier arrives later with
// the cloud's confirmation), and the register's standing with the tax authority.
//
// The certificate's private key is handed to the signing library and goes nowhere else: no error, report
// or answer built here carries it.
#include <cstdlib>
#include <string>

#include "libs/CommonLib/Fiscalization/FiscalizationHr/fiscalization_hr.h"
#include "libs/CommonLib/Fiscalization/FiscalizationSl/fiscalization_sl.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {
namespace {

using DataStructures::CashRegisterWithBusinessUnit;
using DataStructures::FiscalizationData;
using DataStructures::FURSCertificate;
using DataStructures::IssuedBill;
using platform::Context;
using platform::Fail;
using platform::Result;

constexpr std::int64_t kCountrySlovenia = 1;
constexpr std::int64_t kCountryCroatia = 2;

// Present counts as set, even empty; only an absent variable falls back to the built-in host.
std::string receiptCheckHost() {
  if (const char* host = std::getenv(FiscalizationHr::kReceiptCheckHostVariable)) return host;
  return std::string(FiscalizationHr::kReceiptCheckHost);
}

}  // namespace

Result<FiscalCode> Issuing::generateFiscalizationDataSlovenia(const Context& outer,
                                                                 const CashRegisterWithBusinessUnit& cashRegister,
                                                                 const platform::Time& issueTime,
                                                                 const IssuedBill& bill,
                                                                 const FURSCertificate& certificate) {
  auto span = platform::tracing::StartSpan(outer, "generateFiscalizationDataSlovenia", kSpanType);
  const Context& ctx = span.Ctx();
  // A bill issued in the name of a foreign company is signed with that company's tax number.
  const auto& foreign = cashRegister.BusinessUnit.ForeignCompanyInvoiceConfig;
  const std::int64_t taxNumber =
      foreign.Enabled ? static_cast<std::int64_t>(foreign.IssuerTaxNumber) : cashRegister.ClientTaxNumber;
  auto zoi = FiscalizationSl::GetZOI(taxNumber, issueTime, std::to_string(bill.BillIdentifier),
                                     cashRegister.BusinessUnit.BusinessUnitCode, cashRegister.CashRegisterId,
                                     bill.TotalPrice, certificate.PrivateKeyPkcs8);
  if (!zoi) {
    CustomSentry::CaptureError(ctx, zoi.error());
    return Fail(zoi.error());
  }
  // The library fails only on a code it did not make itself; kept as an error rather than assumed away.
  auto qr = FiscalizationSl::GetQRCodeData(*zoi, taxNumber, issueTime);
  if (!qr) {
    CustomSentry::CaptureError(ctx, qr.error());
    return Fail(qr.error());
  }
  return FiscalCode{std::move(*zoi), std::move(*qr)};
}

Result<FiscalCode> Issuing::generateFiscalizationDataCroatia(const Context& outer,
                                                                const CashRegisterWithBusinessUnit& cashRegister,
                                                                const platform::Time& issueTime,
                                                                const IssuedBill& bill,
                                                                const FURSCertificate& certificate) {
  auto span = platform::tracing::StartSpan(outer, "generateFiscalizationDataCroatia", kSpanType);
  const Context& ctx = span.Ctx();
  // The foreign-company setting plays no part in Croatia: the register's own client signs.
  auto zki = FiscalizationHr::GetZKI(cashRegister.ClientTaxNumber, issueTime, std::to_string(bill.BillIdentifier),
                                     cashRegister.BusinessUnit.BusinessUnitCode, cashRegister.CashRegisterId,
                                     bill.TotalPrice, certificate.PrivateKeyPkcs8);
  if (!zki) {
    CustomSentry::CaptureError(ctx, zki.error());
    return Fail(zki.error());
  }
  // The link carries the bill's own time in the bill's own zone, not the signing time converted.
  std::string link = FiscalizationHr::GetOfflineQRCodeData(*zki, bill.Timestamp, bill.TotalPrice, receiptCheckHost());
  return FiscalCode{std::move(*zki), std::move(link)};
}

Result<std::optional<FiscalizationData>> Issuing::generateFiscalizationData(
    const Context& outer, const CashRegisterWithBusinessUnit& cashRegister, const platform::Time& issueTime,
    const IssuedBill& bill, const FURSCertificate& certificate) {
  auto span = platform::tracing::StartSpan(outer, "generateFiscalizationData", kSpanType);
  const Context& ctx = span.Ctx();
  std::string country;
  std::string identifierKey;
  std::string codeKey;
  Result<FiscalCode> code;
  switch (cashRegister.Country) {
    case kCountrySlovenia:
      country = "si";
      identifierKey = "eor";
      codeKey = "zoi";
      code = generateFiscalizationDataSlovenia(ctx, cashRegister, issueTime, bill, certificate);
      break;
    case kCountryCroatia:
      country = "hr";
      identifierKey = "jir";
      codeKey = "zki";
      code = generateFiscalizationDataCroatia(ctx, cashRegister, issueTime, bill, certificate);
      break;
    default:
      // Not a country this system fiscalises in: the bill simply carries no fiscal data.
      return std::optional<FiscalizationData>();
  }
  if (!code) {
    CustomSentry::CaptureError(ctx, code.error());
    return Fail(code.error());
  }
  FiscalizationData data;
  data.Country = std::move(country);
  // The tax authority's identifier is left for the cloud's confirmation to fill.
  data.Data[identifierKey] = "";
  data.Data[codeKey] = std::move(code->Code);
  data.Data["qr_code"] = std::move(code->QR);
  return std::optional<FiscalizationData>(std::move(data));
}

Result<FURSState> Issuing::FURSConfirmation(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "FURSConfirmation", kSpanType);
  const Context& ctx = span.Ctx();
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) {
    CustomSentry::CaptureError(ctx, config.error());
    return Fail(config.error());
  }
  auto confirmed = registerSettings.IsCashRegisterConfirmedWithFURSLocal(ctx);
  if (!confirmed) {
    CustomSentry::CaptureError(ctx, confirmed.error());
    return Fail(confirmed.error());
  }
  auto certificate = configuration.GetCertificate(ctx, config->CurrentlyUsedDatabase);
  if (!certificate) {
    // A register that has no certificate yet is an answer the front ends show, not a fault.
    if (!certificate.error().Is(InternalErrors::ErrNotFound)) CustomSentry::CaptureError(ctx, certificate.error());
    return Fail(certificate.error());
  }
  return FURSState{*confirmed, certificate->ValidUntil.Unix()};
}

}  // namespace Logic
