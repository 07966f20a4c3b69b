// Payment types and the split payments (process payments) of open bills.
//
// The store merges an amount into an existing record in one transaction, but adding to a record and
// creating a missing one are two; processPaymentsMu keeps a second first amount of the same type from
// creating a second record over the first, and keeps a replacement or deletion from interleaving with them.
#include <memory>
#include <mutex>
#include <utility>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/ids/uuid.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/log/log.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DB/payments.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/tab_pushes.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/Logic/payments/payment_progress.h"
#include "onpremise-api/Logic/payments/payments.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
using DataStructures::ProcessPayments;
using DataStructures::ProcessPaymentsFrontend;
using platform::Context;
using platform::Fail;
using platform::List;
using platform::Result;

// Goes with each push this file starts, whether a record was added, updated or deleted; the type
// field inside the message tells the three apart.
constexpr std::string_view kPushEditType = "process_payment";
// The same 24 zeros that a default ObjectId gives as hex. deleteMessage sends them where the other
// messages name a register.
constexpr std::string_view kNilIdHex = "000000000000000000000000";

using Message = std::shared_ptr<const pb::ProcessPaymentType>;

// Describes a record that was just created, so the amount is the type's first one. Custom data and
// the timestamp go out only with this message; updateMessage and deleteMessage leave them unset.
Message addMessage(const ProcessPayments& created) {
  auto m = std::make_shared<pb::ProcessPaymentType>();
  m->set_type(DataStructures::ProcessPaymentAdd);
  m->set_uuid(created.BillUuid);
  m->set_process_payment_id(created.PaymentTypeId.Hex());
  m->set_amount(created.Amount);
  m->set_cash_register_id(created.CashRegisterId.Hex());
  if (!created.CustomData.empty()) {
    // An unencodable map would be a bug in the codec; the other registers then get no custom data.
    auto json = platform::json::Encode(created.CustomData);
    // A failed encoding only leaves this field unset; the rest of the message still goes out.
    if (json) m->set_custom_data(*json);
  }
  m->set_payment_uuid(created.PaymentUuid);
  m->set_timestamp(created.Timestamp.UnixMilli());
  return m;
}

// The amount is the merged total, not the part just added: after 10'000'000 and then -3'000'000
// the message says 7'000'000, so a receiver has to replace its amount rather than add to it. The
// register comes as its own argument because it is the one taking the current amount, and the
// merge in the store is not told about it.
Message updateMessage(const ProcessPayments& merged, const platform::ObjectId& cashRegisterId) {
  auto m = std::make_shared<pb::ProcessPaymentType>();
  m->set_type(DataStructures::ProcessPaymentUpdate);
  m->set_uuid(merged.BillUuid);
  m->set_process_payment_id(merged.PaymentTypeId.Hex());
  m->set_amount(merged.Amount);
  m->set_cash_register_id(cashRegisterId.Hex());
  m->set_payment_uuid(merged.PaymentUuid);
  return m;
}

// The bill and the payment type are enough to name the record, since a bill holds one record per
// type. Amount and payment UUID stay unset.
Message deleteMessage(const std::string& billUuid, const platform::ObjectId& paymentTypeId) {
  auto m = std::make_shared<pb::ProcessPaymentType>();
  m->set_type(DataStructures::ProcessPaymentDelete);
  m->set_uuid(billUuid);
  m->set_process_payment_id(paymentTypeId.Hex());
  m->set_cash_register_id(std::string(kNilIdHex));
  return m;
}

}  // namespace

// Needs only the record's key, so it can run after the record is gone. DeleteProcessPayment calls
// it once the store has removed the record and the lock is released.
void Payments::pushProcessPaymentDeleted(const std::string& billUuid, const platform::ObjectId& paymentTypeId) {
  tabPushes.startTabPush(deleteMessage(billUuid, paymentTypeId), kPushEditType);
}

// inCatalogue supplies both the context and the name of the database to read, so the lambda must
// use its own ctx and not the outer one.
Result<List<DataStructures::PaymentType>> Payments::GetPaymentTypes(const Context& outer) {
  return catalogueSet.inCatalogue(outer, "GetPaymentTypes", [&](const Context& ctx, const std::string& database) {
    return catalogue.GetPaymentTypes(ctx, database);
  });
}

