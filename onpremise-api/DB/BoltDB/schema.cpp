// The bucket tree and the two catalogue sets: set-up, drops and the swap of the set names; closing the file.
#include "onpremise-api/DB/BoltDB/catalogue_version.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/records.h"
#include "onpremise-api/DB/BoltDB/schema_store.h"

namespace BoltDB {

using DataStructures::CurrentDatabaseConfig;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::kv::Txn;

namespace {

// Buckets that already exist are kept with their contents, so a repeated call changes nothing. The
// first error ends the loop and, returned from the update body, undoes the buckets made before it.
Result<void> createRoots(Txn& tx, std::initializer_list<std::string_view> names) {
  for (auto name : names) {
    if (auto b = tx.CreateBucketIfNotExists(name); !b) return Fail(b.error());
  }
  return {};
}

}  // namespace

Result<CurrentDatabaseConfig> SchemaStore::GetDatabaseConfig(const Context& ctx) {
  return view(ctx, "GetDatabaseConfig",
              [](Txn& tx) { return recordAt<CurrentDatabaseConfig>(tx, {kConfig}, kCurrentDatabaseKey); });
}

// Read, change and write happen in one transaction, so no reader sees one name changed without the
// other. A new store has kDatabaseB in use and kDatabaseA as backup; the swap passes kDatabaseA as
// `current` and kDatabaseB as `backup`.
Result<void> SchemaStore::UpdateDatabaseConfig(const Context& ctx, const std::string& current,
                                               const std::string& backup) {
  return catalogueChanged(update(ctx, "UpdateDatabaseConfig", [&](Txn& tx) -> Result<void> {
    auto config = bucketAt(tx, {kConfig});
    if (!config) return Fail(InternalErrors::ErrNotFound);
    // Starting from the stored record keeps its Id, which the first run in Store::Init assigned; a
    // record built afresh here would lose it.
    auto sets = getRecord<CurrentDatabaseConfig>(*config, kCurrentDatabaseKey);
    if (!sets) return Fail(sets.error());
    sets->CurrentlyUsedDatabase = current;
    sets->BackupDatabase = backup;
    return putRecord(*config, kCurrentDatabaseKey, *sets);
  }));
}

Result<void> SchemaStore::DropDatabase(const Context& ctx, const std::string& name) {
  return catalogueChanged(update(ctx, "DropDatabase", [&](Txn& tx) -> Result<void> {
    // A set that is already gone counts as dropped, so the call can be repeated.
    if (!tx.GetBucket(name)) return {};
    return tx.DeleteBucket(name);
  }));
}

Result<void> SchemaStore::SetUpSchema(const Context& ctx, const std::string& database) {
  return catalogueChanged(update(ctx, "SetUpSchema", [&](Txn& tx) -> Result<void> {
    auto set = tx.CreateBucketIfNotExists(database);
    if (!set) return Fail(set.error());
    for (auto name : kSetSubBuckets) {
      if (auto b = set->CreateBucketIfNotExists(name); !b) return Fail(b.error());
    }
    for (auto name : kSchemaRootBuckets) {
      if (auto b = tx.CreateBucketIfNotExists(name); !b) return Fail(b.error());
    }
    // This loop must follow the one over kSchemaRootBuckets: GetBucket(root) is dereferenced
    // unchecked, so each root named in kSchemaSubBuckets has to exist by now, from that loop or
    // from the first run.
    for (auto [root, sub] : kSchemaSubBuckets) {
      if (auto b = tx.GetBucket(root)->CreateBucketIfNotExists(sub); !b) return Fail(b.error());
    }
    return {};
  }));
}

Result<void> SchemaStore::CloseBolt(const Context& ctx) {
  // Closing acts on the file itself and not on its buckets, so it goes through traced and opens no
  // transaction.
  return traced(ctx, "CloseBolt", Reports::None, [&](const Context&) { return store_.Close(); });
}

Result<void> SchemaStore::SetUpSchemaOpenTabs(const Context& ctx) { return setUpOpenTabs(ctx, "SetUpSchemaOpenTabs"); }

Result<void> SchemaStore::CreateSyncDatabase(const Context& ctx) { return setUpOpenTabs(ctx, "CreateSyncDatabase"); }

// Both public set-up calls end here and differ only in the operation name, so they can come in
// either order, and open bills already stored survive.
Result<void> SchemaStore::setUpOpenTabs(const Context& ctx, std::string_view operation) {
  return update(ctx, operation, [](Txn& tx) { return createRoots(tx, {kOpenTabs, kOpenTables}); });
}

}  // namespace BoltDB
