// How much stands on a line: setting or stepping a line's quantity and an option's count. A printed
// line keeps a change record of its net change, so the next ticket tells the kitchen the difference.
#include <utility>

#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/tabs/bill_edit.h"
#include "onpremise-api/Logic/tabs/change_records.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {
namespace {

using DataStructures::OrderBill;
using DataStructures::OrderProducts;
using platform::Context;
using platform::Fail;
using platform::Result;
using edits::EditRules;
using edits::runEdit;
using edits::storeChange;

const platform::Error ErrWrongStepType = platform::Error::New("naroben tip povečave");

// The pointer leads into the bill's own list and holds only while that bill lives and its lines
// are not changed. It is null when no line has the uuid.
const OrderProducts* lineWithUuid(const OrderBill& bill, const std::string& lineUuid) {
  for (const auto& line : bill.Products) {
    if (line.ProductUUId == lineUuid) return &line;
  }
  return nullptr;
}

// A signed change and the limit that goes with it. The store takes the step only while the
// quantity is above floor, which is why the caller compares the two before it records a change.
struct Step {
  std::int64_t amount;
  std::int64_t floor;
};

// Only the two exact texts step; anything else (capitals included) is refused.
Result<Step> stepOf(std::string_view qtyType, std::int64_t unit) {
  // The unit sets the scale: lines step by 100, options by 1. A decrement of a line thus becomes
  // an amount of -100 with floor 1.
  if (qtyType == "increment") return Step{unit, 0};
  if (qtyType == "decrement") return Step{-unit, 1};
  return Fail(ErrWrongStepType);
}

}  // namespace

// Sets a line to an absolute quantity. The bill as it was before the write is needed twice: to see
// whether the line was printed and how much stood on it, and to let the journal compare before and
// after. A line not yet printed gets no change record, since its own ticket will still show the
// full quantity.
Result<OrderBill> Tabs::UpdateQtyOnBillItem(const Context& outer, const std::string& billUuid,
                                             const std::string& productItemUUID, std::int64_t newQuantity) {
  auto span = platform::tracing::StartSpan(outer, "UpdateQtyOnBillItem", kSpanType);
  auto change = [&](const Context& ctx, const OrderBill& before) -> Result<OrderBill> {
    auto after = openBills.UpdateQtyOnBillItem(ctx, billUuid, productItemUUID, newQuantity);
    if (!after) return Fail(after.error());
    // The records start from the list as it was before the write, and the finished list replaces
    // the one on the bill the store returned.
    auto records = before.DeletedOrderProducts;
    if (const OrderProducts* old = lineWithUuid(before, productItemUUID); old && old->Printed) {
      if (auto* record = findChangeRecord(records, productItemUUID)) {
        // Assigned, not added, so the record holds the net change from the original quantity. With
        // an original of 200, setting 500 records 300, and then setting 100 records -100 rather
        // than a sum of both edits.
        record->Quantity = newQuantity - record->OriginalQuantity;
      } else {
        // The first change of a printed line opens a record with the difference to the quantity it
        // had: from 200 to 500 that is 300.
        records.push_back(changeRecordOf(*old, newQuantity - old->Quantity, OptionPrices::Zero));
      }
    }
    after->DeletedOrderProducts = std::move(records);
    return after;
  };
  return runEdit(editSteps(), openBills, span.Ctx(), {}, billUuid, productItemUUID, change,
                 [this, productItemUUID](const Context& task, const platform::Time& at,
                                                   const OrderBill& before, const OrderBill& after) {
                   tabJournal.createJournalItemQuantityUpdated(task, after, at, productItemUUID, before, after);
                 });
}

