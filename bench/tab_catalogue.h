// The catalogue the tab-engine benchmark tab_bench seeds: as the first catalogue download
// leaves it for them, a cash register that syncs, its configuration, one employee and one product with its
// price in an always-valid price list.
#pragma once

#include <string>

#include "libs/platform/ids/object_id.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"

namespace tab_bench {

inline const platform::ObjectId kEmployee = *platform::ObjectId::FromHex("0000000000000000000000e1");
inline const platform::ObjectId kProduct = *platform::ObjectId::FromHex("0000000000000000000000f1");
inline const platform::ObjectId kPriceList = *platform::ObjectId::FromHex("00000000000000000000f001");

// Writes the catalogue into the set `set` of an initialised store whose schema is set up.
inline platform::Result<void> SeedCatalogue(BoltDB::BoltDB& store, const std::string& set) {
  const platform::Context ctx;
  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Id = platform::ObjectId::New();
  cashRegister.EnableSync = true;
  DataStructures::Employee employee;
  employee.Id = kEmployee;
  employee.Name = "Bench";
  DataStructures::Product product;
  product.Id = kProduct;
  product.Name = "Kava";
  DataStructures::PriceList list;
  list.Id = kPriceList;
  list.Active = true;
  list.ValidConditions.Interval = "daily";
  list.ValidConditions.ValidInfinite = true;
  list.ValidConditions.IsWholeDay = true;
  DataStructures::PriceListItem price;
  price.Id = platform::ObjectId::New();
  price.ItemId = kProduct;
  price.Price = 1'500'000;
  price.PriceListId = kPriceList;
  for (auto r : {store.CreateCashRegister(ctx, set, cashRegister),
                 store.CreateCashRegisterConfig(ctx, DataStructures::CashRegisterConfig{}, set),
                 store.CreateEmployees(ctx, {employee}, set), store.CreateProducts(ctx, {product}, set),
                 store.CreatePriceLists(ctx, {list}, set), store.CreatePriceListItems(ctx, {price}, set)}) {
    if (!r) return r;
  }
  return {};
}

}  // namespace tab_bench
