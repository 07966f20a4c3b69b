// Changing the buyer of a bill already issued: through the cloud, or by issuing a copy with the new buyer.
#include <utility>

#include "libs/platform/ids/uuid.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/counters.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/core/staff.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using DataStructures::IssuedBill;
using platform::Context;
using platform::Fail;
using platform::Result;

}  // namespace

// Changes the buyer of an issued bill in one of two ways. Without reissue the cloud alters the
// existing bill; with reissue a copy with its own number, uuid and time is issued and the source
// bill is only read. The time limit is checked for both ways, the ban on issuing only for a
// reissue. Either way the resulting bill goes to the journal with the buyer before and after, and
// a failure earlier on returns before anything is journaled.
Result<IssuedBill> Issuing::ChangeBuyerOnIssuedBill(const Context& outer, const std::string& issuedBillUuid,
                                                       bool reissue, const platform::ObjectId& buyerId) {
  auto span = platform::tracing::StartSpan(outer, "ChangeBuyerOnIssuedBill", kSpanType);
  const Context& ctx = span.Ctx();
  // The cloud changes only a bill it has.
  firstSends.Await(issuedBillUuid);
  auto database = catalogueSet.currentDatabase(ctx);
  if (!database) return Fail(database.error());
  auto source = issuedBills.GetIssuedBillById(ctx, issuedBillUuid);
  if (!source) return Fail(source.error());
  auto employee = staff.GetEmployeeById(ctx, usercontext::GetUserId(ctx));
  if (!employee) return Fail(employee.error());
  const auto& group = employee->EmployeePermissionGroup;
  const auto& right = group.TimeLimitedPermissions.ChangeBuyer;
  // The limit is measured against the time of the bill being changed, so a reissue, which gets a
  // fresh time, cannot slip past it.
  if (!permissions.checkTimeLimitedPermission(source->Timestamp, right.Type, right.TimeLimit)) {
    return Fail(InternalErrors::ErrTimeLimitToChangeBuyerExceeded);
  }
  auto cashRegister = configuration.GetCashRegister(ctx, *database);
  if (!cashRegister) return Fail(cashRegister.error());
  // A placeholder that both successful branches overwrite, so that one check below covers the
  // cloud's failure and the copy's alike.
  Result<IssuedBill> changed = IssuedBill{};
  if (!reissue) {
    // Staff barred from issuing may still have the cloud change the buyer: nothing is issued here.
    changed = issuedBillsCloud.ChangeBuyerGrpc(ctx, issuedBillUuid, buyerId);
  } else if (DataStructures::HoldsPermission(group, DataStructures::PermissionNoIssuing)) {
    return Fail(InternalErrors::ErrCantIssueBill);
  } else {
    changed = duplicateIssuedBill(ctx, *database, issuedBillUuid, buyerId, *cashRegister);
  }
  if (!changed) return Fail(changed.error());
  // The task owns its data: the resulting bill is copied in and the old buyer moved out of the
  // source, whose Buyer must not be read after this. On a reissue the journaled bill is the copy,
  // not the source.
  journal.startJournalWriter(
      ctx,
      [this, bill = *changed, old = std::move(source->Buyer)](const Context& task, const platform::Time& at) {
        createJournalIssuedBillBuyerUpdated(task, bill, at, old, bill.Buyer);
      },
      {.database = &*database, .cashRegister = &*cashRegister, .employee = &*employee});
  return changed;
}

// Reads the bill afresh and turns that local object into the new bill, overwriting what must
// differ; fields not assigned here carry over from the source.
Result<IssuedBill> Issuing::duplicateIssuedBill(const Context& outer, const std::string& database,
                                                   const std::string& issuedBillUuid,
                                                   const platform::ObjectId& buyerId,
                                                   const DataStructures::CashRegisterWithBusinessUnit& cashRegister) {
  auto span = platform::tracing::StartSpan(outer, "duplicateIssuedBill", kSpanType);
  const Context& ctx = span.Ctx();
  auto copy = issuedBills.GetIssuedBillById(ctx, issuedBillUuid);
  if (!copy) return Fail(copy.error());
  // The number is drawn for the first payment type, so an empty list must be refused before
  // element 0 is read.
  if (copy->PaymentTypes.empty()) return Fail(InternalErrors::ErrIssuedBillWithoutPaymentTypes);
  auto number = counters.GetInvoiceNumber(ctx, database, copy->PaymentTypes[0].PaymentTypeID);
  if (!number) return Fail(number.error());
  auto uuid = platform::NewUUID();
  if (!uuid) return Fail(uuid.error());
  copy->BillIdentifier = *number;
  copy->BillCashRegisterId = cashRegister.CashRegisterId;
  copy->UUId = std::move(*uuid);
  copy->Timestamp = clock.now();
  // The old buyer is cleared first, so a zero buyerId yields a copy without a buyer.
  copy->Buyer.reset();
  if (!buyerId.IsZero()) {
    auto buyer = Tabs::buyerOnBill(configuration, catalogue, ctx, database, buyerId);
    if (!buyer) return Fail(buyer.error());
    copy->Buyer = std::move(*buyer);
  }
  // Taken as a separate list, so the payments argument does not alias the bill passed beside it.
  const auto paymentTypes = copy->PaymentTypes;
  auto issued = processAndSendBill(ctx, database, *copy, paymentTypes, cashRegister, true);
  if (!issued) return Fail(issued.error());
  return copy;
}

}  // namespace Logic