// Steps a line by one piece, 100, and keeps the kitchen's change record in line with it. Taking
// away the last piece becomes a deletion in the name of employeeId, which is used for nothing
// else. If that leaves the bill without lines, the bill is ordered at once.
Result<OrderBill> Tabs::SumQtyBillItem(const Context& outer, const std::string& billUuid,
                                        const std::string& productItemUUID, const std::string& qtyType,
                                        const platform::ObjectId& employeeId) {
  auto span = platform::tracing::StartSpan(outer, "SumQtyBillItem", kSpanType);
  EditRules rules;
  rules.tableRefusal = InternalErrors::ErrCantEditTable;
  auto change = [&](const Context& ctx, const OrderBill&) -> Result<OrderBill> {
    auto step = stepOf(qtyType, 100);
    if (!step) return Fail(step.error());
    // Read before the step, because the choice between step and deletion and the change record
    // both need the earlier quantity.
    auto old = openBills.GetItemOnBillByUuid(ctx, billUuid, productItemUUID);
    if (!old) return Fail(old.error());
    Result<OrderBill> after = OrderBill{};
    // At 100 or less a decrement removes the line, while 150 still steps down to 50. The deletion
    // is a full edit of its own, with its own journal event and cancellation record.
    if (step->amount < 0 && old->Quantity <= 100) {
      after = DeleteItemFromBill(ctx, billUuid, productItemUUID, employeeId);
    } else {
      after = openBills.SumQtyOnBillItem(ctx, billUuid, productItemUUID, step->amount, step->floor);
    }
    if (!after) return Fail(after.error());
    // A step the store refused (the line at or below its floor) changed nothing the kitchen must hear of.
    const bool stepped = step->amount < 0 || old->Quantity > step->floor;
    if (old->Printed && stepped) {
      if (auto* record = findChangeRecord(after->DeletedOrderProducts, productItemUUID)) {
        // A record may never take off more than the line had. With an original of 200 and a
        // recorded -100, another -100 gives 0 and is added; one more would give -100 and is left
        // out. This also matters after a deletion, which may already have put its cancellation in
        // the list.
        if (record->OriginalQuantity + record->Quantity + step->amount >= 0) record->Quantity += step->amount;
      } else {
        after->DeletedOrderProducts.push_back(changeRecordOf(*old, step->amount, OptionPrices::AsOnLine));
      }
    }
    return after;
  };
  auto priced = runEdit(editSteps(), openBills, span.Ctx(), rules, billUuid, productItemUUID, change,
                        // This event takes the time its task runs, not the operation's.
                        [this, productItemUUID](const Context& task, const platform::Time&,
                                                          const OrderBill& before, const OrderBill& after) {
                          tabJournal.createJournalItemQuantityUpdated(task, after, clock.now(), productItemUUID, before, after);
                        });
  if (!priced) return priced;
  // An emptied bill has no line left that a later order would be made for, so its changes are sent
  // now. Passing true limits the order to this bill. Only a failure of the order matters here: the
  // caller gets the bill as it was priced before.
  if (qtyType == "decrement" && priced->Products.empty()) {
    auto printed = PrintBill(span.Ctx(), billUuid, true, priced->TableId);
    if (!printed) return Fail(printed.error());
  }
  return priced;
}

// Sets an option's count to qty as given. No journal event and no change record are made for it
// here.
Result<OrderBill> Tabs::UpdateOptionQtyOnBillItem(const Context& outer, const std::string& billUuid,
                                                   const std::string& itemUuid, const platform::ObjectId& optionId,
                                                   std::int64_t qty) {
  auto span = platform::tracing::StartSpan(outer, "UpdateOptionQtyOnBillItem", kSpanType);
  return runEdit(editSteps(), openBills, span.Ctx(), {}, billUuid, itemUuid, storeChange([&](const Context& ctx) {
                   return openBills.UpdateOptionQtyOnBillItem(ctx, billUuid, itemUuid, optionId, qty);
                 }),
                 {});
}

Result<OrderBill> Tabs::SumOptionQtyBillItem(const Context& outer, const std::string& billUuid,
                                              const std::string& itemUuid, const std::string& qtyType,
                                              const platform::ObjectId& optionId) {
  auto span = platform::tracing::StartSpan(outer, "SumOptionQtyBillItem", kSpanType);
  auto change = [&](const Context& ctx, const OrderBill&) -> Result<OrderBill> {
    // Options are counted in whole units, so a step is 1 and not 100. The floor goes along to the
    // store, and unlike a line's last piece, an option's last step is not turned into a deletion
    // here.
    auto step = stepOf(qtyType, 1);
    if (!step) return Fail(step.error());
    return openBills.SumOptionQtyOnBillItem(ctx, billUuid, itemUuid, optionId, step->amount, step->floor);
  };
  return runEdit(editSteps(), openBills, span.Ctx(), {}, billUuid, itemUuid, change, {});
}

}  // namespace Logic
