// Returnable packaging beyond the open bill: returns without a bill, the cloud's packaging reports, the
// check before the packaging bill and the packaging bill itself.
//
// The packaging bill counts whole pieces only and values them at this register's type prices, not the
// cloud's. Its net amounts are cut to whole cents (truncated, never rounded), so the tax of a line is what
// the cut leaves over.
#include <chrono>
#include <string>
#include <utility>

#include "libs/platform/context/background.h"
#include "libs/platform/ids/uuid.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DB/payments.h"
#include "onpremise-api/DataStructures/answer_secrets.h"
#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/counters.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/core/staff.h"
#include "onpremise-api/Logic/delivery/delivery.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {

using DataStructures::IssuedBill;
using DataStructures::IssuedProduct;
using DataStructures::ReturnablePackagingOnBill;
using platform::Context;
using platform::Fail;
using platform::List;
using platform::Result;

namespace {

constexpr std::string_view kReturnedType = "returned_returnable_packaging";
// The cloud link bounds the push itself (30 s per call); this only keeps a stuck task from living on.
constexpr auto kReturnPushDeadline = std::chrono::seconds(60);
// Net amounts are whole cents: 6-decimal money cut to 4 places fewer.
constexpr std::int64_t kCent = 10000;

// The packaging bill's lines and its three totals.
struct PackagingBillLines {
  List<IssuedProduct> Products;
  std::int64_t Total = 0;
  std::int64_t TotalWithoutVat = 0;
  std::int64_t TotalWithoutDiscount = 0;
};

// Net of `gross` at `percentage` (hundredths of a percent), in whole cents: gross / (rate + 10000), cut,
// times 10000. The divisor is positive (checked by the caller).
std::int64_t netInCents(std::int64_t gross, std::int64_t percentage) {
  return gross / (percentage + 10000) * kCent;
}

Result<PackagingBillLines> packagingBillLines(const List<DataStructures::ReturnablePackagingForBill>& counted,
                                              const List<DataStructures::ReturnablePackagingType>& types) {
  PackagingBillLines lines;
  for (const auto& entry : counted) {
    const DataStructures::ReturnablePackagingType* type = nullptr;
    for (const auto& candidate : types) {
      if (candidate.Id == entry.ReturnablePackagingId) {
        type = &candidate;
        break;
      }
    }
    if (type == nullptr) continue;

    // A type without a tax group carries no tax; a rate of -100 % or below has no net amount at all.
    DataStructures::VATGroupWithTaxAmount vat;
    if (type->VatGroup) {
      vat.Id = type->VatGroup->Id;
      vat.Name = type->VatGroup->Name;
      vat.Percentage = type->VatGroup->Percentage;
    }
    if (vat.Percentage + 10000 <= 0) return Fail(InternalErrors::ErrReturnablePackagingInvalidTaxRate);

    const std::int64_t pieces =
        (entry.TotalNumberOfIssuedReturnablePackaging - entry.TotalNumberOfReturnedReturnablePackaging) / 100;
    const std::int64_t gross = type->Price * pieces;
    const std::int64_t net = netInCents(gross, vat.Percentage);
    auto uuid = platform::NewUUID();
    if (!uuid) return Fail(uuid.error());

    IssuedProduct line;
    line.ProductId = entry.ReturnablePackagingId;
    line.ProductUUId = std::move(*uuid);
    line.ProductCode = entry.PackagingTypeCode;
    line.Name = entry.Name;
    vat.TaxAmount = gross - net;
    line.VATGroup = std::move(vat);
    line.Quantity = pieces * 100;
    line.TotalPrice = gross;
    line.PricePerItem = type->Price;
    line.TotalPriceWithoutVat = net;
    line.PricePerItemWithoutVat = netInCents(type->Price, line.VATGroup.Percentage);
    line.TotalPriceWithoutDiscount = gross;
    line.PricePerItemWithoutDiscount = type->Price;
    lines.Products.push_back(std::move(line));
    lines.Total += gross;
    lines.TotalWithoutDiscount += gross;
    lines.TotalWithoutVat += net;
  }
  return lines;
}

}  // namespace

// ---- a return without a bill ----

