#include "onpremise-api/Logic/tabs/bill_edit.h"
#include "onpremise-api/DB/open_bills.h"

#include <optional>
#include <utility>

namespace Logic::edits {

using DataStructures::OrderBill;
using platform::Context;
using platform::Fail;
using platform::Result;

namespace {

Result<OrderBill> editSequence(const Steps& c, DB::OpenBills& openBills, const Context& ctx, const EditRules& rules,
                               const std::string& billUuid, const std::string& itemUuid, const Change& change,
                               const Writer& writer) {
  if (rules.lineCheck && !c.permissions.canEditPrintedItems(ctx, billUuid, itemUuid)) {
    return Fail(InternalErrors::ErrNoPermissionEditOrderedItems);
  }
  if (rules.discountCheck == DiscountCheck::BeforeRead && !c.permissions.canAddDiscount(ctx)) {
    return Fail(InternalErrors::ErrNoPermissionAddDiscount);
  }
  auto before = openBills.GetBillById(ctx, billUuid);
  if (!before) return Fail(before.error());
  if (rules.leaveExternal && before->SourceType == "external_api") return OrderBill{};
  if (rules.discountCheck == DiscountCheck::AfterRead && !c.permissions.canAddDiscount(ctx)) {
    return Fail(InternalErrors::ErrNoPermissionAddDiscount);
  }
  if (rules.tableCheck && !c.permissions.canEdit(ctx, before->TableId)) return Fail(rules.tableRefusal);
  auto after = change(ctx, *before);
  if (!after) return Fail(after.error());
  if (rules.price) {
    after = c.billPricing.CalculateBillPrice(ctx, std::move(*after));
    if (!after) return Fail(after.error());
  }
  if (rules.pushBeforeJournal) c.tabPushes.startTabPush(*after, "updateTab");
  if (writer) {
    c.journal.startJournalWriter(
        ctx, [writer, before = std::move(*before), after = *after](const Context& task, const platform::Time& at) {
          writer(task, at, before, after);
        });
  }
  if (!rules.pushBeforeJournal) c.tabPushes.startTabPush(*after, "updateTab");
  return after;
}

}  // namespace

Result<OrderBill> runEdit(const Steps& c, DB::OpenBills& openBills, const Context& ctx, const EditRules& rules,
                          const std::string& billUuid, const std::string& itemUuid, const Change& change,
                          Writer writer) {
  std::optional<Result<OrderBill>> answer;
  auto written = c.oneWrite.inOneWrite(ctx, [&](const Context& inWrite) -> Result<void> {
    answer = editSequence(c, openBills, inWrite, rules, billUuid, itemUuid, change, writer);
    if (!*answer) return Fail(answer->error());
    return {};
  });
  if (!written) return Fail(written.error());
  return std::move(*answer);
}

}  // namespace Logic::edits
