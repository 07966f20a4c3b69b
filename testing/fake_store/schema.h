// UnfakedSchema: DB::Schema (the bucket tree, the catalogue sets, closing) with every operation answering "fake store:
// <operation>: not faked" (unfaked.h). Tests derive from it and override what the code under test may call.
//
// Thread safety: as the overrides a test adds; the unfaked operations keep no state.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "onpremise-api/DB/schema.h"
#include "testing/fake_store/unfaked.h"

namespace fake_store {

class UnfakedSchema : public DB::Schema {
 public:
  platform::Result<void> CloseBolt(const platform::Context&) override { return unfaked("CloseBolt"); }
  platform::Result<void> CreateSyncDatabase(const platform::Context&) override { return unfaked("CreateSyncDatabase"); }
  platform::Result<void> DropDatabase(const platform::Context&, const std::string&) override {
    return unfaked("DropDatabase");
  }
  platform::Result<DataStructures::CurrentDatabaseConfig> GetDatabaseConfig(const platform::Context&) override {
    return unfaked("GetDatabaseConfig");
  }
  platform::Result<void> SetUpSchema(const platform::Context&, const std::string&) override {
    return unfaked("SetUpSchema");
  }
  platform::Result<void> SetUpSchemaOpenTabs(const platform::Context&) override {
    return unfaked("SetUpSchemaOpenTabs");
  }
  platform::Result<void> UpdateDatabaseConfig(const platform::Context&, const std::string&,
                                              const std::string&) override {
    return unfaked("UpdateDatabaseConfig");
  }
};

// The catalogue set "database_B" in use with "database_A" its backup: for tests whose code reads only the
// set's name. Nothing else is faked.
class SetInUse : public UnfakedSchema {
 public:
  platform::Result<DataStructures::CurrentDatabaseConfig> GetDatabaseConfig(const platform::Context&) override {
    DataStructures::CurrentDatabaseConfig config;
    config.CurrentlyUsedDatabase = "database_B";
    config.BackupDatabase = "database_A";
    return config;
  }
};

}  // namespace fake_store
