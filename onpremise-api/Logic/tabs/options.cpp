// The rules of option groups: pricing the options chosen for a line and refusing what a group forbids.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/free_json.h"
#include "onpremise-api/Logic/tabs/tabs.h"

namespace Logic {
namespace {

using DataStructures::ProductOrderOptionBill;
using platform::Fail;
using platform::Result;

// An option group of the product while its options are checked.
struct ValitedaGroup {
  platform::ObjectId GroupId;
  // Points into the catalogue entry that CheckSelectedOptions holds, so a group must not be used
  // after that entry is gone.
  const DataStructures::FreeJSONObject* GroupType = nullptr;
  std::vector<ProductOrderOptionBill> Items;  // as first priced, before the free and removal adjustments
};

// Strictly greater, so equal prices count as equivalent and a stable sort keeps them in the order
// they came.
bool byPriceDescending(const ProductOrderOptionBill& a, const ProductOrderOptionBill& b) { return a.Price > b.Price; }

// Entries of one option, group and receipt flag collapse into the first, quantities and totals summed.
platform::List<ProductOrderOptionBill> mergeEqualOptions(const platform::List<ProductOrderOptionBill>& options) {
  platform::List<ProductOrderOptionBill> merged = platform::List<ProductOrderOptionBill>::Empty();
  for (const auto& option : options) {
    // The unit price is not part of the match: the first entry's price, name and discount stand
    // for the merged one. Two entries of quantity 1 and total 50 become one of quantity 2 and
    // total 100.
    auto same = std::find_if(merged.begin(), merged.end(), [&](const ProductOrderOptionBill& kept) {
      return kept.ProductId == option.ProductId && kept.GroupId == option.GroupId &&
             kept.IgnoreOnReceipt == option.IgnoreOnReceipt;
    });
    if (same == merged.end()) {
      merged.push_back(option);
    } else {
      same->Quantity += option.Quantity;
      same->TotalPrice += option.TotalPrice;
    }
  }
  return merged;
}

// A removed option makes a charged option of the group free: an equal price under either swap rule, a
// lower one too under "swap_with_lower".
void swapRemovedOptions(const ValitedaGroup& group, bool withLower, platform::List<ProductOrderOptionBill>& result) {
  // Works on the group's own items because they still hold the price of a removed option, which is
  // already 0 in the result. Sorted so that the dearest removal picks its counterpart first.
  auto removed = group.Items;
  std::stable_sort(removed.begin(), removed.end(), byPriceDescending);
  for (const auto& r : removed) {
    // A negative quantity marks a removal; each such entry frees at most one unit.
    if (r.Quantity >= 0) continue;
    // Entries already off the receipt are passed over, which covers units freed by an earlier
    // removal and the removed entries themselves. With a removal priced 100 and charged options at
    // 120 and 80, the equal rule finds nothing, while the lower rule takes the 80.
    auto s = std::find_if(result.begin(), result.end(), [&](const ProductOrderOptionBill& candidate) {
      return candidate.GroupId == group.GroupId && !candidate.IgnoreOnReceipt &&
             (candidate.Price == r.Price || (withLower && candidate.Price < r.Price));
    });
    if (s == result.end()) continue;
    // Several units: one is split off as a free entry and the rest stay charged. The discount is
    // in parts of 10000, so 200 with a discount of 1000 gives 200 * 9000 / 10000 = 180 a unit.
    if (s->Quantity > 1) {
      s->Quantity -= 1;
      s->Price = s->OriginalPrice * (10000 - s->Discount) / 10000;
      s->TotalPrice = s->Quantity * s->Price;
      ProductOrderOptionBill free;
      free.ProductId = s->ProductId;
      free.GroupId = s->GroupId;
      free.Name = s->Name;
      free.OriginalPrice = s->OriginalPrice;
      free.Quantity = 1;
      free.IgnoreOnReceipt = true;
      // Inserted last, since s may no longer point at the charged entry afterwards.
      result.insert(s, free);
    } else if (s->Quantity == 1) {
      s->Price = s->OriginalPrice * s->Discount / 10000;
      s->TotalPrice = s->Price;
      s->IgnoreOnReceipt = true;
    }
  }
  // Two removals that hit an option of quantity 3 leave one charged unit and two free entries of
  // 1; merging turns the latter into a single free entry of 2.
  result = mergeEqualOptions(result);
}

// The refusal of the group's rules, or an empty error.
platform::Error checkGroup(const ValitedaGroup& group, std::int64_t additionalCount,
                           const platform::List<DataStructures::AdditionalOrderOption>& additional) {
  const auto& rules = *group.GroupType;
  // Counts entries, not units: one option with quantity 3 is 1, and a removed option counts as
  // well.
  const auto n = static_cast<std::int64_t>(group.Items.size());
  auto anyQuantity = [&](auto test) {
    return std::any_of(group.Items.begin(), group.Items.end(), [&](const auto& item) { return test(item.Quantity); });
  };
  if (hasKey(rules, "required")) {
    if (n + additionalCount == 0) return platform::Error::New("Obvezni podatki niso izpolnjeni!");
    // The quantity test applies when "required" is the sole rule. Combined with
    // "two_way_selection", for instance, a quantity of -1 gets through here.
    if (rules.size() == 1 && anyQuantity([](std::int64_t q) { return q <= 0; })) {
      return platform::Error::New("Dodatek ima količino manjšo od 1, kar ni dovoljeno!");
    }
  }
  // At most one entry, chosen or additional, and its quantity must be exactly 1. No entry at all
  // passes, as demanding one is up to "required".
  if (hasKey(rules, "single_selection")) {
    if (n + additionalCount > 1) return platform::Error::New("Na skupini izbran, več kot en dodatek!");
    bool invalid = n == 1 && group.Items.front().Quantity != 1;
    if (additionalCount == 1) {
      for (const auto& a : additional) {
        if (a.GroupId == group.GroupId && a.Quantity != 1) invalid = true;
      }
    }
    if (invalid) return platform::Error::New("Dodatek na skupini ima neveljavno količino");
  }
  if (rules.empty() && anyQuantity([](std::int64_t q) { return q <= 0; })) {
    return platform::Error::New("Dodatev v default skupini ima neveljavno količino.");
  }
  // -1 is the mark of a removed option and passes; -2 is refused.
  if (hasKey(rules, "two_way_selection") && anyQuantity([](std::int64_t q) { return q < -1; })) {
    return platform::Error::New("Dodatek ima količino manjšo od -1, kar ni dovoljeno!");
  }
  return {};
}

}  // namespace

// Prices every option first, because the group checks and swaps need the complete items of each
// group. The first failing lookup or refused group ends the call, and no partial list is returned.
Result<platform::List<ProductOrderOptionBill>> Tabs::CheckSelectedOptions(
    const platform::Context& outer, const std::string& database, const platform::List<DataStructures::Option>& options,
    const platform::ObjectId& productId, const platform::List<DataStructures::AdditionalOrderOption>& additional) {
  auto span = platform::tracing::StartSpan(outer, "CheckSelectedOptions", kSpanType);
  const platform::Context ctx = span.Ctx();
  auto entry = catalogue.GetProductByIdFromDisplayGroup(ctx, database, productId);
  if (!entry) return Fail(entry.error());

  // In the display group's order, which is also the order of checking.
  std::vector<ValitedaGroup> groups;
  for (const auto& g : entry->OrderOptionGroups) groups.push_back({g.Id, &g.AdditionalOptions, {}});
  // Gives null for a group the product does not have; such an option is priced without any group
  // adjustment.
  auto groupOf = [&](const platform::ObjectId& id) -> ValitedaGroup* {
    for (auto& g : groups) {
      if (g.GroupId == id) return &g;
    }
    return nullptr;
  };

  platform::List<ProductOrderOptionBill> result = platform::List<ProductOrderOptionBill>::Empty();
  for (const auto& option : options) {
    auto product = catalogue.GetProductById(ctx, database, option.Id);
    if (!product) return Fail(product.error());
    auto price = catalogue.GetPriceForProductFromPriceList(ctx, database, option.Id);
    if (!price) return Fail(price.error());
    auto discount = catalogue.GetDiscountForOrderOptionFromModificator(ctx, database, option.Id, option.GroupId);
    if (!discount) return Fail(discount.error());

    ProductOrderOptionBill record;
    record.ProductId = option.Id;
    record.GroupId = option.GroupId;
    record.Name = product->Name;
    record.OriginalPrice = *price;
    record.Discount = *discount;
    // A price of 250 with a discount of 1000 gives 9000 * 250 / 10000 = 225. A discount of zero or
    // below leaves the list price.
    record.Price = *discount > 0 ? (10000 - *discount) * *price / 10000 : *price;
    record.Quantity = option.Quantity;
    record.TotalPrice = record.Quantity * record.Price;
    record.Timestamp = clock.now();
    ValitedaGroup* group = groupOf(option.GroupId);
    record.DontMultiplyOptionPriceWithQuantity = group && hasValue(*group->GroupType, "dont_multiply_with_product_qty");
    // Must come before the two adjustments below, which zero the price that the swap rules
    // compare.
    if (group) group->Items.push_back(record);
    if (group && hasValue(*group->GroupType, "free_order_options")) {
      record.TotalPrice = record.Price = record.OriginalPrice = record.Discount = 0;
      record.IgnoreOnReceiptButCountForStock = true;
    }
    // The removed option stays in the list at price 0 but off the receipt, which also keeps the
    // swap search from choosing it.
    if (record.Quantity == -1) {
      record.IgnoreOnReceipt = true;
      record.TotalPrice = record.Price = record.Discount = 0;
    }
    result.push_back(std::move(record));
  }

  std::map<platform::ObjectId, std::int64_t> additionalPerGroup;
  for (const auto& a : additional) ++additionalPerGroup[a.GroupId];
  // The swap search takes the first match, so this order makes it begin with the dearest option.
  // It also shapes the order of the returned list.
  std::stable_sort(result.Items().begin(), result.Items().end(), byPriceDescending);

  for (const auto& group : groups) {
    const std::int64_t a = additionalPerGroup.contains(group.GroupId) ? additionalPerGroup[group.GroupId] : 0;
    // Checked on the items as first priced, before this group's swaps touch the result.
    if (auto refused = checkGroup(group, a, additional); !refused.Empty()) return Fail(refused);
    const bool withEqual = hasKey(*group.GroupType, "swap_with_equal");
    const bool withLower = hasKey(*group.GroupType, "swap_with_lower");
    if (withEqual || withLower) swapRemovedOptions(group, withLower, result);
  }
  return result;
}

}  // namespace Logic