Result<DataStructures::QuickPaymentTypesConfig> Payments::GetQuickPaymentTypes(const Context& outer) {
  using Config = DataStructures::QuickPaymentTypesConfig;
  return catalogueSet.inCatalogue(outer, "GetQuickPaymentTypes",
                     [&](const Context& ctx, const std::string& database) -> Result<Config> {
                       auto config = catalogue.GetQuickPaymentTypes(ctx, database);
                       // A catalogue without this configuration is a normal state, answered with a
                       // default value: not enabled and with no types. Other errors go to the
                       // caller unchanged.
                       if (!config && config.error().Is(InternalErrors::ErrNotFound)) {
                         return DataStructures::QuickPaymentTypesConfig{};
                       }
                       return config;
                     });
}

// Checks no permission and takes no lock. The store's answer goes through paymentsOnBill, as it
// does at the end of CreateProcessPayment and DeleteProcessPayment, so the three return the same
// kind of list. An open bill without payments gives an empty list, not an error.
Result<List<ProcessPaymentsFrontend>> Payments::GetProcessPayments(const Context& outer,
                                                                      const std::string& billUuid) {
  return catalogueSet.inCatalogue(outer, "GetProcessPayments", [&](const Context& ctx, const std::string& database) {
    return paymentsOnBill(paymentRecords.GetProcessPaymentsFrontend(ctx, database, billUuid));
  });
}

// Finds the employee through the user id in the context and returns the whole record, which
// callers pass on to the journal. The order of the checks decides the error: an unknown employee
// fails first, then PermissionNoIssuing refuses even a type the employee's group enables, and only
// then is the type itself looked at.
Result<DataStructures::Employee> Payments::mayTakeProcessPayment(const Context& ctx, const std::string& database,
                                                                   const platform::ObjectId& paymentTypeId) {
  auto employee = configuration.GetEmployeeById(ctx, database, usercontext::GetUserId(ctx));
  if (!employee) return Fail(employee.error());
  if (DataStructures::HoldsPermission(employee->EmployeePermissionGroup, DataStructures::PermissionNoIssuing)) {
    return Fail(InternalErrors::ErrCantIssueBill);
  }
  // A zero id means that no particular type is asked about, so only the employee is checked.
  // UpdatePaymentsOnBill relies on this.
  if (!paymentTypeId.IsZero() && !issuing.employeeEnabledBillPaymentType(*employee, paymentTypeId)) {
    return Fail(InternalErrors::ErrDisabledPaymentTypesOnBill);
  }
  return employee;
}

