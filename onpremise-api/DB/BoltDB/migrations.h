// The store's migrations, in version order, for the migrator that Init runs (see
// onpremise-api/DB/BoltDBMigrator/migrator.h). Each opens its own write transaction on the file, so a
// failure rolls back only that migration, and each gives the same content when it runs again on its
// own result. The functions are exposed so that tests can run one on a hand-built store.
//
// Thread safety: run at start-up, before the store is shared.
#pragma once

#include <string>
#include <vector>

#include "libs/platform/errors/error.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/kv/env.h"
#include "onpremise-api/DB/BoltDBMigrator/migrator.h"

namespace BoltDB {

// The card-terminal setting that migrations 1.0 and 5.0 write, all fields empty.
struct PosIntegrationConfiguration {
  bool PosIntegration = false;
  std::string TID;
  std::string IpAddress;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PosIntegrationConfiguration;
    return Fields(Field<&T::PosIntegration>("pos_integration"), Field<&T::TID>("tid"),
                  Field<&T::IpAddress>("ip_address"));
  }
  friend bool operator==(const PosIntegrationConfiguration&, const PosIntegrationConfiguration&) = default;
};

// The part of a stored issued bill that migration 3.0 reads.
struct IssuedBillReversalIds {
  std::string UUId;
  std::string ParentId;
  bool ReversalBill = false;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = IssuedBillReversalIds;
    return Fields(Field<&T::UUId>("uuid"), Field<&T::ParentId>("parent_id"), Field<&T::ReversalBill>("reversal_bill"));
  }
  friend bool operator==(const IssuedBillReversalIds&, const IssuedBillReversalIds&) = default;
};

std::vector<BoltDBMigrator::Definition> Migrations();

using MigrationFunc = platform::Result<void>(platform::kv::Env& db, const std::string& text);
MigrationFunc CreatePosIntegrationBucket;           // 1.0 and 5.0
MigrationFunc CreateSlipBucket;                     // 2.0
MigrationFunc CreateReversalBillIndexes;            // 3.0
MigrationFunc CreateEmployeeTimeEventsIndexes;      // 4.0
MigrationFunc CreateOpenTabsIndexes;                // 6.0
MigrationFunc RecreateIssuedBillsIndexes;           // 7.0
MigrationFunc UpdateIssuedBillStruct;               // 8.0

}  // namespace BoltDB
