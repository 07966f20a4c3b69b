// The bucket layer against the bare engine underneath it, in the same run and on the same disk.
//
// Commit: one durable write transaction holding one ~400-byte record, per iteration. The bare side
// opens its file with the same flags and sync settings as the layer, so the difference is the layer's
// own work (bucket lookup, key building, the transaction wrapper).
// Walk: every record of a 100,000-record bucket, against a bare cursor over a file of the same
// 100,000 records (the layer's file also holds neighbouring buckets). Record sizes vary (200 to 1,400
// bytes, like stored bills): with one fixed size the layer's 9 key bytes can tip a page from holding
// n records to n-1, which measures page packing rather than the layer.
#include <benchmark/benchmark.h>
#include <lmdb.h>

#include <cstdio>
#include <string>
#include <utility>

#include "libs/platform/kv/env.h"
#include "libs/platform/kv/temp_dir.h"

namespace {

using platform::Result;
using platform::kv::Env;
using platform::kv::TempDir;
using platform::kv::Txn;

constexpr int kWalkRecords = 100000;
const std::string kRecord(400, 'r');

// The walked records: a fixed pseudo-random size per index.
std::string WalkRecord(int i) { return std::string(200 + (i * 7919) % 1200, 'r'); }

std::string KeyOf(std::int64_t i) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08lx-0000-4000-8000-%012lx", static_cast<long>(i), static_cast<long>(i * 7));
  return buf;
}

struct RawStore {
  MDB_env* env = nullptr;
  MDB_dbi dbi = 0;
  explicit RawStore(const std::string& path) {
    mdb_env_create(&env);
    mdb_env_set_mapsize(env, std::size_t{1} << 30);
    mdb_env_open(env, path.c_str(), MDB_NOSUBDIR | MDB_NOTLS, 0600);
    MDB_txn* txn;
    mdb_txn_begin(env, nullptr, 0, &txn);
    mdb_dbi_open(txn, nullptr, 0, &dbi);
    mdb_txn_commit(txn);
  }
  RawStore(RawStore&& other) noexcept : env(std::exchange(other.env, nullptr)), dbi(other.dbi) {}
  ~RawStore() {
    if (env != nullptr) mdb_env_close(env);
  }
  void Put(MDB_txn* txn, const std::string& key, const std::string& value) {
    MDB_val k{key.size(), const_cast<char*>(key.data())};
    MDB_val v{value.size(), const_cast<char*>(value.data())};
    mdb_put(txn, dbi, &k, &v, 0);
  }
};

std::unique_ptr<Env> OpenLayer(const TempDir& dir) {
  return std::move(*Env::Open(dir.File("layer.db"), {.InitialMapSize = std::size_t{1} << 30}));
}

void BM_CommitRaw(benchmark::State& state) {
  TempDir dir;
  RawStore raw(dir.File("raw.db"));
  std::int64_t i = 0;
  for (auto _ : state) {
    MDB_txn* txn;
    mdb_txn_begin(raw.env, nullptr, 0, &txn);
    raw.Put(txn, KeyOf(i++ % 1000), kRecord);
    if (mdb_txn_commit(txn) != 0) state.SkipWithError("commit");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommitRaw)->UseRealTime();

void BM_CommitLayer(benchmark::State& state) {
  TempDir dir;
  auto env = OpenLayer(dir);
  (void)env->Update([](Txn& txn) -> Result<void> {
    (void)txn.CreateBucket("open_tabs");
    return {};
  });
  std::int64_t i = 0;
  for (auto _ : state) {
    auto r = env->Update(
        [&](Txn& txn) -> Result<void> { return txn.GetBucket("open_tabs")->Put(KeyOf(i++ % 1000), kRecord); });
    if (!r) state.SkipWithError("commit");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommitLayer)->UseRealTime();

// The walked files are written once per process and shared by every repetition.
RawStore& WalkRawStore() {
  static TempDir dir;
  static RawStore raw = [] {
    RawStore store(dir.File("raw.db"));
    MDB_txn* txn;
    mdb_txn_begin(store.env, nullptr, 0, &txn);
    for (int i = 0; i < kWalkRecords; ++i) store.Put(txn, KeyOf(i), WalkRecord(i));
    mdb_txn_commit(txn);
    return store;
  }();
  return raw;
}

Env& WalkLayerStore() {
  static TempDir dir;
  static std::unique_ptr<Env> env = [] {
    auto opened = OpenLayer(dir);
    (void)opened->Update([](Txn& txn) -> Result<void> {
      (void)txn.CreateBucket("before")->Put("k", kRecord);
      auto bucket = *txn.CreateBucket("issued_bills");
      for (int i = 0; i < kWalkRecords; ++i) (void)bucket.Put(KeyOf(i), WalkRecord(i));
      (void)txn.CreateBucket("after")->Put("k", kRecord);
      return {};
    });
    return opened;
  }();
  return *env;
}

void BM_WalkRaw(benchmark::State& state) {
  RawStore& raw = WalkRawStore();
  for (auto _ : state) {
    std::size_t bytes = 0;
    MDB_txn* txn;
    mdb_txn_begin(raw.env, nullptr, MDB_RDONLY, &txn);
    MDB_cursor* cursor;
    mdb_cursor_open(txn, raw.dbi, &cursor);
    MDB_val k, v;
    for (int rc = mdb_cursor_get(cursor, &k, &v, MDB_FIRST); rc == 0;
         rc = mdb_cursor_get(cursor, &k, &v, MDB_NEXT)) {
      bytes += k.mv_size + v.mv_size;
    }
    mdb_cursor_close(cursor);
    mdb_txn_abort(txn);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kWalkRecords);
}
BENCHMARK(BM_WalkRaw)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_WalkLayer(benchmark::State& state) {
  Env& env = WalkLayerStore();
  for (auto _ : state) {
    std::size_t bytes = 0;
    (void)env.View([&](Txn& txn) -> Result<void> {
      return txn.GetBucket("issued_bills")->ForEach([&](std::string_view k, std::string_view v) {
        bytes += k.size() + v.size();
      });
    });
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kWalkRecords);
}
BENCHMARK(BM_WalkLayer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
