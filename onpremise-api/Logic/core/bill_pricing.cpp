/*
 * Both operations run the same price rule on a bill taken by value; they differ only in whether
 * the result is then written to the open bills.
 */
#include "onpremise-api/Logic/core/bill_pricing.h"

#include <utility>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/foundation/BillLogic/bill_logic.h"

namespace Logic {

platform::Result<DataStructures::OrderBill> BillPricing::CalculateBillPrice(const platform::Context& ctx,
                                                                            DataStructures::OrderBill bill) {
  auto span = platform::tracing::StartSpan(ctx, "CalculateBillPrice", kSpanType);
  auto priced = BillLogic::CalculateBillPrice(std::move(bill));
  // The write comes before the answer: the caller gets the priced bill only once the store has
  // accepted it, and on failure gets the error without the prices.
  if (auto stored = openBills.UpdateBill(span.Ctx(), priced); !stored) return platform::Fail(stored.error());
  return priced;
}

platform::Result<DataStructures::OrderBill> BillPricing::CalculateBillPriceWithoutSaving(
    const platform::Context& ctx, DataStructures::OrderBill bill) {
  auto span = platform::tracing::StartSpan(ctx, "CalculateBillPriceWithoutSaving", kSpanType);
  return BillLogic::CalculateBillPrice(std::move(bill));
}

}  // namespace Logic
