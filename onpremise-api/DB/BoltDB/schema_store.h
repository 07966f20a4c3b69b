// BoltDB::SchemaStore: the store area DB::Schema (DB/schema.h) on the shared store (store.h): the bucket tree,
// the two catalogue sets and their swap, and closing the file. Its operations are in schema.cpp.
//
// Each operation does what DB/schema.h says, in the shape of operation.h; the class holds only the Store.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include "onpremise-api/DB/BoltDB/store.h"
#include "onpremise-api/DB/schema.h"

namespace BoltDB {

class SchemaStore : public virtual ::DB::Schema, protected StoreArea {
 public:
  explicit SchemaStore(Store& store) : StoreArea(store) {}

  platform::Result<void> CloseBolt(const platform::Context& ctx) override;
  platform::Result<void> CreateSyncDatabase(const platform::Context& ctx) override;
  platform::Result<void> DropDatabase(const platform::Context& ctx, const std::string& name) override;
  platform::Result<DataStructures::CurrentDatabaseConfig> GetDatabaseConfig(const platform::Context& ctx) override;
  platform::Result<void> SetUpSchema(const platform::Context& ctx, const std::string& database) override;
  platform::Result<void> SetUpSchemaOpenTabs(const platform::Context& ctx) override;
  platform::Result<void> UpdateDatabaseConfig(const platform::Context& ctx, const std::string& current,
                                              const std::string& backup) override;

 private:
  // Root buckets open_tabs and open_tables, created when missing, under the span `operation`.
  platform::Result<void> setUpOpenTabs(const platform::Context& ctx, std::string_view operation);
};

}  // namespace BoltDB
