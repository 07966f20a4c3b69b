// Forecourt: the fuel lines on bills. This installation has no forecourt client yet, so the forecourt is
// never ready: a bill that sells a fuel transaction can't be issued, and a bill without one has nothing to
// lock, settle or release. The forecourt's own operations land here.
//
// It holds no lock and calls only the core. Built once by the root after the core.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/Logic/core/area_base.h"

namespace Logic {

class Forecourt : public AreaBase {
 public:
  explicit Forecourt(Core& core);

  // ---- fuel transactions of a bill (fuel_transactions.cpp) ----

  // Fails with ErrFuelPumpNotReady when a line carries a forecourt transaction.
  platform::Result<void> lockFuelPumpTransactionForBill(const platform::Context& ctx,
                                                        const DataStructures::OrderBill& bill);
  platform::Result<void> clearFuelPumpTransactionIfPresent(const platform::Context& ctx,
                                                           const DataStructures::OrderBill& bill);
  platform::Result<void> unlockFuelPumpTransactionIfPresent(const platform::Context& ctx,
                                                            const DataStructures::OrderBill& bill);
};

}  // namespace Logic
