// UnfakedFuelSettlements: DB::FuelSettlements (the settlement records of sold fuel transactions) with every
// operation answering "fake store: <operation>: not faked" (unfaked.h). Tests derive from it and override
// what the code under test may call.
//
// Thread safety: as the overrides a test adds; the unfaked operations keep no state.
#pragma once

#include "onpremise-api/DB/fuel_settlements.h"
#include "testing/fake_store/unfaked.h"

namespace fake_store {

class UnfakedFuelSettlements : public DB::FuelSettlements {
 public:
  platform::Result<void> CreateFuelSettlements(const platform::Context&,
                                               const platform::List<DB::FuelSettlement>&) override {
    return unfaked("CreateFuelSettlements");
  }
  platform::Result<platform::List<DB::FuelSettlement>> GetFuelSettlements(const platform::Context&) override {
    return unfaked("GetFuelSettlements");
  }
  platform::Result<void> DeleteFuelSettlement(const platform::Context&, const DB::FuelSettlement&) override {
    return unfaked("DeleteFuelSettlement");
  }
};

}  // namespace fake_store
