// Returnable packaging credited on open bills: the packaging lines a customer's returned packaging puts
// on a bill, merged per packaging type, and their steps and quantities.
#include <utility>

#include "libs/platform/ids/uuid.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/Logic/tabs/bill_edit.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {
namespace {

using DataStructures::OrderBill;
using DataStructures::OrderProducts;
using platform::Context;
using platform::Fail;
using platform::List;
using platform::Result;
using edits::EditRules;
using edits::runEdit;

// Packaging lines are refused on a table the employee may not edit with the edit refusal; they journal
// nothing.
EditRules PackagingRules() {
  EditRules rules;
  rules.tableRefusal = InternalErrors::ErrCantEditTable;
  return rules;
}

}  // namespace

// Builds one new line per returned item, in the order given, each with a fresh uuid. Items are not
// merged here, so two items of the same type give two lines until groupPackagingProducts joins
// them. If a uuid cannot be made, the whole conversion fails and no partial list is returned.
Result<List<OrderProducts>> Tabs::convertReturnablePackagingToOrderProducts(
    const List<DataStructures::ReturnablePackagingItem>& items,
    const std::map<platform::ObjectId, DataStructures::ReturnablePackagingType>& types) {
  List<OrderProducts> lines = List<OrderProducts>::Empty();
  for (const auto& item : items) {
    auto type = types.find(item.ReturnablePackagingId);
    // An item whose type is not in the catalogue is dropped without an error, so the result can be
    // shorter than the input or empty.
    if (type == types.end()) continue;
    auto uuid = platform::NewUUID();
    if (!uuid) return Fail(uuid.error());
    OrderProducts line;
    line.Product.Id = type->second.Id;
    line.Product.Name = type->second.ReturnablePackagingName;
    line.ProductUUId = std::move(*uuid);
    line.Quantity = item.Quantity;
    // The original price stays positive, and only Price and TotalPrice carry the minus sign of the
    // credit.
    line.OriginalPrice = item.PricePerUnit;
    // A credit: the deposit comes off the bill. Pricing computes the same total from price and quantity.
    line.Price = -item.PricePerUnit;
    // Quantities are in hundredths, so 100 is one piece. Three pieces at 25 are 25 * 300 / 100 =
    // 75, stored as -75.
    line.TotalPrice = -(item.PricePerUnit * item.Quantity / 100);
    lines.push_back(std::move(line));
  }
  return lines;
}

// Keeps the first line of each packaging type, in order of appearance, and adds the later ones to
// it. Quantity and total are summed while uuid, name and unit price stay those of the first line:
// 200 with a total of -50 and 100 with -25 become 300 with -75. The caller must therefore put the
// lines that are to survive first.
List<OrderProducts> Tabs::groupPackagingProducts(const List<OrderProducts>& lines) {
  // A bill that never had packaging keeps its null list when nothing is added.
  List<OrderProducts> grouped;
  if (!lines.IsNull()) grouped.MarkFilled();
  for (const auto& line : lines) {
    // Points into grouped, which is sound because nothing is appended between finding the line and
    // adding to it. An append could move the elements.
    OrderProducts* first = nullptr;
    for (auto& kept : grouped) {
      if (kept.Product.Id == line.Product.Id) {
        first = &kept;
        break;
      }
    }
    if (first == nullptr) {
      grouped.push_back(line);
      continue;
    }
    first->Quantity += line.Quantity;
    first->TotalPrice += line.TotalPrice;
  }
  return grouped;
}

