// BillPricing: a bill priced by the price rule (BillLogic), stored or only answered.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace DB {
class OpenBills;
}

namespace Logic {

class BillPricing {
 public:
  explicit BillPricing(DB::OpenBills& openBills) : openBills(openBills) {}
  BillPricing(const BillPricing&) = delete;
  BillPricing& operator=(const BillPricing&) = delete;

  // Prices the bill and stores it; the store's error is returned as it comes (the store reports it).
  platform::Result<DataStructures::OrderBill> CalculateBillPrice(const platform::Context& ctx,
                                                                 DataStructures::OrderBill bill);
  // Prices the bill and returns it; nothing is stored.
  platform::Result<DataStructures::OrderBill> CalculateBillPriceWithoutSaving(const platform::Context& ctx,
                                                                              DataStructures::OrderBill bill);

 private:
  DB::OpenBills& openBills;
};

}  // namespace Logic
