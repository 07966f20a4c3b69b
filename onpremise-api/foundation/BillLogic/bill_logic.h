// The price rule of open bills and the merge of two versions of a bill's line list.
//
// CalculateBillPrice prices a bill from what it holds and nothing else: the list prices on its lines and
// priced options, their discounts, the bill's discount, the buyer's predefined discount, the product's
// maximum-discount cap and the returnable packaging. It writes only the option `Price`/`TotalPrice`,
// the line `Price`/`TotalPrice`, the packaging lines' `TotalPrice` and the bill's `TotalPrice`; every
// other field, the bill's own `Discount` included, comes back as it went in.
//
//   - Each line and each priced option takes the largest of its discount candidates; discounts never add
//     up. Candidates of an option: its own discount; the line's when the line's
//     `DiscountCanBeTransferred` is set; the buyer's `PredefinedDiscount` when the bill has a buyer,
//     whatever its value; the bill's `Discount` when above 0. A line's: its own discount, the buyer's and
//     the bill's under the same conditions. A winning discount applies only when above 0 (ApplyDiscount).
//   - The product's cap (`AdditionalProductOptions` with `MaxDiscountEnabled`) lowers the line's own
//     discount to `MaxDiscount` (0 or less removes it) and never touches the options.
//   - An option with `IgnoreOnReceipt` keeps its prices and counts nowhere.
//   - Option quantities are whole counts per piece; line quantities hundredths. An option's share of the
//     line total is its TotalPrice times the line quantity / 100, or its TotalPrice once when
//     `DontMultiplyOptionPriceWithQuantity` is set (so a line of quantity 0 still carries it).
//   - Line `Price` is the discounted unit price plus the TotalPrice of every counted option; line
//     `TotalPrice` is unit price × quantity / 100 + the options' shares + packaging price per unit ×
//     quantity / 100; bill `TotalPrice` is the sum of the line totals and of the packaging lines'
//     price × quantity / 100.
//
// Arithmetic: multiply first, then divide, and every division truncates toward zero, negative amounts
// included (-12.7 becomes -12). Products and sums are formed in 128 bits, so no intermediate wraps.
// When a written amount does not fit an int64 (only with amounts far beyond any real sale, around 9.2
// trillion currency units, possibly reached through a discount above 200 %), it is clamped to INT64_MAX
// or INT64_MIN: the amount keeps its sign and its direction instead of wrapping round to a plausible
// wrong value. Nothing is reported; the rule has no failure and callers store what it returns. Each
// written amount is the exact value of its formula over the inputs and the amounts written before it,
// then clamped; wherever 64-bit arithmetic would not overflow, the results are the same.
//
// GetJoinedProducts merges the local version of a bill's lines (`first`) with a received version
// (`second`), keeping for each line the later-edited version. A line X stands for a line uuid u when
// u is in X's `JoinedProductsUuid` (a merged line lists its own uuid and those of the lines merged into
// it) or when u is X's own non-empty `ProductUUId`. "Earlier" compares `LastEditTimestamp`, strictly.
//   1. For each X of `first`: when a result line R is a version of X (stands for X's uuid), X replaces R
//      in place if R is earlier than X; else X is dropped if earlier than `cutOff`; else, when some line
//      of `second` stands for X's uuid, the later of X and the first such line is appended (that line
//      on equal times); when none does, X is appended.
//   2. For each T of `second`: when a result line R stands for T's uuid, T replaces R in place if R is
//      earlier than T; else, when some line of `first` stands for T's uuid, the later of T and the first
//      such line is appended (that line on equal times); when none does, T is appended.
// So a local line missing from the received list survives only when edited at or after the cut-off,
// and a received line missing locally always survives. The result is null (written as JSON null) only
// when both inputs are null; otherwise it is a filled list, [] when empty.
//
// Thread safety: pure functions of their arguments; safe from any thread.
#pragma once

#include <cstdint>

#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace BillLogic {

// The bill with its prices written, as described above.
DataStructures::OrderBill CalculateBillPrice(DataStructures::OrderBill bill);

// The merged line list, as described above.
platform::List<DataStructures::OrderProducts> GetJoinedProducts(
    const platform::List<DataStructures::OrderProducts>& first,
    const platform::List<DataStructures::OrderProducts>& second, const platform::Time& cutOff);

// The price after a discount in hundredths of a percent: (10000 - discount) × price / 10000, truncated
// toward zero and computed in 128 bits, when discount > 0; the price unchanged otherwise. A discount of
// 10000 gives 0 and a larger one a price of the opposite sign (no clamp); a result beyond the int64
// range is clamped as above.
std::int64_t ApplyDiscount(std::int64_t price, std::int64_t discount);

}  // namespace BillLogic