Result<void> Delivery::ReturnReturnablePackaging(const Context& outer, ReturnablePackagingOnBill packaging) {
  return catalogueSet.inCatalogue(
      outer, "ReturnReturnablePackaging", [&](const Context& ctx, const std::string& database) -> Result<void> {
        auto employee = configuration.GetEmployeeById(ctx, database, usercontext::GetUserId(ctx));
        if (!employee) return Fail(employee.error());
        // The deposit is paid back with the first payment type; without one there is nothing to record it on.
        if (packaging.PaymentType.empty()) return Fail(InternalErrors::ErrReturnablePackagingNoPaymentType);
        // The front end builds the payments from payment types it was answered without the scheme's password.
        for (auto& payment : packaging.PaymentType) {
          if (!payment.MyCardsConfig) continue;
          if (auto stored = catalogue.GetPaymentTypeById(ctx, database, payment.PaymentTypeID)) {
            DataStructures::KeepStoredSecrets(payment, *stored);
          }
        }

        std::int64_t total = 0;
        for (const auto& item : packaging.ReturnablePackaging) total += item.TotalPrice;
        packaging.TotalPrice = total;
        packaging.PaymentType.front().TotalPrice = total;

        auto uuid = platform::NewUUID();
        if (!uuid) return Fail(uuid.error());
        packaging.UUId = std::move(*uuid);
        // The record travels to the cloud and into the journal: the PIN stays home.
        packaging.Employee = std::move(*employee);
        packaging.Employee.AccessPIN.clear();
        packaging.Type = kReturnedType;
        packaging.Timestamp = clock.now();
        packaging.LastEditTimestamp = clock.now();
        // Only the cloud's acceptance marks a record sent; a front end's word would keep it from ever going.
        packaging.SentToCloud = false;

        if (auto stored = paymentRecords.AddReturnablePackaging(ctx, packaging); !stored) return Fail(stored.error());

        journal.startJournalWriter(ctx, [this, packaging](const Context& task, const platform::Time& at) {
          createJournalReturnablePackagingReturned(task, at, packaging);
        });
        // A refused (reported) or failed push leaves the record unsent for the scheduler's packaging push.
        (void)platform::RunInBackground(ctx, "push returnable packaging", kReturnPushDeadline,
                                        [this, packaging](const Context& task) {
                                          (void)packagingCloud.AddReturnablePackaging(task, packaging);
                                        });

        if (auto printed = issuing.PrintReturnablePackaging(ctx, packaging, 0, 0); !printed) {
          CustomSentry::CaptureError(ctx, printed.error());
          return Fail(InternalErrors::ErrPrintingFailed);
        }
        return {};
      });
}

// ---- the cloud's reports ----

Result<List<DataStructures::ReturnablePackagingStatus>> Delivery::GetReturnablePackagingStatuses(
    const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "GetReturnablePackagingStatuses", kSpanType);
  auto cashRegister = registerSettings.GetCashRegister(span.Ctx());
  if (!cashRegister) return Fail(cashRegister.error());
  return packagingCloud.GetReturnablePackagingStatuses(span.Ctx(), cashRegister->BusinessUnit.Id);
}

Result<List<DataStructures::ReturnablePackagingStatistics>> Delivery::GetReturnablePackagingStatistics(
    const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "GetReturnablePackagingStatistics", kSpanType);
  auto cashRegister = registerSettings.GetCashRegister(span.Ctx());
  if (!cashRegister) return Fail(cashRegister.error());
  return packagingCloud.GetReturnablePackagingStatistics(span.Ctx(), cashRegister->BusinessUnit.Id);
}

Result<List<DataStructures::ReturnablePackagingForBill>> Delivery::GetReturnablePackagingsForBill(
    const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "GetReturnablePackagingsForBill", kSpanType);
  auto cashRegister = registerSettings.GetCashRegister(span.Ctx());
  if (!cashRegister) return Fail(cashRegister.error());
  return packagingCloud.GetReturnablePackagingsForBill(span.Ctx(), cashRegister->BusinessUnit.Id);
}

Result<List<DataStructures::ReturnablePackagingDetails>> Delivery::GetReturnablePackagingDetailsByCashRegisterId(
    const Context& outer, const platform::ObjectId& cashRegisterId) {
  auto span = platform::tracing::StartSpan(outer, "GetReturnablePackagingDetailsByCashRegisterId", kSpanType);
  return packagingCloud.GetReturnablePackagingDetailsByCashRegisterId(span.Ctx(), cashRegisterId);
}

Result<List<DataStructures::ReturnablePackagingTurnover>> Delivery::GetReturnablePackagingByPaymentTypesTurnover(
    const Context& outer, const platform::ObjectId& cashRegisterId) {
  auto span = platform::tracing::StartSpan(outer, "GetReturnablePackagingByPaymentTypesTurnover", kSpanType);
  return packagingCloud.GetReturnablePackagingByPaymentTypesTurnover(span.Ctx(), cashRegisterId);
}

// ---- the packaging bill ----

Result<bool> Delivery::CheckifReturnablePackagingBillCanBeIssued(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "CheckifReturnablePackagingBillCanBeIssued", kSpanType);
  const Context& ctx = span.Ctx();
  auto counted = GetReturnablePackagingsForBill(ctx);
  if (!counted) return Fail(counted.error());
  auto statuses = GetReturnablePackagingStatuses(ctx);
  if (!statuses) return Fail(statuses.error());
  std::int64_t outstanding = 0;
  for (const auto& entry : *counted) {
    outstanding += (entry.TotalNumberOfIssuedReturnablePackaging - entry.TotalNumberOfReturnedReturnablePackaging) *
                   entry.PricePerItem;
  }
  if (outstanding <= 0) return true;
  for (const auto& status : *statuses) {
    if (!status.CashRegisterStatus) return false;
  }
  return true;
}

