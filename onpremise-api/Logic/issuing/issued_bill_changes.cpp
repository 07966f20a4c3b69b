// Changes to an issued bill after issue: its payment lines and its invoice note.
//
// A payment change normally rewrites the stored bill; where the tax rules forbid touching an issued bill
// (a Croatian register, or the integration switch that makes every register behave so) the parent stays
// as it was and a new bill carrying the new payments is issued beside it.
#include <string>
#include <utility>

#include "libs/platform/ids/uuid.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DB/payments.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/DataStructures/answer_secrets.h"
#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/counters.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/core/staff.h"
#include "onpremise-api/Logic/core/tab_pushes.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using DataStructures::IssuedBill;
using DataStructures::PaymentTypeOnBill;
using platform::Context;
using platform::Fail;
using platform::Result;

// Croatia: changes of issued bills follow the strict regime there.
constexpr std::int64_t kStrictChangesCountry = 2;
constexpr std::string_view kIssuedReturnablePackaging = "issued_returnable_packaging";
constexpr std::string_view kReturnedReturnablePackaging = "returned_returnable_packaging";

}  // namespace

Result<void> Issuing::mayChangeIssuedBill(const Context& ctx, const IssuedBill& bill) {
  auto scope = permissions.canViewAllBills(ctx);
  if (!scope) return Fail(scope.error());
  if (!scope->IsZero() && *scope != bill.Employee.Id) return Fail(InternalErrors::ErrNoPermissionForUpdateBill);
  return {};
}

Result<void> Issuing::UpdatePaymentIssuedBills(const Context& outer, const IssuedBill& modified) {
  auto span = platform::tracing::StartSpan(outer, "UpdatePaymentIssuedBills", kSpanType);
  const Context& ctx = span.Ctx();
  // The bill is read and written back whole: after the marks of its first send, never before them.
  firstSends.Await(modified.UUId);
  auto parent = issuedBills.GetIssuedBillById(ctx, modified.UUId);
  if (!parent) return Fail(parent.error());
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  const std::string& database = config->CurrentlyUsedDatabase;
  auto scope = permissions.canViewAllBills(ctx);
  if (!scope) return Fail(scope.error());
  auto employee = staff.GetEmployeeById(ctx, usercontext::GetUserId(ctx));
  if (!employee) return Fail(employee.error());
  if (!scope->IsZero() && *scope != parent->Employee.Id) return Fail(InternalErrors::ErrNoPermissionForUpdateBill);
  for (const auto& line : modified.PaymentTypes) {
    if (!employeeEnabledBillPaymentType(*employee, line.PaymentTypeID)) {
      return Fail(InternalErrors::ErrDisabledPaymentTypesOnBill);
    }
  }
  // A set that never received integration settings has every switch off, as the settings route serves it.
  auto integrations = configuration.GetIntegrationsConfig(ctx, database);
  if (!integrations && integrations.error().Is(InternalErrors::ErrNotFound)) {
    integrations = DataStructures::IntegrationsConfig{};
  }
  if (!integrations) return Fail(integrations.error());
  auto cashRegister = configuration.GetCashRegister(ctx, database);
  if (!cashRegister) return Fail(cashRegister.error());

  // The front end sends the payments back as it was answered them: without the card scheme's password.
  platform::List<PaymentTypeOnBill> payments = modified.PaymentTypes;
  for (auto& payment : payments) {
    if (!payment.MyCardsConfig) continue;
    if (auto stored = catalogue.GetPaymentTypeById(ctx, database, payment.PaymentTypeID)) {
      DataStructures::KeepStoredSecrets(payment, *stored);
    }
  }
  auto packaging = calculateReturnablePackagingData(ctx, *parent, payments);
  if (!packaging) return Fail(packaging.error());
  const platform::List<PaymentTypeOnBill> oldPayments = parent->PaymentTypes;

  auto journalChange = [&, this](const Context& task, IssuedBill bill) {
    journal.startJournalWriter(
        task,
        [this, bill = std::move(bill), oldPayments](const Context& c, const platform::Time& at) {
          createJournalIssuedBillPaymentChanged(c, bill.OriginalUUId, at,
                                                CommonLib::DataStructures::Journal::IssuedBillPaymentUpdated, bill,
                                                oldPayments);
        },
        {.database = &database, .cashRegister = &*cashRegister, .employee = &*employee});
  };

  if (integrations->KorvalisIntegrationEnabled || cashRegister->Country == kStrictChangesCountry) {
    if (DataStructures::HoldsPermission(employee->EmployeePermissionGroup, DataStructures::PermissionNoIssuing)) {
      return Fail(InternalErrors::ErrCantIssueBill);
    }
    // The new bill is numbered by its first payment: without one no number may be drawn.
    if (modified.PaymentTypes.empty() || packaging->PaymentTypes.empty()) {
      return Fail(InternalErrors::ErrIssuedBillWithoutPaymentTypes);
    }
    auto number = counters.GetInvoiceNumber(ctx, database, packaging->PaymentTypes.front().PaymentTypeID);
    if (!number) return Fail(number.error());
    auto uuid = platform::NewUUID();
    if (!uuid) return Fail(uuid.error());
    IssuedBill bill = *parent;
    bill.BillIdentifier = *number;
    bill.BillCashRegisterId = cashRegister->CashRegisterId;
    bill.UUId = std::move(*uuid);
    bill.Timestamp = clock.now();
    bill.SendToCloud = false;
    // A bill of its own: its own record id, no copies printed yet, and no fiscal data or confirmation of
    // the parent's, which belong to another number (the pipeline signs it afresh when it must).
    bill.Id = platform::ObjectId::New();
    bill.CopyNumber = 0;
    bill.FiscalizationConfirmed = false;
    bill.Fiscalization.reset();
    bill.CertificateId = platform::ObjectId();
    bill.SubsequentSubmit = false;
    auto issued = processAndSendBill(ctx, database, bill, packaging->PaymentTypes, *cashRegister, false);
    if (!issued) return Fail(issued.error());
    journalChange(ctx, std::move(bill));
    return {};
  }

  if (auto stored = issuedBills.UpdateIssuedBillPayments(ctx, packaging->PaymentTypes, parent->UUId); !stored) {
    return Fail(stored.error());
  }
  if (auto deposits = paymentRecords.UpdateReturnablePackagingByBillUUID(ctx, std::string(kIssuedReturnablePackaging),
                                                              parent->UUId, packaging->Deposits);
      !deposits) {
    return Fail(deposits.error());
  }
  if (auto returned = paymentRecords.UpdateReturnablePackagingByBillUUID(ctx, std::string(kReturnedReturnablePackaging),
                                                              parent->UUId, packaging->Returned);
      !returned) {
    return Fail(returned.error());
  }
  auto updated = issuedBills.GetIssuedBillById(ctx, parent->UUId);
  if (!updated) return Fail(updated.error());
  journalChange(ctx, *updated);
  if (auto synced = packagingCloud.SyncReturnablePackaging(ctx); !synced) return Fail(synced.error());
  if (auto pushed = tabPushes.SyncOpenTabBill(*updated, "issuedBill"); !pushed) return Fail(pushed.error());
  return PrintPrintoutBill(ctx, updated->UUId, false, false, false);
}

