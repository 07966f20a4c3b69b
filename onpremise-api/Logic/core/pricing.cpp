/*
 * Prices an order bill through BillLogic and returns the priced bill. One method also writes that
 * result to the store, the other prices the same way and leaves the store untouched.
 */
#include "onpremise-api/Logic/core/core.h"
#include "onpremise-api/pkg/BillLogic/bill_logic.h"

namespace Logic {

platform::Result<DataStructures::OrderBill> Core::CalculateBillPrice(const platform::Context& ctx,
                                                                          DataStructures::OrderBill bill) {
  auto span = platform::tracing::StartSpan(ctx, "CalculateBillPrice", kSpanType);
  auto priced = BillLogic::CalculateBillPrice(std::move(bill));
  // The priced bill goes back only once the store has accepted it; a failed write gives the
  // store's error and no prices.
  if (auto stored = db->UpdateBill(span.Ctx(), priced); !stored) return platform::Fail(stored.error());
  return priced;
}

platform::Result<DataStructures::OrderBill> Core::CalculateBillPriceWithoutSaving(
    const platform::Context& ctx, DataStructures::OrderBill bill) {
  auto span = platform::tracing::StartSpan(ctx, "CalculateBillPriceWithoutSaving", kSpanType);
  return BillLogic::CalculateBillPrice(std::move(bill));
}

}  // namespace Logic