// Adds returned packaging to what the bill already holds. The types are read, the items turned
// into lines, and these are merged behind the bill's own before the whole list is written back.
// The call adds rather than sets: a bill with 200 of a type that receives 100 ends at 300, and
// sending the same request twice counts it twice.
Result<OrderBill> Tabs::UpdateReturnablePackagingItemsOnBill(const Context& outer, const std::string& billUuid,
                                                              DataStructures::ReturnablePackagingOnBill packaging) {
  auto span = platform::tracing::StartSpan(outer, "UpdateReturnablePackagingItemsOnBill", kSpanType);
  EditRules rules = PackagingRules();
  // No single line is named by this edit, the line uuid passed to runEdit being empty, so there is
  // none to check.
  rules.lineCheck = false;
  auto change = [&](const Context& ctx, const OrderBill& bill) -> Result<OrderBill> {
    auto types = GetReturnablePackagingTypes(ctx);
    if (!types) return Fail(types.error());
    std::map<platform::ObjectId, DataStructures::ReturnablePackagingType> byId;
    // If the catalogue holds an id twice, emplace keeps the first entry.
    for (const auto& type : *types) byId.emplace(type.Id, type);
    auto added = convertReturnablePackagingToOrderProducts(packaging.ReturnablePackaging, byId);
    if (!added) return Fail(added.error());
    // The bill's own lines come first, so a type it already holds keeps its line, uuid and price.
    List<OrderProducts> lines = bill.ReturnablePackagingItems;
    for (auto& line : *added) lines.push_back(std::move(line));
    // The store gets the complete merged list, not just the additions, so a line left out here
    // would be missing from what is written.
    return openBills.UpdateReturnablePackagingItemsOnBill(ctx, billUuid, groupPackagingProducts(lines));
  };
  return runEdit(editSteps(), openBills, span.Ctx(), rules, billUuid, "", change, {});
}

// Steps a packaging line by one piece, which is 100. A line of 250 goes down to 150 and then 50,
// and the next decrement deletes it. The line is read before the step type is looked at, so an
// unknown line is reported ahead of a wrong step type.
Result<OrderBill> Tabs::SumQtyBillReturnablePackagingItem(const Context& outer, const std::string& billUuid,
                                                           const std::string& itemUuid, const std::string& qtyType) {
  auto span = platform::tracing::StartSpan(outer, "SumQtyBillReturnablePackagingItem", kSpanType);
  auto change = [&](const Context& ctx, const OrderBill&) -> Result<OrderBill> {
    auto line = openBills.GetReturnablePackagingItemOnBillByUuid(ctx, billUuid, itemUuid);
    if (!line) return Fail(line.error());
    if (qtyType == "increment") return openBills.SumQtyOnBillReturnablePackagingItem(ctx, billUuid, itemUuid, 100, 0);
    if (qtyType == "decrement" && line->Quantity > 100) {
      return openBills.SumQtyOnBillReturnablePackagingItem(ctx, billUuid, itemUuid, -100, 1);
    }
    // Reached with 100 or less on the line, where taking a whole piece would leave nothing or go
    // below zero, so the line itself goes.
    if (qtyType == "decrement") return openBills.DeleteReturnablePackagingItemFromBill(ctx, billUuid, itemUuid);
    return Fail(InternalErrors::ErrWrongTypeOfIncrement);
  };
  return runEdit(editSteps(), openBills, span.Ctx(), PackagingRules(), billUuid, itemUuid, change, {});
}

// Here qty is the new amount itself, in hundredths, not a difference: 200 means two pieces
// whatever stood on the line before. It goes to the store as given, and the removal of a line at
// its last piece belongs to the stepping method above.
Result<OrderBill> Tabs::UpdateQtyOnBillReturnablePackagingItem(const Context& outer, const std::string& billUuid,
                                                                const std::string& itemUuid, std::int64_t qty) {
  auto span = platform::tracing::StartSpan(outer, "UpdateQtyOnBillReturnablePackagingItem", kSpanType);
  return runEdit(editSteps(), openBills, span.Ctx(), PackagingRules(), billUuid, itemUuid,
                 edits::storeChange([&](const Context& ctx) {
                   return openBills.UpdateQtyOnBillReturnablePackagingItem(ctx, billUuid, itemUuid, qty);
                 }),
                 {});
}

}  // namespace Logic
