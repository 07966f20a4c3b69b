/*
 * Opens the store file and builds every area over the one Store made from it; if opening fails,
 * the error is returned and no BoltDB is built.
 */
#include "onpremise-api/DB/BoltDB/bolt_db.h"

namespace BoltDB {

platform::Result<std::shared_ptr<BoltDB>> BoltDB::New() {
  auto file = Store::Open();
  if (!file) return platform::Fail(file.error());
  return std::make_shared<BoltDB>(std::move(*file));
}

// Bases are built in the order the class declares them, not in the order listed here.
BoltDB::BoltDB(std::unique_ptr<platform::kv::Env> file)
    : OwnedStore(std::move(file)),
      SchemaStore(store),
      ConfigurationStore(store),
      CatalogueStore(store),
      OpenBillsStore(store),
      IssuedBillsStore(store),
      PaymentsStore(store),
      JournalsStore(store),
      ReportScansStore(store, *this, *this),
      StaffTimeStore(store, *this),
      DepositSpecificationsStore(store, *this),
      FuelSettlementsStore(store) {}

}  // namespace BoltDB
