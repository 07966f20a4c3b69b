#include "onpremise-api/foundation/BillLogic/bill_logic.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace BillLogic {
namespace {

using DataStructures::OrderBill;
using DataStructures::OrderProducts;
using LineList = platform::List<OrderProducts>;

// Amounts are formed in 128 bits so that a product of two int64 values never wraps.
using Wide = __int128;

constexpr std::int64_t kFullDiscount = 10000;  // 100 % in hundredths of a percent
constexpr std::int64_t kOnePiece = 100;        // line quantity of one piece

constexpr Wide kWideMax = static_cast<Wide>((static_cast<unsigned __int128>(1) << 127) - 1);
constexpr Wide kWideMin = -kWideMax - 1;

// Sums and products of values already clamped to 128 bits: the extremes only arise from hostile input,
// and clamping keeps the sign that the final int64 clamp then carries.
Wide add(Wide a, Wide b) {
  Wide sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kWideMax : kWideMin;
  return sum;
}

Wide mul(Wide a, Wide b) {
  Wide product;
  if (__builtin_mul_overflow(a, b, &product)) return (a < 0) != (b < 0) ? kWideMin : kWideMax;
  return product;
}

std::int64_t fit(Wide v) {
  constexpr Wide lo = std::numeric_limits<std::int64_t>::min();
  constexpr Wide hi = std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(std::clamp(v, lo, hi));
}

Wide discounted(Wide price, std::int64_t discount) {
  if (discount <= 0) return price;
  return mul(Wide{kFullDiscount} - discount, price) / kFullDiscount;
}

// An amount per piece scaled by a line quantity in hundredths.
Wide perQuantity(Wide amount, std::int64_t quantity) { return mul(amount, quantity) / kOnePiece; }

// The largest of `own` and the candidates the whole bill gives every line and option: the buyer's
// predefined discount whatever its value, the bill's discount only when above 0.
std::int64_t withBillDiscounts(const OrderBill& bill, std::int64_t own) {
  std::int64_t d = own;
  if (bill.Buyer) d = std::max(d, bill.Buyer->PredefinedDiscount);
  if (bill.Discount > 0) d = std::max(d, bill.Discount);
  return d;
}

// The line's own discount after the product's cap; options are never capped.
std::int64_t lineDiscount(const OrderBill& bill, const OrderProducts& line) {
  std::int64_t d = withBillDiscounts(bill, line.Discount);
  const auto& extra = line.AdditionalProductOptions;
  if (extra && extra->MaxDiscountEnabled && d > extra->MaxDiscount) d = extra->MaxDiscount;
  return d;
}

// Prices the line's options and the line; returns the line's TotalPrice.
std::int64_t priceLine(const OrderBill& bill, OrderProducts& line) {
  Wide optionsPerPiece = 0;
  Wide optionsTotal = 0;
  for (auto& option : line.SelectedOptions) {
    if (option.IgnoreOnReceipt) continue;
    std::int64_t d = option.Discount;
    if (line.DiscountCanBeTransferred) d = std::max(d, line.Discount);
    option.Price = ApplyDiscount(option.OriginalPrice, withBillDiscounts(bill, d));
    option.TotalPrice = fit(mul(option.Price, option.Quantity));
    optionsPerPiece = add(optionsPerPiece, option.TotalPrice);
    // Truncated per option, before the shares are summed.
    const std::int64_t quantity = option.DontMultiplyOptionPriceWithQuantity ? kOnePiece : line.Quantity;
    optionsTotal = add(optionsTotal, perQuantity(option.TotalPrice, quantity));
  }
  const Wide unitPrice = discounted(line.OriginalPrice, lineDiscount(bill, line));
  line.Price = fit(add(unitPrice, optionsPerPiece));
  Wide total = add(perQuantity(unitPrice, line.Quantity), optionsTotal);
  if (line.ReturnablePackaging) total = add(total, perQuantity(line.ReturnablePackaging->PricePerUnit, line.Quantity));
  line.TotalPrice = fit(total);
  return line.TotalPrice;
}

// True when `line` is a version of the line with uuid `uuid`.
bool standsFor(const OrderProducts& line, std::string_view uuid) {
  if (!uuid.empty() && line.ProductUUId == uuid) return true;
  return std::ranges::find(line.JoinedProductsUuid, uuid) != line.JoinedProductsUuid.end();
}

// The first line of `lines` that is a version of the line with uuid `uuid`, or null.
template <class Lines>
auto firstStandingFor(Lines& lines, std::string_view uuid) -> decltype(&*lines.begin()) {
  auto it = std::ranges::find_if(lines, [&](const OrderProducts& l) { return standsFor(l, uuid); });
  return it == lines.end() ? nullptr : &*it;
}

bool earlier(const OrderProducts& a, const OrderProducts& b) {
  return a.LastEditTimestamp.Before(b.LastEditTimestamp);
}

// One pass of the merge: each line of `own` joins the result, unless a version of it is already there
// (which it replaces in place when that one is earlier), or is settled against its first counterpart
// in `other`: the later of the two joins, the counterpart on equal times. A line of `own` edited before
// `dropBefore` (when given) and not yet in the result is left out.
void mergePass(LineList& result, const LineList& own, const LineList& other, const platform::Time* dropBefore) {
  for (const auto& line : own) {
    if (OrderProducts* present = firstStandingFor(result, line.ProductUUId)) {
      if (earlier(*present, line)) *present = line;
      continue;
    }
    if (dropBefore && line.LastEditTimestamp.Before(*dropBefore)) continue;
    const OrderProducts* counterpart = firstStandingFor(other, line.ProductUUId);
    result.push_back(counterpart && !earlier(*counterpart, line) ? *counterpart : line);
  }
}

}  // namespace

std::int64_t ApplyDiscount(std::int64_t price, std::int64_t discount) { return fit(discounted(price, discount)); }

OrderBill CalculateBillPrice(OrderBill bill) {
  Wide sum = 0;
  for (auto& line : bill.Products) sum = add(sum, priceLine(bill, line));
  for (auto& packaging : bill.ReturnablePackagingItems) {
    packaging.TotalPrice = fit(perQuantity(packaging.Price, packaging.Quantity));
    sum = add(sum, packaging.TotalPrice);
  }
  bill.TotalPrice = fit(sum);
  return bill;
}

LineList GetJoinedProducts(const LineList& first, const LineList& second, const platform::Time& cutOff) {
  LineList result;
  if (!first.IsNull() || !second.IsNull()) result.MarkFilled();
  mergePass(result, first, second, &cutOff);
  mergePass(result, second, first, nullptr);
  return result;
}

}  // namespace BillLogic
