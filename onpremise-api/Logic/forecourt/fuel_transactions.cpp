// The forecourt's side of issuing. This installation has no forecourt client, so the forecourt is never
// ready: a bill that sells a fuel transaction can't be issued (its fuelling would be neither locked nor
// settled), and a bill without one has nothing to lock, settle or release.

#include "onpremise-api/Logic/forecourt/forecourt.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"

namespace Logic {

namespace {

bool sellsFuel(const DataStructures::OrderBill& bill) {
  for (const auto& line : bill.Products) {
    if (!line.FuelTransactionId().empty()) return true;
  }
  return false;
}

}  // namespace

Forecourt::Forecourt(Core& core) : AreaBase(core) {}

platform::Result<void> Forecourt::lockFuelPumpTransactionForBill(const platform::Context&,
                                                                  const DataStructures::OrderBill& bill) {
  if (sellsFuel(bill)) return platform::Fail(InternalErrors::ErrFuelPumpNotReady);
  return {};
}

platform::Result<void> Forecourt::clearFuelPumpTransactionIfPresent(const platform::Context&,
                                                                     const DataStructures::OrderBill&) {
  return {};
}

platform::Result<void> Forecourt::unlockFuelPumpTransactionIfPresent(const platform::Context&,
                                                                      const DataStructures::OrderBill&) {
  return {};
}

}  // namespace Logic
