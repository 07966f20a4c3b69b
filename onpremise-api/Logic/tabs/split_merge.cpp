// Splitting and merging a table's bills: new empty bills and merged bills for the front end to arrange,
// never stored, and the table's whole new set of bills stored in place of the old one.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "libs/platform/ids/uuid.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/Logic/core/archived_bills.h"
#include "onpremise-api/Logic/core/bill_pricing.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/tab_pushes.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {
namespace {

using DataStructures::OrderBill;
using DataStructures::OrderProducts;
using platform::Context;
using platform::Fail;
using platform::ObjectId;
using platform::Result;

bool hasLines(const OrderBill& bill) { return !bill.Products.empty() || !bill.ReturnablePackagingItems.empty(); }

// An empty list keeps the form the bill was sent with ([] or null), so that a bill sent back unchanged
// still equals its stored self.
platform::List<OrderProducts> emptyLike(const platform::List<OrderProducts>& sent) {
  return sent.IsNull() ? platform::List<OrderProducts>() : platform::List<OrderProducts>::Empty();
}

// Puts the lines of a packaging type into the bill's packaging lines and the rest into its lines, each in
// the order sent; the packaging lines the bill was sent with give way to these.
void sortPackagingLines(OrderBill& bill, const std::set<ObjectId>& packagingTypes) {
  auto products = emptyLike(bill.Products);
  auto packaging = emptyLike(bill.ReturnablePackagingItems);
  for (auto& line : bill.Products) {
    (packagingTypes.contains(line.Product.Id) ? packaging : products).push_back(std::move(line));
  }
  bill.Products = std::move(products);
  bill.ReturnablePackagingItems = std::move(packaging);
}

// A new empty bill for the table, as the front end composes a split with it.
Result<OrderBill> emptyBill(const ObjectId& tableId, const std::function<platform::Time()>& now) {
  auto uuid = platform::NewUUID();
  if (!uuid) return Fail(uuid.error());
  OrderBill bill;
  bill.UUId = std::move(*uuid);
  bill.TableId = tableId;
  bill.Products = platform::List<OrderProducts>::Empty();
  bill.Timestamp = now();
  bill.LastEditTimestamp = now();
  return bill;
}

}  // namespace

Result<OrderBill> Tabs::CreateBillWithoutSaving(const Context& outer, const ObjectId& tableId) {
  auto span = platform::tracing::StartSpan(outer, "CreateBillWithoutSaving", kSpanType);
  const Context ctx = span.Ctx();
  auto bill = emptyBill(tableId, [this] { return clock.now(); });
  if (!bill || tableId.IsZero()) return bill;
  // Opened for the split without an employee and without a push: the bills that follow tell the cloud.
  auto opened = openTableForBills(ctx, tableId, ObjectId());
  if (!opened) {
    if (opened.error().Is(InternalErrors::ErrTableNotFound)) return Fail(InternalErrors::ErrSplitTableNotFound);
    return Fail(opened.error());
  }
  return bill;
}

Result<OrderBill> Tabs::MergeBillsToOne(const Context& outer, platform::List<OrderBill> bills,
                                              const ObjectId& tableId) {
  auto span = platform::tracing::StartSpan(outer, "MergeBillsToOne", kSpanType);
  const Context ctx = span.Ctx();
  // A table that could not be opened does not stop the merge: the front end still wants the bill.
  auto created = CreateBillWithoutSaving(ctx, tableId);
  if (!created) created = emptyBill(tableId, [this] { return clock.now(); });
  if (!created) return Fail(created.error());
  OrderBill merged = std::move(*created);
  for (auto& bill : bills) {
    for (auto& line : bill.Products) merged.Products.push_back(std::move(line));
  }
  auto numbered = std::find_if(bills.begin(), bills.end(), [](const OrderBill& b) { return !b.OrderNumber.empty(); });
  if (numbered != bills.end()) {
    merged.OrderNumber = numbered->OrderNumber;
    merged.BillNote = DataStructures::BillNote{numbered->OrderNumber, ""};
  }
  auto joined = JoinSameOrderBillProducts(ctx, std::move(merged.Products));
  if (!joined) return Fail(joined.error());
  merged.Products = std::move(*joined);
  return merged;
}

Result<void> Tabs::UpdateBillsAfterSplitting(const Context& outer, platform::List<OrderBill> bills,
                                                   const ObjectId& tableId) {
  auto span = platform::tracing::StartSpan(outer, "UpdateBillsAfterSplitting", kSpanType);
  const Context ctx = span.Ctx();
  auto oldSet = openBills.GetBillsForTableById(ctx, tableId);
  if (!oldSet) return Fail(oldSet.error());
  std::set<ObjectId> packagingTypes;
  if (auto types = GetReturnablePackagingTypes(ctx)) {
    for (const auto& type : *types) packagingTypes.insert(type.Id);
  } else if (!types.error().Is(InternalErrors::ErrNotFound)) {
    // A unit without packaging set up has no packaging lines to sort out, and still splits its bills.
    return Fail(types.error());
  }

  auto sent = platform::List<OrderBill>::Empty();
  for (auto& bill : bills) {
    // The table's set holds the table's bills only, whatever table a sent bill names.
    bill.TableId = tableId;
    sortPackagingLines(bill, packagingTypes);
    auto priced = billPricing.CalculateBillPriceWithoutSaving(ctx, std::move(bill));
    if (!priced) return Fail(priced.error());
    const bool unchanged = std::find(oldSet->begin(), oldSet->end(), *priced) != oldSet->end();
    if (hasLines(*priced) && !unchanged) {
      auto uuid = platform::NewUUID();
      if (!uuid) return Fail(uuid.error());
      priced->UUId = std::move(*uuid);
    }
    sent.push_back(std::move(*priced));
  }
  auto newSet = openBills.UpdateBillsAfterSplitting(ctx, sent, tableId);
  if (!newSet) return Fail(newSet.error());

  // A kept uuid's removal and its successor are pushes of one bill: they reach the cloud in this order, so
  // the removal never lands last and takes the bill off the other registers.
  for (const auto& old : *oldSet) {
    OrderBill emptied = old;
    emptied.Products.clear();
    auto priced = billPricing.CalculateBillPriceWithoutSaving(ctx, std::move(emptied));
    if (!priced) return Fail(priced.error());
    DataStructures::DeletedOrderBill archived;
    archived.OrderBill = *priced;
    archived.DeletedTimestamp = clock.now();
    archived.Type = std::string(kRemovedBySystem);
    if (auto stored = openBills.CreateArchivedBill(ctx, archived); !stored) return Fail(stored.error());
    tabPushes.startArchivedBillPush(std::move(archived));
    tabPushes.startTabPush(std::move(*priced), "deleteTab");
  }
  for (const auto& bill : *newSet) tabPushes.startTabPush(bill, "updateTab");
  journal.startJournalWriter(ctx, [this, tableId, before = *oldSet, after = *newSet](const Context& task,
                                                                            const platform::Time& at) {
    tabJournal.createJournalEventsForBillSplit(task, tableId, at, before, after);
  });

  if (!newSet->empty()) return {};
  // A split that leaves no bill ends the table as removing its last bill would.
  if (tableId.IsZero()) {
    auto created = CreateBill(ctx, ObjectId());
    if (!created) return Fail(created.error());
    return {};
  }
  return closeTable(ctx, tableId, oldSet->empty() ? std::string() : oldSet->back().UUId);
}

}  // namespace Logic
