// The store file itself: finding and opening it, its first run and its migrations, closing it.
#include "onpremise-api/DB/BoltDB/store.h"

#include "libs/platform/ids/object_id.h"
#include "libs/platform/ids/uuid.h"
#include "libs/platform/sentry/capture.h"
#include "onpremise-api/DB/BoltDB/migrations.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/records.h"
#include "onpremise-api/DB/BoltDBMigrator/migrator.h"
#include "onpremise-api/DB/store_path.h"
#include "onpremise-api/DataStructures/installation.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace BoltDB {

using platform::Fail;
using platform::Result;
using platform::kv::Txn;

namespace {

template <class T>
Result<T> reported(Result<T> result) {
  if (!result) platform::sentry::CaptureException(result.error());
  return result;
}

// The first run of a store file: a fresh identity for the installation, the names of the two catalogue
// sets, the base buckets and the mark that the run is done, all in the transaction that found the file
// unmarked, so the run happens once and whole or not at all.
Result<void> initialise(Txn& tx, platform::kv::Bucket& config) {
  auto uuid = platform::NewUUID();
  if (!uuid) return Fail(uuid.error());
  DataStructures::OnPremiseData identity;
  identity.Id = platform::ObjectId::New();
  identity.OnPremiseUUID = *uuid;
  identity.Errors = platform::List<std::string>::Empty();
  DataStructures::CurrentDatabaseConfig sets;
  sets.Id = platform::ObjectId::New();
  sets.BackupDatabase = kDatabaseA;
  sets.CurrentlyUsedDatabase = kDatabaseB;
  if (auto r = putRecord(config, kOnPremiseDataKey, identity); !r) return r;
  if (auto r = putRecord(config, kCurrentDatabaseKey, sets); !r) return r;
  for (auto name : kBaseRootBuckets) {
    if (auto b = tx.CreateBucketIfNotExists(name); !b) return Fail(b.error());
  }
  for (auto [root, sub] : kBaseSubBuckets) {
    if (auto b = tx.GetBucket(root)->CreateBucketIfNotExists(sub); !b) return Fail(b.error());
  }
  return config.Put(kInitializedKey, "true");
}

}  // namespace

Result<std::unique_ptr<platform::kv::Env>> Store::Open() {
  auto path = reported(::DB::StorePath());
  if (!path) return Fail(path.error());
  // What the store mends by itself (a file left short by a stop right after a commit) or cannot do
  // without failing a write (extending the file on a full disk) reaches the console and the tracker.
  auto env = reported(platform::kv::Env::Open(
      *path, {.Notice = [](const platform::Error& notice) { platform::sentry::CaptureException(notice); }}));
  if (!env) return Fail(env.error());
  if ((*env)->FoundEmptyFile()) {
    // Left by a first start killed before its first commit, or emptied: either way a new identity follows.
    platform::sentry::CaptureException(
        platform::Error::New("store file " + *path + " was empty (0 bytes): starting it as a new installation"));
  }
  return std::move(*env);
}

Result<void> Store::Init() {
  auto first = file_->Update([](Txn& tx) -> Result<void> {
    auto config = tx.CreateBucketIfNotExists(kConfig);
    if (!config) return Fail(config.error());
    if (config->Get(kInitializedKey)) return {};
    return initialise(tx, *config);
  });
  if (!first) return reported(first);
  BoltDBMigrator::Migrator migrator(*file_, Migrations());
  return reported(migrator.Migrate());
}

Result<void> Store::Close() { return file_->Close(); }

}  // namespace BoltDB