Result<void> Delivery::IssueReturnablePackagingBill(const Context& outer) {
  return catalogueSet.inCatalogue(
      outer, "IssueReturnablePackagingBill", [&](const Context& ctx, const std::string& database) -> Result<void> {
        auto cashRegister = configuration.GetCashRegister(ctx, database);
        if (!cashRegister) return Fail(cashRegister.error());
        auto printer = configuration.GetPrinterConfigById(ctx, database, cashRegister->PrinterId);
        if (!printer) return Fail(printer.error());
        auto employee = staff.GetEmployeeById(ctx, usercontext::GetUserId(ctx));
        if (!employee) return Fail(employee.error());
        if (DataStructures::HoldsPermission(employee->EmployeePermissionGroup, DataStructures::PermissionNoIssuing)) {
          return Fail(InternalErrors::ErrCantIssueBill);
        }

        const auto& businessUnit = cashRegister->BusinessUnit;
        auto counted = packagingCloud.GetReturnablePackagingsForBill(ctx, businessUnit.Id);
        if (!counted) return Fail(counted.error());
        auto types = paymentRecords.GetReturnablePackagingTypes(ctx, database);
        if (!types) return Fail(types.error());
        auto lines = packagingBillLines(*counted, *types);
        if (!lines) return Fail(lines.error());
        auto paymentTypes = packagingCloud.GetReturnablePackagingPaymentTypes(ctx, businessUnit.Id);
        if (!paymentTypes) return Fail(paymentTypes.error());
        auto certificate = configuration.GetCertificate(ctx, database);
        if (!certificate) return Fail(certificate.error());

        auto uuid = platform::NewUUID();
        if (!uuid) return Fail(uuid.error());
        IssuedBill bill;
        bill.Id = platform::ObjectId::New();
        bill.UUId = std::move(*uuid);
        bill.BillBusinessUnitId = businessUnit.BusinessUnitCode;
        bill.BillCashRegisterId = cashRegister->CashRegisterId;
        // The bill travels to the cloud: the PIN stays home.
        bill.Employee = std::move(*employee);
        bill.Employee.AccessPIN.clear();
        bill.Products = std::move(lines->Products);
        bill.TotalPrice = lines->Total;
        bill.TotalPriceWithoutVat = lines->TotalWithoutVat;
        bill.TotalPriceWithoutDiscount = lines->TotalWithoutDiscount;
        bill.PaymentTypes = std::move(*paymentTypes);
        bill.CertificateId = certificate->Id;
        bill.Timestamp = clock.now();
        bill.LastEditTimestamp = clock.now();
        bill.SubsequentSubmit = true;
        bill.PrinterHeader = printer->PrinterHeader;
        bill.PrinterFooter = printer->PrinterFooter;
        bill.LogoId = businessUnit.LogoId;

        // Refused (reported): the state printout goes unprinted; it is a courtesy copy, asked for again
        // from the reports.
        (void)platform::RunInBackground(
            ctx, "returnable packaging state printout", std::chrono::seconds(30),
            [this](const Context& task) { (void)reports.GetReturnablePackagingStatusesPrintout(task); });

        const bool positive = bill.TotalPrice > 0;
        if (positive) {
          auto number = counters.GetCounter(ctx, Counters::CounterTypeInvoice, "default");
          if (!number) return Fail(number.error());
          bill.BillIdentifier = *number;
          List<IssuedProduct> kept;
          for (auto& line : bill.Products) {
            if (line.Quantity != 0) kept.push_back(std::move(line));
          }
          bill.Products = std::move(kept);
          if (!bill.PaymentTypes.empty() && bill.PaymentTypes.front().TaxCertification) {
            auto fiscal = issuing.generateFiscalizationData(ctx, *cashRegister, bill.Timestamp, bill, *certificate);
            if (!fiscal) return Fail(fiscal.error());
            bill.Fiscalization = std::move(*fiscal);
          }
          if (auto stored = issuedBills.CreateIssuedBill(ctx, bill); !stored) return Fail(stored.error());
          if (auto confirmed = issuing.handleIssuedBillConfirmation(ctx, bill); !confirmed)
            return Fail(confirmed.error());
        }
        if (auto kept = paymentRecords.AddReturnablePackagingIssuedBill(ctx, bill); !kept) return Fail(kept.error());
        if (positive) (void)issuing.PrintPrintoutBill(ctx, bill.UUId, false, false, false);
        if (auto sent = packagingCloud.CreateReturnablePackagingIssuedBill(ctx, bill); !sent) return Fail(sent.error());
        auto marked = paymentRecords.UpdateReturnablePackagingIssuedBillSendToCloud(ctx, bill.UUId);
        if (!marked) return Fail(marked.error());
        return {};
      });
}

}  // namespace Logic