// Adds the amount to the bill's record of this type, or creates the record if there is none, then
// returns the bill's full list. A negative amount lowers the record in the same way. Pushes and
// journal entries are started only after the store has accepted the change.
Result<List<ProcessPaymentsFrontend>> Payments::CreateProcessPayment(
    const Context& outer, const std::string& billUuid, const platform::ObjectId& paymentTypeId, std::int64_t amount,
    const std::optional<platform::Map<std::string>>& customData) {
  return catalogueSet.inCatalogue(
      outer, "CreateProcessPayment",
      [&](const Context& ctx, const std::string& database) -> Result<List<ProcessPaymentsFrontend>> {
        // The register is loaded first because a new record, the push and the journal entry all
        // need it. This failure is also reported to Sentry, while a refused permission is only
        // returned.
        auto cashRegister = configuration.GetCashRegister(ctx, database);
        if (!cashRegister) {
          CustomSentry::CaptureError(ctx, cashRegister.error());
          return Fail(cashRegister.error());
        }
        auto allowed = mayTakeProcessPayment(ctx, database, paymentTypeId);
        if (!allowed) return Fail(allowed.error());
        {
          // Held from the merge attempt until a missing record is stored. Of two first amounts of
          // 1'000'000, the second waits here, then finds the record and merges to 2'000'000.
          // Pushes are started under the lock too, so they start in the order of the store
          // changes. The block ends before the journal work, which does not need the lock.
          std::lock_guard lock(processPaymentsMu);
          auto merged = paymentRecords.AddToAmountProcessPayment(ctx, paymentTypeId, billUuid, amount, customData);
          if (merged) {
            // ErrNotFound from the merge is the sign that this is the first amount of the type.
            // Another error ends the call with no push and no journal entry.
            tabPushes.startTabPush(updateMessage(*merged, cashRegister->Id), kPushEditType);
          } else if (merged.error().Is(InternalErrors::ErrNotFound)) {
            // Generated before the write, so a failure here leaves nothing stored. Later merges
            // keep this UUID.
            auto paymentUuid = platform::NewUUID();
            if (!paymentUuid) return Fail(paymentUuid.error());
            ProcessPayments created;
            created.BillUuid = billUuid;
            created.PaymentUuid = std::move(*paymentUuid);
            created.PaymentTypeId = paymentTypeId;
            created.CashRegisterId = cashRegister->Id;
            created.Amount = amount;
            created.Timestamp = clock.now();
            if (customData) created.CustomData = *customData;
            // Leaving here skips the push and the journal, so neither mentions a record that was
            // not stored.
            if (auto stored = paymentRecords.CreateProcessPayment(ctx, created); !stored) return Fail(stored.error());
            tabPushes.startTabPush(addMessage(created), kPushEditType);
          } else {
            return Fail(merged.error());
          }
        }
        // The bill is read now, while it is open: the next request may issue it before the writer runs.
        journal.startJournalWriter(
            ctx,
            [this, bill = journal.readJournalBill(ctx, billUuid), paymentTypeId, amount](const Context& task,
                                                                                      const platform::Time& at) {
              // Journals the amount of this call, not the record's total: additions of 10'000'000,
              // 10'000'000 and -3'000'000 give three entries for one record of 17'000'000.
              createJournalOrderProcessPaymentAdded(task, bill, at, paymentTypeId, amount);
            },
            {.database = &database, .cashRegister = &*cashRegister, .employee = &*allowed});
        // Read after the lock is released, so the list may already contain amounts that other
        // requests added meanwhile.
        return paymentsOnBill(paymentRecords.GetProcessPaymentsFrontend(ctx, database, billUuid));
      });
}

// Replaces the payments of an issued bill. The list is taken by value because its register and
// bill ids are overwritten below. The steps up to the lock only read and check, so a refusal there
// leaves the stored payments as they were. Unlike the create and delete calls, it looks up the
// current database itself and starts neither a push nor a journal entry.
Result<void> Payments::UpdatePaymentsOnBill(const Context& outer, List<ProcessPayments> paymentTypes,
                                              const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(outer, "UpdatePaymentsOnBill", kSpanType);
  const Context& ctx = span.Ctx();
  auto issued = issuedBills.GetIssuedBillById(ctx, billUuid);
  if (!issued) return Fail(issued.error());
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  const std::string& database = config->CurrentlyUsedDatabase;
  auto cashRegister = configuration.GetCashRegister(ctx, database);
  if (!cashRegister) return Fail(cashRegister.error());
  // The loop below does not run for an empty list; this check makes sure that the employee is
  // examined in that case too.
  if (auto allowed = mayTakeProcessPayment(ctx, database, platform::ObjectId()); !allowed) return Fail(allowed.error());

  std::int64_t sum = 0;
  for (auto& payment : paymentTypes) {
    // One refused type rejects the whole list, before anything is written.
    if (auto allowed = mayTakeProcessPayment(ctx, database, payment.PaymentTypeId); !allowed) {
      return Fail(allowed.error());
    }
    payment.CashRegisterId = cashRegister->Id;
    // Each record belongs to the bill in the path, whatever the body says: a record filed under another
    // bill would change that bill's payments behind its back.
    payment.BillUuid = billUuid;
    sum += payment.Amount;
  }
  // The new amounts must add up exactly to the bill's total: 4'000'000 and 1'000'000 are refused
  // for a bill of 6'000'000, while 4'000'000 and 2'000'000 pass. An empty list sums to 0 and so
  // passes only for a bill with total 0.
  if (sum != issued->TotalPrice) {
    CustomSentry::CaptureError(ctx, InternalErrors::ErrPaymentsSumNotMatching);
    return Fail(InternalErrors::ErrPaymentsSumNotMatching);
  }

  std::lock_guard lock(processPaymentsMu);
  // The new records go first, in one write (a record of a type already held replaces it); only then are
  // the bill's other old records removed, so a failure never leaves the bill with fewer payments than
  // either its old or its new set.
  if (!paymentTypes.empty()) {
    if (auto stored = paymentRecords.CreateProcessPayments(ctx, paymentTypes); !stored) return Fail(stored.error());
  }
  for (const auto& line : issued->PaymentTypes) {
    bool kept = false;
    for (const auto& payment : paymentTypes) kept = kept || payment.PaymentTypeId == line.PaymentTypeID;
    // A type in both sets now holds the new record, and deleting it here would lose that payment.
    // With cash as the old line and card and cash as the new list, nothing is removed; with an
    // empty list the cash record is.
    if (kept) continue;
    if (auto removed = paymentRecords.DeleteProcessPayment(ctx, line.PaymentTypeID, billUuid); !removed) {
      return Fail(removed.error());
    }
  }
  return {};
}

