// Line edits of open bills and the matching of lines that a new order could join.
//
// Every edit is a single-bill edit: the first line with the given UUID (in stored order) is changed and
// stamped; a line that is not there changes nothing but the bill's stamp, and is no error. Prices and
// totals are left as stored: the tab engine recomputes the bill afterwards and stores it whole.
#include "onpremise-api/DB/BoltDB/open_bills.h"
#include "onpremise-api/DB/BoltDB/open_bills_store.h"

namespace BoltDB {

using DataStructures::AdditionalOrderOption;
using DataStructures::OrderBill;
using DataStructures::OrderProducts;
using DataStructures::ProductOrderOptionBill;
using platform::Context;
using platform::Fail;
using platform::List;
using platform::ObjectId;
using platform::Result;
using platform::Time;
using platform::kv::Txn;

namespace {

// A single-bill edit that applies `change` to the first line with `itemUuid` and stamps that line, then
// runs `finish` (when given) on the bill in the same write.
template <class F>
Result<OrderBill> editLine(platform::kv::Env& env, const Context& ctx, std::string_view operation,
                           const std::string& billUuid, const std::string& itemUuid, F&& change,
                           const ::DB::BillFinish& finish = {}) {
  // The lambda works on the decoded bill in memory. The time it receives is also the one the bill
  // is stamped with, so an edited line and its bill carry equal stamps.
  return editBill(env, ctx, operation, billUuid, [&](OrderBill& bill, const Time& now) {
    // A null pointer means that no line has the UUID. The change and the line stamp are then
    // skipped, and the edit still counts as successful.
    if (auto* line = firstLine(bill.Products, itemUuid)) {
      change(*line);
      line->LastEditTimestamp = now;
    }
    // This stands outside the branch, so a finish also runs when the line was not found. It comes
    // after the change so that whatever it computes, such as totals, sees the new values.
    if (finish) finish(bill);
  });
}

// A read of the stored bill that answers with `match(bill)`.
template <class F>
auto readBillMatching(platform::kv::Env& env, const Context& ctx, std::string_view operation, const std::string& uuid,
              F&& match) {
  // The result type is taken from what `match` returns. `match` should return by value, because
  // the bill it is given is a local of this lambda and is gone once the read ends.
  return run(env, ctx, operation, Access::Read, [&](Txn& tx) -> Result<std::invoke_result_t<F&, const OrderBill&>> {
    auto bill = storedBill(tx, uuid);
    // A bill that cannot be loaded ends the read with its own error, so callers can tell a missing
    // bill from a bill without a matching line.
    if (!bill) return Fail(bill.error());
    return match(*bill);
  });
}

// The lines a new order of the product could join: same product, name (unless none is given), price
// and discount, not yet printed and without a transferable discount; `withoutOptions` also asks for no
// priced options. Notes, free options, course and custom data are not compared.
platform::List<OrderProducts> joinableLines(const OrderBill& bill, const ObjectId& itemId, std::int64_t price,
                                            std::int64_t modificator, const std::string& originalProductName,
                                            bool withoutOptions, bool firstOnly) {
  // Lines are copied into this list, so the answer stays valid after the bill is gone. They keep
  // the bill's order, which is what makes the first match well defined.
  auto lines = platform::List<OrderProducts>::Empty();
  for (const auto& line : bill.Products) {
    if (line.Product.Id != itemId) continue;
    if (!originalProductName.empty() && line.Product.Name != originalProductName) continue;
    // The price before discount is compared, and the discount separately. Two lines that end at
    // the same final price through different discounts therefore do not match.
    if (line.OriginalPrice != price || line.Discount != modificator) continue;
    if (line.Printed || line.DiscountCanBeTransferred) continue;
    if (withoutOptions && !line.SelectedOptions.empty()) continue;
    lines.push_back(line);
    if (firstOnly) break;
  }
  return lines;
}

}  // namespace

// Sets the quantity outright, where SumQtyOnBillItem adds to it. A finish lets the caller bring
// the bill's totals up to date in the same write; without one they stay as stored.
Result<OrderBill> OpenBillsStore::UpdateQtyOnBillItem(const Context& ctx, const std::string& billUuid,
                                                      const std::string& itemUuid, std::int64_t qty,
                                                      const ::DB::BillFinish& finish) {
  return editLine(
      file(), ctx, "UpdateQtyOnBillItem", billUuid, itemUuid, [&](OrderProducts& line) { line.Quantity = qty; },
      finish);
}

// The store sets no floor: the tab engine deletes a line instead of lowering it too far.
Result<OrderBill> OpenBillsStore::SumQtyOnBillItem(const Context& ctx, const std::string& billUuid,
                                                   const std::string& itemUuid, std::int64_t qty,
                                                   std::int64_t qtyType) {
  // Uses editBill directly because editLine would pick the first line with the UUID whatever its
  // quantity.
  return editBill(file(), ctx, "SumQtyOnBillItem", billUuid, [&](OrderBill& bill, const Time& now) {
    // The threshold is part of the search, not a check made after it. With two lines of the same
    // UUID at 1 and 300, a qty of -100 and a qtyType of 1, the first is passed over and the second
    // becomes 200. The comparison is strict, so a line exactly at the threshold does not qualify.
    auto* line = firstLine(bill.Products, itemUuid, [&](const OrderProducts& l) { return l.Quantity > qtyType; });
    if (line == nullptr) return;
    // The threshold is tested against the old quantity, so the sum can go below zero: 50 with a
    // qty of -100 and a qtyType of 1 gives -50.
    line->Quantity += qty;
    line->LastEditTimestamp = now;
  });
}

// An empty optional takes the course off the line, so no separate delete method is needed.
Result<OrderBill> OpenBillsStore::UpdateCourseMenuOnBillItem(
    const Context& ctx, const std::string& billUuid, const std::string& itemUuid,
    const std::optional<DataStructures::CourseMenu>& courseMenu) {
  return editLine(file(), ctx, "UpdateCourseMenuOnBillItem", billUuid, itemUuid,
                  [&](OrderProducts& line) { line.CourseMenu = courseMenu; });
}

Result<OrderBill> OpenBillsStore::UpdateOrderOptionsOnItemBill(
    const Context& ctx, const std::string& billUuid, const std::string& itemUuid,
    const List<ProductOrderOptionBill>& selectedOptions, const List<AdditionalOrderOption>& additionalOrderOptions) {
  // Both lists are replaced whole, with no merging. A caller that wants to keep an option has to
  // include it in the list it passes.
  return editLine(file(), ctx, "UpdateOrderOptionsOnItemBill", billUuid, itemUuid, [&](OrderProducts& line) {
    line.SelectedOptions = selectedOptions;
    line.AdditionalOrderOptions = additionalOrderOptions;
  });
}

Result<OrderBill> OpenBillsStore::UpdateAdditionalOrderOptionsOnItemBill(
    const Context& ctx, const std::string& billUuid, const std::string& itemUuid,
    const List<AdditionalOrderOption>& additionalOrderOptions) {
  // Leaves the priced options in SelectedOptions alone, so this edit does not affect whether
  // CheckItemsOnBillByIdAndPrice accepts the line.
  return editLine(file(), ctx, "UpdateAdditionalOrderOptionsOnItemBill", billUuid, itemUuid,
                  [&](OrderProducts& line) { line.AdditionalOrderOptions = additionalOrderOptions; });
}

// The caller passes the line's whole new list of options.
Result<OrderBill> OpenBillsStore::AddOptionToBillItem(const Context& ctx, const std::string& billUuid,
                                                      const std::string& itemUuid,
                                                      const List<ProductOrderOptionBill>& selectedOptions) {
  // Nothing is appended here: an option missing from the passed list disappears from the line. The
  // free options are kept, unlike in UpdateOrderOptionsOnItemBill.
  return editLine(file(), ctx, "AddOptionToBillItem", billUuid, itemUuid,
                  [&](OrderProducts& line) { line.SelectedOptions = selectedOptions; });
}

Result<OrderBill> OpenBillsStore::UpdateOptionQtyOnBillItem(const Context& ctx, const std::string& billUuid,
                                                            const std::string& itemUuid, const ObjectId& optionId,
                                                            std::int64_t qty) {
  return editLine(file(), ctx, "UpdateOptionQtyOnBillItem", billUuid, itemUuid, [&](OrderProducts& line) {
    // There is no early exit, so each option with the id gets the quantity. When none has it,
    // editLine still stamps the line because the line itself was found.
    for (auto& option : line.SelectedOptions) {
      if (option.ProductId == optionId) option.Quantity = qty;
    }
  });
}

// Only the first line with the UUID is looked at; its line stamp moves only when an option changed.
Result<OrderBill> OpenBillsStore::SumOptionQtyOnBillItem(const Context& ctx, const std::string& billUuid,
                                                         const std::string& itemUuid, const ObjectId& optionId,
                                                         std::int64_t qty, std::int64_t qtyType) {
  // Uses editBill instead of editLine, which would stamp the line even when no option qualifies.
  return editBill(file(), ctx, "SumOptionQtyOnBillItem", billUuid, [&](OrderBill& bill, const Time& now) {
    auto* line = firstLine(bill.Products, itemUuid);
    if (line == nullptr) return;
    for (auto& option : line->SelectedOptions) {
      // Skips other products and options at or below the threshold. For options A with 1, B with 2
      // and A with 3, adding -1 to A above 1 passes over the first A and lowers the last to 2.
      if (option.ProductId != optionId || option.Quantity <= qtyType) continue;
      option.Quantity += qty;
      line->LastEditTimestamp = now;
      // Stops after one option, so a second one with the same id keeps its quantity.
      return;
    }
  });
}

Result<OrderBill> OpenBillsStore::DeleteOptionBillItem(const Context& ctx, const std::string& billUuid,
                                                       const std::string& itemUuid, const ObjectId& optionId) {
  return editLine(file(), ctx, "DeleteOptionBillItem", billUuid, itemUuid, [&](OrderProducts& line) {
    // Starting from Empty() means that removing the last option stores an empty array and not
    // null.
    auto kept = List<ProductOrderOptionBill>::Empty();
    for (auto& option : line.SelectedOptions) {
      // Removes each option with the id, not just the first. Moving from the old elements is fine
      // because the old list is replaced right after the loop.
      if (option.ProductId != optionId) kept.push_back(std::move(option));
    }
    line.SelectedOptions = std::move(kept);
  });
}

// The new name lives on this line alone, but it matters later: joinableLines compares it, so a
// renamed line no longer matches a search for the old name.
Result<OrderBill> OpenBillsStore::UpdateProductNameOnBillItem(const Context& ctx, const std::string& billUuid,
                                                              const std::string& itemUuid, const std::string& name) {
  return editLine(file(), ctx, "UpdateProductNameOnBillItem", billUuid, itemUuid,
                  [&](OrderProducts& line) { line.Product.Name = name; });
}

Result<OrderBill> OpenBillsStore::AddNoteToBillItem(const Context& ctx, const std::string& billUuid,
                                                    const std::string& itemUuid, const std::string& note) {
  return editLine(file(), ctx, "AddNoteToBillItem", billUuid, itemUuid,
                  [&](OrderProducts& line) { line.Notes = note; });
}

Result<OrderBill> OpenBillsStore::DeleteNoteBillItem(const Context& ctx, const std::string& billUuid,
                                                     const std::string& itemUuid) {
  return editLine(file(), ctx, "DeleteNoteBillItem", billUuid, itemUuid,
                  [](OrderProducts& line) { line.Notes.clear(); });
}

Result<OrderBill> OpenBillsStore::AddDiscountToBillItem(const Context& ctx, const std::string& billUuid,
                                                        const std::string& itemUuid, std::int64_t discount,
                                                        bool canBeTransferred, const std::string& discountType) {
  // The three fields are set together because joinableLines reads two of them: a new discount must
  // equal the one searched for, and a transferable one takes the line out of matching altogether.
  return editLine(file(), ctx, "AddDiscountToBillItem", billUuid, itemUuid, [&](OrderProducts& line) {
    line.Discount = discount;
    line.DiscountCanBeTransferred = canBeTransferred;
    line.DiscountType = discountType;
  });
}

Result<OrderBill> OpenBillsStore::DeleteDiscountBillItem(const Context& ctx, const std::string& billUuid,
                                                         const std::string& itemUuid) {
  // Resets the transfer flag along with the amount. If it stayed set, the line would still be
  // refused by joinableLines although it has no discount left.
  return editLine(file(), ctx, "DeleteDiscountBillItem", billUuid, itemUuid, [](OrderProducts& line) {
    line.Discount = 0;
    line.DiscountType.clear();
    line.DiscountCanBeTransferred = false;
  });
}

// Appended as given: no search for an equal line or UUID.
Result<OrderBill> OpenBillsStore::AddItemToBill(const Context& ctx, const std::string& uuid,
                                                const OrderProducts& product, const ::DB::BillFinish& finish) {
  // The time is left unnamed on purpose: the new line keeps the stamp it came with, and the bill
  // alone is stamped. The finish runs after the append, so it counts the new line.
  return editBill(file(), ctx, "AddItemToBill", uuid, [&](OrderBill& bill, const Time&) {
    bill.Products.push_back(product);
    if (finish) finish(bill);
  });
}

// Takes out one line per call. If two lines share the UUID the second stays, and an unknown UUID
// leaves the lines as they are.
Result<OrderBill> OpenBillsStore::DeleteItemFromBill(const Context& ctx, const std::string& billUuid,
                                                     const std::string& itemUuid) {
  return editBill(file(), ctx, "DeleteItemFromBill", billUuid,
                  [&](OrderBill& bill, const Time&) { removeFirstLine(bill.Products, itemUuid); });
}

Result<OrderBill> OpenBillsStore::DeleteUnprintedItems(const Context& ctx, const std::string& billUuid) {
  return editBill(file(), ctx, "DeleteUnprintedItems", billUuid, [](OrderBill& bill, const Time&) {
    // Printed lines keep their order. If there are none, the bill stores an empty array of
    // products, and the bill itself is not deleted.
    auto printed = List<OrderProducts>::Empty();
    for (auto& line : bill.Products) {
      if (line.Printed) printed.push_back(std::move(line));
    }
    bill.Products = std::move(printed);
  });
}

Result<std::optional<OrderProducts>> OpenBillsStore::CheckItemsOnBillByIdAndPrice(
    const Context& ctx, const std::string& uuid, const ObjectId& itemId, std::int64_t price, std::int64_t modificator,
    const std::string& originalProductName) {
  return readBillMatching(file(), ctx, "CheckItemsOnBillByIdAndPrice", uuid, [&](const OrderBill& bill) {
    // The two flags ask for lines without priced options and for a stop at the first match, so the
    // list holds at most one line.
    auto lines = joinableLines(bill, itemId, price, modificator, originalProductName, true, true);
    // No match is an empty optional inside a successful result. An error is kept for a bill that
    // could not be read.
    return lines.empty() ? std::nullopt : std::optional(std::move(lines.front()));
  });
}

Result<platform::List<OrderProducts>> OpenBillsStore::CheckItemsOnBillByIdPriceAndOptions(
    const Context& ctx, const std::string& uuid, const ObjectId& itemId, std::int64_t price, std::int64_t modificator,
    const std::string& originalProductName) {
  return readBillMatching(file(), ctx, "CheckItemsOnBillByIdPriceAndOptions", uuid, [&](const OrderBill& bill) {
    // Returns each joinable line, with or without priced options, and leaves comparing the options
    // to the caller.
    return joinableLines(bill, itemId, price, modificator, originalProductName, false, false);
  });
}

// Compares the option's current (discounted) price, on every line with the UUID.
Result<bool> OpenBillsStore::CheckOptionsOnBillByIdAndPrice(const Context& ctx, const std::string& billUuid,
                                                            const std::string& itemUuid, const ObjectId& optionId,
                                                            std::int64_t price) {
  return readBillMatching(file(), ctx, "CheckOptionsOnBillByIdAndPrice", billUuid, [&](const OrderBill& bill) {
    for (const auto& line : bill.Products) {
      // Goes on past lines that do not fit instead of using firstLine, so an option on a later
      // line with the same UUID is found too.
      if (line.ProductUUId != itemUuid) continue;
      for (const auto& option : line.SelectedOptions) {
        if (option.ProductId == optionId && option.Price == price) return true;
      }
    }
    return false;
  });
}

}  // namespace BoltDB
