// Buyers on bills: putting a buyer on an open bill and taking it off, refreshing the open bills after a
// buyer record changed, and changing the buyer of a bill already issued (through the cloud, or by
// issuing a copy with the new buyer).
#include <chrono>
#include <span>
#include <utility>

#include "libs/CommonLib/CommonFunctions/common_functions.h"
#include "libs/platform/context/background.h"
#include "libs/platform/ids/uuid.h"
#include "onpremise-api/Logic/operations.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"
#include "onpremise-api/pkg/usercontext/usercontext.h"

namespace Logic {
namespace {

using DataStructures::BuyerOnBill;
using DataStructures::IssuedBill;
using DataStructures::OrderBill;
using platform::Context;
using platform::Fail;
using platform::Result;

// The notice reaches the hub within this, or is given up.
constexpr auto kNoticeDeadline = std::chrono::seconds(30);

// The bill's copy of the stored buyer `buyerId`, with the discount of its predefined discount as the set
// holds it now (0 when the set no longer has it).
Result<BuyerOnBill> buyerOnBill(DB::DB& db, const Context& ctx, const std::string& database,
                                const platform::ObjectId& buyerId) {
  auto buyer = db.GetBuyerById(ctx, buyerId);
  if (!buyer) return Fail(buyer.error());
  std::int64_t discount = 0;
  auto predefined = db.GetPredefinedDiscountById(ctx, database, buyer->PredefinedDiscountId);
  // A lookup that fails for another reason than not-found ends the call, so a read fault is never
  // written onto the bill as a discount of 0.
  if (predefined) {
    discount = predefined->Discount;
  } else if (!predefined.error().Is(InternalErrors::ErrNotFound)) {
    return Fail(predefined.error());
  }
  BuyerOnBill onBill;
  onBill.Id = buyerId;
  onBill.Name = std::move(buyer->Name);
  onBill.Address = std::move(buyer->Address);
  onBill.Country = std::move(buyer->Country);
  onBill.TaxNumber = std::move(buyer->TaxNumber);
  onBill.PredefinedDiscount = discount;
  // The id is copied even when the discount was not found, so a bill can carry a discount id
  // together with a discount of 0.
  onBill.PredefinedDiscountId = buyer->PredefinedDiscountId;
  onBill.AdditionalInfo = std::move(buyer->AdditionalInfo);
  onBill.Type = buyer->Type;
  return onBill;
}

}  // namespace

// Stores a fresh copy of the buyer on the bill, then reprices the bill the database returned,
// because that copy carries a discount. Journal and push come last, so a call that fails on the
// way announces nothing. UpdateBuyerOnOpenBills calls this with skipEditCheck true, which leaves
// canEdit uncalled.
Result<OrderBill> Operations::AddBuyerToBill(const Context& outer, const std::string& billUuid,
                                             const platform::ObjectId& buyerId, bool skipEditCheck) {
  auto span = platform::tracing::StartSpan(outer, "AddBuyerToBill", kSpanType);
  const Context& ctx = span.Ctx();
  // Read before the write: it gives the table for the edit check, and the old buyer, which the
  // journal entry needs.
  auto before = db->GetBillById(ctx, billUuid);
  if (!before) return Fail(before.error());
  if (!skipEditCheck && !canEdit(ctx, before->TableId)) return Fail(InternalErrors::ErrCantEditTable);
  auto config = db->GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  auto buyer = buyerOnBill(*db, ctx, config->CurrentlyUsedDatabase, buyerId);
  if (!buyer) return Fail(buyer.error());
  auto after = db->AddBuyerToBill(ctx, billUuid, *buyer);
  if (!after) return Fail(after.error());
  auto priced = core.CalculateBillPrice(ctx, std::move(*after));
  if (!priced) return Fail(priced.error());
  // The closure owns its values and refers to no local of this call. The old buyer can be moved
  // out, as nothing below reads it; the new one is copied, because the priced bill is still pushed
  // and returned.
  startJournalWriter(ctx, [this, billUuid, old = std::move(before->Buyer), buyer = priced->Buyer](
                              const Context& task, const platform::Time& at) {
    createJournalOrderBuyerUpdated(task, billUuid, at, CommonLib::DataStructures::Journal::OrderBuyerUpdated, old,
                                   buyer);
  });
  startTabPush(*priced, "updateTab");
  return priced;
}

// Works as AddBuyerToBill does, with the same order of write, repricing, journal and push, but the
// edit check can't be skipped here.
Result<OrderBill> Operations::DeleteBuyerFromBill(const Context& outer, const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(outer, "DeleteBuyerFromBill", kSpanType);
  const Context& ctx = span.Ctx();
  auto before = db->GetBillById(ctx, billUuid);
  if (!before) return Fail(before.error());
  if (!canEdit(ctx, before->TableId)) return Fail(InternalErrors::ErrNoPermissionEditTable);
  // A bill without a buyer is refused before any write, so no removal is journalled for it and no
  // push goes out.
  if (!before->Buyer) return Fail(InternalErrors::ErrBuyerMissing);
  auto after = db->DeleteBuyerFromBill(ctx, billUuid);
  if (!after) return Fail(after.error());
  auto priced = core.CalculateBillPrice(ctx, std::move(*after));
  if (!priced) return Fail(priced.error());
  startJournalWriter(ctx, [this, billUuid, old = std::move(before->Buyer)](const Context& task,
                                                                           const platform::Time& at) {
    createJournalOrderBuyerDeleted(task, billUuid, at, old);
  });
  startTabPush(*priced, "updateTab");
  return priced;
}

// Uses only the id of the buyer passed in: AddBuyerToBill reads the record again from the
// database, so the changed record must be stored before this is called. With three matching bills
// of which the second fails, the first and third are still refreshed and the second's error is
// returned.
Result<void> Operations::UpdateBuyerOnOpenBills(const Context& outer, const DataStructures::Buyer& buyer) {
  auto span = platform::tracing::StartSpan(outer, "UpdateBuyerOnOpenBills", kSpanType);
  const Context& ctx = span.Ctx();
  auto bills = db->GetAllOpenBills(ctx);
  if (!bills) return Fail(bills.error());
  // One bill that can't be refreshed must not keep the others on the old data; the first failure is
  // the one worth answering.
  Result<void> first;
  for (const auto& bill : *bills) {
    // The test for a missing buyer comes first, since the id can only be read from a buyer that is
    // there.
    if (!bill.Buyer || bill.Buyer->Id != buyer.Id) continue;
    auto refreshed = AddBuyerToBill(ctx, bill.UUId, buyer.Id, true);
    // A default Result<void> is a success, so the condition holds for the first failure only;
    // later ones leave it as it is.
    if (!refreshed && first) first = Fail(refreshed.error());
  }
  // Sent even when some bills failed or none matched, as the buyer record itself has changed. The
  // task holds its own copy of the link pointer and doesn't use this object.
  platform::RunInBackground(ctx, "refreshAll notice", kNoticeDeadline,
                            [link = grpc](const Context&) { link->NotifyFrontEnds("refreshAll", ""); });
  return first;
}

// Checks the employee's right first, then takes one of two routes: without reissue the cloud
// changes the buyer on the bill, with it duplicateIssuedBill issues a new bill. The journal entry
// takes the old buyer from the source bill and the new one from the result, so after a reissue it
// is written for the copy.
Result<IssuedBill> Operations::ChangeBuyerOnIssuedBill(const Context& outer, const std::string& issuedBillUuid,
                                                       bool reissue, const platform::ObjectId& buyerId) {
  auto span = platform::tracing::StartSpan(outer, "ChangeBuyerOnIssuedBill", kSpanType);
  const Context& ctx = span.Ctx();
  auto database = core.currentDatabase(ctx);
  if (!database) return Fail(database.error());
  auto source = db->GetIssuedBillById(ctx, issuedBillUuid);
  if (!source) return Fail(source.error());
  auto employee = core.GetEmployeeById(ctx, usercontext::GetUserId(ctx));
  if (!employee) return Fail(employee.error());
  const auto& group = employee->EmployeePermissionGroup;
  const auto& right = group.TimeLimitedPermissions.ChangeBuyer;
  // The limit counts from the source bill's own timestamp and is tested before the routes part, so
  // reissuing is no way around it.
  if (!core.checkTimeLimitedPermission(source->Timestamp, right.Type, right.TimeLimit)) {
    return Fail(InternalErrors::ErrTimeLimitToChangeBuyerExceeded);
  }
  auto cashRegister = db->GetCashRegister(ctx, *database);
  if (!cashRegister) return Fail(cashRegister.error());
  // A placeholder: each branch below either assigns it or returns.
  Result<IssuedBill> changed = IssuedBill{};
  if (!reissue) {
    // Staff barred from issuing may still have the cloud change the buyer: nothing is issued here.
    changed = grpc->ChangeBuyerGrpc(ctx, issuedBillUuid, buyerId);
  } else if (CommonFunctions::ContainsInt(
                 std::span<const std::int64_t>(group.Permissions.data(), group.Permissions.size()),
                 Core::PermissionNoIssuing)) {
    return Fail(InternalErrors::ErrCantIssueBill);
  } else {
    changed = duplicateIssuedBill(ctx, *database, issuedBillUuid, buyerId, *cashRegister);
  }
  if (!changed) return Fail(changed.error());
  startJournalWriter(ctx, [this, bill = *changed, old = std::move(source->Buyer)](const Context& task,
                                                                                 const platform::Time& at) {
    createJournalIssuedBillBuyerUpdated(task, bill, at, old, bill.Buyer);
  });
  return changed;
}

// Reads the issued bill into memory, gives it a new identity and issues it with the source's
// payment types. The assignments touch only this in-memory copy. A zero buyerId yields a copy
// without a buyer.
Result<IssuedBill> Operations::duplicateIssuedBill(const Context& outer, const std::string& database,
                                                   const std::string& issuedBillUuid,
                                                   const platform::ObjectId& buyerId,
                                                   const DataStructures::CashRegisterWithBusinessUnit& cashRegister) {
  auto span = platform::tracing::StartSpan(outer, "duplicateIssuedBill", kSpanType);
  const Context& ctx = span.Ctx();
  auto copy = db->GetIssuedBillById(ctx, issuedBillUuid);
  if (!copy) return Fail(copy.error());
  // Guards the index 0 below: the invoice number is drawn for the first payment type, so a bill
  // paid with two types takes its number by the first.
  if (copy->PaymentTypes.empty()) return Fail(InternalErrors::ErrIssuedBillWithoutPaymentTypes);
  auto number = core.GetInvoiceNumber(ctx, database, copy->PaymentTypes[0].PaymentTypeID);
  if (!number) return Fail(number.error());
  auto uuid = platform::NewUUID();
  if (!uuid) return Fail(uuid.error());
  // Number, register, UUID and time are replaced, and the buyer below; the other fields go into
  // processAndSendBill with the source's values.
  copy->BillIdentifier = *number;
  copy->BillCashRegisterId = cashRegister.CashRegisterId;
  copy->UUId = std::move(*uuid);
  copy->Timestamp = now();
  // Cleared before the test, so that with a zero id the source's buyer doesn't stay on the copy.
  copy->Buyer.reset();
  if (!buyerId.IsZero()) {
    auto buyer = buyerOnBill(*db, ctx, database, buyerId);
    if (!buyer) return Fail(buyer.error());
    copy->Buyer = std::move(*buyer);
  }
  // A list of its own, so the argument doesn't alias the bill passed beside it.
  const auto paymentTypes = copy->PaymentTypes;
  auto issued = processAndSendBill(ctx, database, *copy, paymentTypes, cashRegister, true);
  if (!issued) return Fail(issued.error());
  return copy;
}

}  // namespace Logic