// Removes the whole record of one type, however many amounts were merged into it, and returns what
// is left on the bill. The same permission checks apply as for adding.
Result<List<ProcessPaymentsFrontend>> Payments::DeleteProcessPayment(const Context& outer,
                                                                        const platform::ObjectId& paymentTypeId,
                                                                        const std::string& billUuid) {
  auto result = catalogueSet.inCatalogue(
      outer, "DeleteProcessPayment",
      [&](const Context& ctx, const std::string& database) -> Result<List<ProcessPaymentsFrontend>> {
        auto allowed = mayTakeProcessPayment(ctx, database, paymentTypeId);
        if (!allowed) return Fail(allowed.error());
        // Declared outside the locked block because the journal needs the amount after the record
        // is gone.
        ProcessPayments removed;
        {
          std::lock_guard lock(processPaymentsMu);
          // Reading and deleting under one lock keeps a new amount from slipping in between, so
          // the journalled amount is what was really removed. A missing record ends the call here,
          // before a deletion, push or journal entry.
          auto stored = paymentRecords.GetProcessPaymentByPaymentTypeId(ctx, billUuid, paymentTypeId);
          if (!stored) return Fail(stored.error());
          removed = std::move(*stored);
          if (auto gone = paymentRecords.DeleteProcessPayment(ctx, paymentTypeId, billUuid); !gone) return Fail(gone.error());
        }
        journal.startJournalWriter(
            ctx,
            [this, bill = journal.readJournalBill(ctx, billUuid), paymentTypeId, amount = removed.Amount](
                const Context& task, const platform::Time& at) {
              createJournalOrderProcessPaymentDeleted(task, bill, at, paymentTypeId, amount);
            },
            {.database = &database, .employee = &*allowed});
        pushProcessPaymentDeleted(billUuid, paymentTypeId);
        return paymentsOnBill(paymentRecords.GetProcessPaymentsFrontend(ctx, database, billUuid));
      });
  if (!result) platform::log::Out("DeleteProcessPayment: " + result.error().Message());
  return result;
}

// Adds only the tracing span. The state is copied under its own mutex, not processPaymentsMu, so
// asking for the status does not wait for store writes.
DataStructures::PaymentInProgress Payments::GetPaymentStatus(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "GetPaymentStatus", kSpanType);
  return GetPaymentInProgress();
}

// Goes by the AlreadyProcessed flag in the list it is given and does not read the records again,
// so the caller must pass a current list. The result of each deletion is dropped, so one failure
// does not stop the rest. Must not be called with processPaymentsMu held, as it takes that lock
// itself.
void Payments::deleteUnprocessedPayments(const Context& ctx, const std::string& billUuid,
                                           const List<ProcessPayments>& processPayments) {
  std::lock_guard lock(processPaymentsMu);
  for (const auto& payment : processPayments) {
    if (payment.AlreadyProcessed) continue;
    (void)paymentRecords.DeleteProcessPayment(ctx, payment.PaymentTypeId, billUuid);
  }
}

}  // namespace Logic