Result<IssuedBill> Issuing::UpdateInvoiceNoteOnIssuedBill(const Context& outer, const std::string& billUuid,
                                                             const std::string& invoiceNote) {
  auto span = platform::tracing::StartSpan(outer, "UpdateInvoiceNoteOnIssuedBill", kSpanType);
  const Context& ctx = span.Ctx();
  // The note's push must not reach the cloud before the bill does.
  firstSends.Await(billUuid);
  auto bill = issuedBills.GetIssuedBillById(ctx, billUuid);
  if (!bill) return Fail(bill.error());
  // The note goes on the printed bill: only who may change the bill's payments may change it.
  if (auto allowed = mayChangeIssuedBill(ctx, *bill); !allowed) return Fail(allowed.error());
  const std::string before = bill->InvoiceNote;
  const platform::Time editedAt = clock.now();
  if (auto stored = issuedBills.UpdateIssuedBillInvoiceNote(ctx, billUuid, invoiceNote, editedAt); !stored) {
    return Fail(stored.error());
  }
  bill->InvoiceNote = invoiceNote;
  bill->LastEditTimestamp = editedAt;

  journal.startJournalWriter(ctx, [this, changed = *bill, before](const Context& task, const platform::Time& at) {
    createJournalIssuedBillInvoiceNoteUpdated(task, changed, at, before, changed.InvoiceNote);
  });
  // The push and the link report their own failures; the note is stored.
  tabPushes.startInvoiceNotePush(*bill);
  return bill;
}

}  // namespace Logic
