/*
 * Runs an edit of an open bill as one sequence inside a single store write. Both runEdit overloads
 * end in editSequence, which reads the bill, makes the checks its EditRules ask for, applies the
 * change, prices the result and starts the push and journal tasks. A Reads object lives for one
 * such run and hands the same database name and employee to the checks, the change and the
 * journal.
 */
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/Logic/tabs/bill_edit.h"

#include <optional>
#include <utility>

#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic::edits {

using DataStructures::OrderBill;
using platform::Context;
using platform::Fail;
using platform::Result;

// An empty optional means not read yet. The reference points into this object and must not outlive
// it.
const Result<std::string>& Reads::database() {
  if (!set) set = steps.catalogueSet.currentDatabase(ctx);
  return *set;
}

const Result<DataStructures::Employee>& Reads::employee() {
  if (!acting) {
    const auto& name = database();
    if (name) {
      acting = steps.staff.GetEmployeeById(ctx, *name, usercontext::GetUserId(ctx));
    } else {
      // Without a database name no employee can be looked up, so the name's error becomes the
      // employee's.
      acting = Result<DataStructures::Employee>(Fail(name.error()));
    }
  }
  return *acting;
}

// Reads nothing itself: whatever was not asked for during the run, or failed, is left out.
JournalKnown Reads::journalKnown() const {
  JournalKnown known;
  if (set && *set) known.database = &**set;
  if (known.database && acting && *acting) known.employee = &**acting;
  return known;
}

namespace {

Result<OrderBill> editSequence(const Steps& c, DB::OpenBills& openBills, const Context& ctx, const EditRules& rules,
                               const std::string& billUuid, const std::string& itemUuid,
                               const ChangeWithReads& change, const Writer& writer) {
  Reads reads(c, ctx);
  // Read first: the line check judges this bill, and the change gets it. The refusals keep their order.
  auto before = openBills.GetBillById(ctx, billUuid);
  // `before` is still unchecked here and may hold a failure, so a refusal comes ahead of a read
  // error.
  if (rules.lineCheck && !c.permissions.canEditPrintedItems(ctx, reads.employee(), before, itemUuid)) {
    return Fail(InternalErrors::ErrNoPermissionEditOrderedItems);
  }
  if (rules.discountCheck == DiscountCheck::BeforeRead && !c.permissions.canAddDiscount(ctx, reads.employee())) {
    return Fail(InternalErrors::ErrNoPermissionAddDiscount);
  }
  // From here on the bill is known to exist and may be dereferenced.
  if (!before) return Fail(before.error());
  if (rules.leaveExternal && before->SourceType == "external_api") return OrderBill{};
  if (rules.discountCheck == DiscountCheck::AfterRead && !c.permissions.canAddDiscount(ctx, reads.employee())) {
    return Fail(InternalErrors::ErrNoPermissionAddDiscount);
  }
  // The employee is passed as a callback, so it is read only if canEdit asks for it.
  if (rules.tableCheck &&
      !c.permissions.canEdit(ctx, before->TableId, [&]() -> const Result<DataStructures::Employee>& {
        return reads.employee();
      })) {
    return Fail(rules.tableRefusal);
  }
  auto after = change(ctx, *before, reads);
  if (!after) return Fail(after.error());
  if (rules.price) {
    // A pricing failure also fails the write, which undoes the change made just before.
    after = c.billPricing.CalculateBillPrice(ctx, std::move(*after));
    if (!after) return Fail(after.error());
  }
  if (rules.pushBeforeJournal) c.tabPushes.startTabPush(*after, "updateTab");
  if (writer) {
    // The task may run after this function has returned, so it owns its data: `before` is moved in
    // as it is not needed again, `after` is copied because it is still pushed or answered.
    c.journal.startJournalWriter(
        ctx,
        [writer, before = std::move(*before), after = *after](const Context& task, const platform::Time& at) {
          writer(task, at, before, after);
        },
        reads.journalKnown());
  }
  if (!rules.pushBeforeJournal) c.tabPushes.startTabPush(*after, "updateTab");
  return after;
}

}  // namespace

Result<OrderBill> runEdit(const Steps& c, DB::OpenBills& openBills, const Context& ctx, const EditRules& rules,
                          const std::string& billUuid, const std::string& itemUuid, const ChangeWithReads& change,
                          Writer writer) {
  std::optional<Result<OrderBill>> answer;
  auto written = c.oneWrite.inOneWrite(ctx, [&](const Context& inWrite) -> Result<void> {
    answer = editSequence(c, openBills, inWrite, rules, billUuid, itemUuid, change, writer);
    // Passing the error on makes inOneWrite drop what the edit stored.
    if (!*answer) return Fail(answer->error());
    return {};
  });
  // Covers a failed write as well as a failed edit, so a bill is answered only once it is stored.
  if (!written) return Fail(written.error());
  return std::move(*answer);
}

Result<OrderBill> runEdit(const Steps& c, DB::OpenBills& openBills, const Context& ctx, const EditRules& rules,
                          const std::string& billUuid, const std::string& itemUuid, const Change& change,
                          Writer writer) {
  // Adapts a change that needs no Reads. Capturing it by reference works because the sequence has
  // finished when runEdit returns.
  return runEdit(
      c, openBills, ctx, rules, billUuid, itemUuid,
      ChangeWithReads([&change](const Context& inWrite, const OrderBill& before, Reads&) {
        return change(inWrite, before);
      }),
      std::move(writer));
}

}  // namespace Logic::edits
