// Fuel transactions waiting for their clear: one root bucket, created by the first record.
#include "onpremise-api/DB/BoltDB/fuel_settlements_store.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/records.h"

namespace BoltDB {

using ::DB::FuelSettlement;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::kv::Txn;

Result<void> FuelSettlementsStore::CreateFuelSettlements(const Context& ctx,
                                                         const platform::List<FuelSettlement>& records) {
  if (records.empty()) return {};
  return update(ctx, "CreateFuelSettlements", [&](Txn& tx) -> Result<void> {
    auto bucket = tx.CreateBucketIfNotExists(kFuelSettlements);
    if (!bucket) return Fail(bucket.error());
    for (const auto& record : records) {
      if (auto put = putRecord(*bucket, record.Key(), record); !put) return Fail(put.error());
    }
    return {};
  });
}

Result<platform::List<FuelSettlement>> FuelSettlementsStore::GetFuelSettlements(const Context& ctx) {
  return view(ctx, "GetFuelSettlements", [&](Txn& tx) { return decodeAll<FuelSettlement>(tx, {kFuelSettlements}); });
}

Result<void> FuelSettlementsStore::DeleteFuelSettlement(const Context& ctx, const FuelSettlement& record) {
  return update(ctx, "DeleteFuelSettlement", [&](Txn& tx) -> Result<void> {
    auto bucket = bucketAt(tx, {kFuelSettlements});
    if (!bucket) return {};
    return bucket->Delete(record.Key());
  });
}

}  // namespace BoltDB
