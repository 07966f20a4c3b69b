// Returnable packaging and payment-type rules at issue. A deposit (bottle, crate) is no part of the
// bill's own total: it is split off the payment lines in proportion to what each pays, and packaging the
// customer brings back comes off every payment line whole. Both are kept apart as packaging entries, one
// copy of a payment line each.
//
// Share S is the deposit's part of the bill in hundred-millionths; the share of an amount is
// S × amount / 100000000, truncated, then rounded to whole cents half to even, so entries are cent
// amounts and at issue the rounding leftovers are settled on a single entry.
#include <algorithm>
#include <limits>
#include <utility>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/issuing/issuing.h"

namespace Logic {
namespace {

using DataStructures::IssuedProduct;
using DataStructures::PaymentTypeOnBill;
using DataStructures::ReturnablePackagingItem;
using platform::List;

using Wide = __int128;

constexpr std::int64_t kWholeShare = 100000000;  // 100 % in hundred-millionths
constexpr std::int64_t kPackagingOnePiece = 100;          // quantity of one piece

std::int64_t clampedToInt64(Wide v) {
  constexpr Wide lo = std::numeric_limits<std::int64_t>::min();
  constexpr Wide hi = std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(std::clamp(v, lo, hi));
}

std::int64_t negated(std::int64_t v) { return clampedToInt64(-Wide{v}); }

// D × 100000000 / total; callers decide what a total without a share means.
std::int64_t shareOfTotal(std::int64_t deposit, std::int64_t total) {
  return clampedToInt64(Wide{deposit} * kWholeShare / total);
}

std::int64_t shareOf(std::int64_t share, std::int64_t amount) {
  return NumberRounding::RoundToNDecimalsInt(clampedToInt64(Wide{share} * amount / kWholeShare), 2);
}

// A payment line's copy that carries only a packaging amount.
PaymentTypeOnBill entryOf(const PaymentTypeOnBill& line, std::int64_t total) {
  PaymentTypeOnBill entry = line;
  entry.TotalPrice = total;
  entry.TipAmount = 0;
  return entry;
}

bool holdsOnlyEnabledPaymentTypes(const DataStructures::Employee& employee) {
  return DataStructures::HoldsPermission(employee.EmployeePermissionGroup,
                                         DataStructures::PermissionOnlyEnabledPaymentTypes);
}

bool isEnabledFor(const DataStructures::Employee& employee, const platform::ObjectId& paymentTypeId) {
  const auto& enabled = employee.EmployeePermissionGroup.EnabledPaymentTypes;
  return std::find(enabled.begin(), enabled.end(), paymentTypeId) != enabled.end();
}

}  // namespace

PackagingDeposit Issuing::getReturnablePackagingItemsAndTotalPrice(List<IssuedProduct>& products) {
  PackagingDeposit out;
  List<ReturnablePackagingItem> taken = List<ReturnablePackagingItem>::Empty();
  for (auto& line : products) {
    if (!line.ReturnablePackaging || line.ReturnablePackaging->ReturnablePackagingId.IsZero()) continue;
    // The issued line carries the packaging count it was charged for.
    line.ReturnablePackaging->Quantity = line.Quantity;
    const auto& item = *line.ReturnablePackaging;
    out.Total = clampedToInt64(Wide{out.Total} + Wide{item.PricePerUnit} * item.Quantity / kPackagingOnePiece);
    taken.push_back(item);
  }
  out.Items = GroupReturnablePackagingItems(taken);
  return out;
}

List<ReturnablePackagingItem> Issuing::GroupReturnablePackagingItems(const List<ReturnablePackagingItem>& items) {
  List<ReturnablePackagingItem> grouped = List<ReturnablePackagingItem>::Empty();
  for (const auto& item : items) {
    auto kept = std::find_if(grouped.begin(), grouped.end(), [&](const ReturnablePackagingItem& g) {
      return g.ReturnablePackagingId == item.ReturnablePackagingId;
    });
    if (kept == grouped.end()) {
      ReturnablePackagingItem first;
      first.UUId = item.UUId;
      first.ReturnablePackagingId = item.ReturnablePackagingId;
      first.PricePerUnit = item.PricePerUnit;
      first.Quantity = item.Quantity;
      grouped.push_back(std::move(first));
      continue;
    }
    kept->Quantity = clampedToInt64(Wide{kept->Quantity} + item.Quantity);
  }
  for (auto& item : grouped) item.TotalPrice = clampedToInt64(Wide{item.Quantity} * item.PricePerUnit / kPackagingOnePiece);
  return grouped;
}

ReturnedPackaging Issuing::returnedPackagingOfOpenBill(const DataStructures::OrderBill& bill) {
  ReturnedPackaging out;
  out.Items = List<ReturnablePackagingItem>::Empty();
  out.Lines = List<IssuedProduct>::Empty();
  for (const auto& line : bill.ReturnablePackagingItems) {
    // The tab engine prices returned packaging as a credit; the record keeps it as the packaging's own
    // price and value.
    ReturnablePackagingItem item;
    item.UUId = line.ProductUUId;
    item.ReturnablePackagingId = line.Product.Id;
    item.ReturnablePackagingName = line.Product.Name;
    item.Quantity = line.Quantity;
    item.PricePerUnit = negated(line.Price);
    item.TotalPrice = negated(line.TotalPrice);
    out.Items.push_back(std::move(item));

    IssuedProduct issued;
    issued.ProductId = line.Product.Id;
    issued.ProductUUId = line.ProductUUId;
    issued.Name = line.Product.Name;
    issued.Quantity = line.Quantity;
    issued.TotalPrice = line.TotalPrice;
    issued.PricePerItem = line.Price;
    out.Lines.push_back(std::move(issued));

    out.Total = clampedToInt64(Wide{out.Total} + line.TotalPrice);
  }
  return out;
}

PackagingSplit::PackagingSplit(std::int64_t deposit, std::int64_t returned, std::int64_t billTotal)
    : deposit_(deposit),
      returned_total_(returned),
      share_(billTotal > 0 ? shareOfTotal(deposit, billTotal) : kWholeShare),
      deposits_(List<PaymentTypeOnBill>::Empty()),
      returned_(List<PaymentTypeOnBill>::Empty()) {}

void PackagingSplit::Take(PaymentTypeOnBill& line, std::int64_t runningTotal, std::int64_t tipDeduction) {
  // While the bill is worth nothing or less there is no proportion to take: the whole deposit is owed.
  const std::int64_t deposit =
      runningTotal > 0 ? shareOf(share_, clampedToInt64(Wide{line.TotalPrice} - tipDeduction)) : deposit_;
  deposits_.push_back(entryOf(line, deposit));
  // Returned packaging is paid back on every line in full, not in shares.
  returned_.push_back(entryOf(line, negated(returned_total_)));
  line.TotalPrice = clampedToInt64(Wide{line.TotalPrice} - returned_total_ - deposit);
}

void PackagingSplit::Adjust() {
  if (deposits_.empty()) return;  // no payment line took a share: nothing to settle on
  Wide sum = 0;
  for (const auto& entry : deposits_) sum += entry.TotalPrice;
  if (sum == deposit_) return;
  const auto byTotal = [](const PaymentTypeOnBill& a, const PaymentTypeOnBill& b) {
    return a.TotalPrice < b.TotalPrice;
  };
  // min_element and max_element both answer the first of equal entries.
  auto settled = sum < deposit_ ? std::min_element(deposits_.begin(), deposits_.end(), byTotal)
                                : std::max_element(deposits_.begin(), deposits_.end(), byTotal);
  settled->TotalPrice = clampedToInt64(Wide{settled->TotalPrice} + (Wide{deposit_} - sum));
}

platform::Result<RecomputedPackaging> Issuing::calculateReturnablePackagingData(
    const platform::Context& ctx, const DataStructures::IssuedBill& bill,
    const List<PaymentTypeOnBill>& newPaymentTypes) {
  auto span = platform::tracing::StartSpan(ctx, "calculateReturnablePackagingData", kSpanType);
  List<IssuedProduct> lines = bill.Products;
  const std::int64_t deposit = getReturnablePackagingItemsAndTotalPrice(lines).Total;
  Wide returnedSum = 0;
  for (const auto& line : bill.ReturnablePackagingItems) returnedSum += line.TotalPrice;
  const std::int64_t returned = clampedToInt64(returnedSum);
  const std::int64_t total = clampedToInt64(Wide{deposit} + bill.TotalPrice + returned);
  const std::int64_t share = total == 0 ? kWholeShare : shareOfTotal(deposit, total);

  RecomputedPackaging out;
  out.PaymentTypes = newPaymentTypes;
  out.PaymentTypes.MarkFilled();
  out.Deposits = List<PaymentTypeOnBill>::Empty();
  out.Returned = List<PaymentTypeOnBill>::Empty();

  // The bill's hidden lines (automatic tips) stay: a negative one as it was, a non-negative one re-made
  // on the last new line, whose payment now carries the tip. Without any new line there is nothing to
  // carry a non-negative one on, so it is left out.
  std::int64_t tip = 0;
  for (const auto& line : bill.PaymentTypes) {
    if (line.TipAmount > 0) tip = line.TipAmount;
    if (!line.Hidden) continue;
    if (line.TotalPrice < 0) {
      out.PaymentTypes.push_back(line);
    } else if (!out.PaymentTypes.empty()) {
      PaymentTypeOnBill carried = out.PaymentTypes.back();
      carried.TotalPrice = line.TotalPrice;
      carried.Hidden = true;
      out.PaymentTypes.push_back(std::move(carried));
    }
  }

  for (auto& line : out.PaymentTypes) {
    if (line.Hidden) continue;
    const std::int64_t taken = shareOf(share, line.TotalPrice);
    out.Deposits.push_back(entryOf(line, taken));
    out.Returned.push_back(entryOf(line, negated(returned)));
    line.TotalPrice = clampedToInt64(Wide{line.TotalPrice} - returned - taken);
  }
  if (!out.PaymentTypes.empty()) out.PaymentTypes.back().TipAmount = tip;
  return out;
}

bool Issuing::employeeEnabledBillPaymentTypes(const DataStructures::Employee& employee,
                                                 const List<DataStructures::ProcessPaymentsFrontend>& payments) {
  if (!holdsOnlyEnabledPaymentTypes(employee)) return true;
  return std::all_of(payments.begin(), payments.end(), [&](const DataStructures::ProcessPaymentsFrontend& payment) {
    return isEnabledFor(employee, payment.PaymentType.Id);
  });
}

bool Issuing::employeeEnabledBillPaymentType(const DataStructures::Employee& employee,
                                                const platform::ObjectId& paymentTypeId) {
  return !holdsOnlyEnabledPaymentTypes(employee) || isEnabledFor(employee, paymentTypeId);
}

}  // namespace Logic
