// Durable single-record commits through the store interface against bare engine puts of the same
// record, with the same sync settings, in the same run. The store's side is a whole operation
// (UpdateDatabaseConfig: span, write transaction, read, decode, encode, put, commit); the bare side a
// begin, one put and a commit. Both wait for the disk on every commit.
#include <benchmark/benchmark.h>
#include <lmdb.h>

#include <cstdlib>
#include <cstring>

#include "libs/platform/kv/temp_dir.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"

namespace {

const char* kRecord = R"({"id":"65e1f0c2a1b2c3d4e5f60718","backup_database":"database_B","currently_used_database":"database_A"})";

void BM_CommitRaw(benchmark::State& state) {
  platform::kv::TempDir dir;
  MDB_env* env;
  mdb_env_create(&env);
  mdb_env_set_mapsize(env, std::size_t{64} << 20);
  mdb_env_open(env, dir.File("raw.db").c_str(), MDB_NOSUBDIR | MDB_NOTLS, 0600);
  MDB_dbi dbi;
  MDB_txn* txn;
  mdb_txn_begin(env, nullptr, 0, &txn);
  mdb_dbi_open(txn, nullptr, 0, &dbi);
  mdb_txn_commit(txn);
  std::string key = "config/current_database";
  for (auto _ : state) {
    mdb_txn_begin(env, nullptr, 0, &txn);
    MDB_val k{key.size(), key.data()};
    MDB_val v{std::strlen(kRecord), const_cast<char*>(kRecord)};
    mdb_put(txn, dbi, &k, &v, 0);
    if (mdb_txn_commit(txn) != 0) state.SkipWithError("commit");
  }
  mdb_env_close(env);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommitRaw)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly();

void BM_CommitBoltDB(benchmark::State& state) {
  platform::kv::TempDir dir;
  ::setenv("DB_PATH", dir.File("bolt.db").c_str(), 1);
  auto db = std::move(*BoltDB::BoltDB::New());
  if (!db->Init()) state.SkipWithError("init");
  platform::Context ctx;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    auto r = flip ? db->UpdateDatabaseConfig(ctx, "database_A", "database_B")
                  : db->UpdateDatabaseConfig(ctx, "database_B", "database_A");
    if (!r) state.SkipWithError("commit");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommitBoltDB)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
