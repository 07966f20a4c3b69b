// BoltDB::FuelSettlementsStore: the store area DB::FuelSettlements (DB/fuel_settlements.h) on the shared store
// (store.h): the fuel transactions sold on issued bills and not yet cleared. Its operations are in
// fuel_settlements.cpp.
//
// Each operation does what DB/fuel_settlements.h says, in the shape of operation.h; the class holds only the Store.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include "onpremise-api/DB/BoltDB/store.h"
#include "onpremise-api/DB/fuel_settlements.h"

namespace BoltDB {

class FuelSettlementsStore : public virtual ::DB::FuelSettlements, protected StoreArea {
 public:
  explicit FuelSettlementsStore(Store& store) : StoreArea(store) {}

  platform::Result<void> CreateFuelSettlements(const platform::Context& ctx,
                                               const platform::List<::DB::FuelSettlement>& records) override;
  platform::Result<platform::List<::DB::FuelSettlement>> GetFuelSettlements(const platform::Context& ctx) override;
  platform::Result<void> DeleteFuelSettlement(const platform::Context& ctx,
                                              const ::DB::FuelSettlement& record) override;
};

}  // namespace BoltDB
