// A day's issued bills through the store interface (GetIssuedBillsInRange: span, read transaction,
// seek on the timestamp index, one record read and full decode per entry) against a bare engine walk of
// the same index range with the same reads and the same decode, in the same run, on the same file.
//
// The file holds 90 days of 2,000 bills each (180,000 bills, two lines apiece, local time +01:00); both
// sides read day 45. The bare side finds the bucket ids the way the bucket layer lays them out (see
// libs/platform/kv/keys.h) and then uses plain cursor moves and gets; the difference is the store's own
// work (span, bucket walk, key prefixes, the result list).
#include <benchmark/benchmark.h>
#include <lmdb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "libs/platform/kv/keys.h"
#include "libs/platform/kv/temp_dir.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"

namespace {

using DataStructures::IssuedBill;
using platform::Time;

constexpr int kDays = 90;
constexpr int kBillsPerDay = 2000;
constexpr int kQueriedDay = 45;
const platform::Zone kZone = platform::Zone::Fixed(3600);

Time dayStart(int day) { return Time::Date(2024, 1, 1 + day, 0, 0, 0, 0, kZone); }

IssuedBill makeBill(int day, int i) {
  IssuedBill bill;
  char uuid[40];
  std::snprintf(uuid, sizeof uuid, "%08x-%04x-4000-8000-%012x", static_cast<unsigned>(day * 7919 + i * 104729),
                static_cast<unsigned>(i), static_cast<unsigned>(day * kBillsPerDay + i));
  bill.UUId = uuid;
  bill.BillIdentifier = day * kBillsPerDay + i;
  bill.BillBusinessUnitId = "pp1";
  bill.BillCashRegisterId = "bl1";
  bill.Employee.Id = platform::ObjectId::New();
  bill.Employee.Name = "Ana Novak";
  // Opening hours 08:00 to 22:00, a bill every 25.2 s.
  bill.Timestamp = Time::Date(2024, 1, 1 + day, 8, 0, 0, 0, kZone).Add(std::chrono::milliseconds(25200LL * i));
  bill.SendToCloud = true;
  for (int l = 0; l < 2; ++l) {
    DataStructures::IssuedProduct line;
    line.ProductId = platform::ObjectId::New();
    line.Name = l == 0 ? "Espresso" : "Mineral water 0.25 l";
    line.VATGroup = {platform::ObjectId::New(), "DDV 22 %", 2200, 360'000};
    line.Quantity = 100;
    line.TotalPrice = 2'000'000;
    line.PricePerItem = 2'000'000;
    line.TotalPriceWithoutVat = 1'640'000;
    line.PricePerItemWithoutVat = 1'640'000;
    bill.Products.push_back(line);
  }
  DataStructures::PaymentTypeOnBill cash;
  cash.PaymentTypeID = platform::ObjectId::New();
  cash.Name = "Gotovina";
  cash.TotalPrice = 4'000'000;
  bill.PaymentTypes = {cash};
  bill.TotalPrice = 4'000'000;
  bill.TotalPriceWithoutVat = 3'280'000;
  bill.Fiscalization = DataStructures::FiscalizationData{"si", {{"eor", "a1b2c3d4-e5f6"}, {"zoi", "0123456789abcdef"}}};
  return bill;
}

// The store file, built once for both benchmarks (closed between them).
struct Store {
  platform::kv::TempDir dir;
  std::string path = dir.File("bolt.db");
  bool ok = false;

  Store() {
    ::setenv("DB_PATH", path.c_str(), 1);
    auto db = BoltDB::BoltDB::New();
    if (!db || !(*db)->Init()) return;
    platform::Context ctx;
    if (!(*db)->SetUpSchema(ctx, "database_A")) return;
    for (int day = 0; day < kDays; ++day) {
      platform::List<IssuedBill> bills;
      for (int i = 0; i < kBillsPerDay; ++i) bills.push_back(makeBill(day, i));
      if (!(*db)->CreateIssuedBills(ctx, bills)) return;
    }
    ok = (*db)->Close().has_value();
  }
};

Store& store() {
  static Store s;
  return s;
}

void BM_GetIssuedBillsInRange(benchmark::State& state) {
  if (!store().ok) return state.SkipWithError("store");
  auto db = BoltDB::BoltDB::New();
  if (!db) return state.SkipWithError("open");
  platform::Context ctx;
  const Time start = dayStart(kQueriedDay), end = dayStart(kQueriedDay + 1).Add(std::chrono::nanoseconds(-1));
  std::size_t n = 0;
  for (auto _ : state) {
    auto bills = (*db)->GetIssuedBillsInRange(ctx, start, end);
    if (!bills) return state.SkipWithError("query");
    n = bills->size();
    benchmark::DoNotOptimize(bills);
  }
  if (n != kBillsPerDay) state.SkipWithError("wrong number of bills");
  (void)(*db)->Close();
  state.SetItemsProcessed(state.iterations() * kBillsPerDay);
}
BENCHMARK(BM_GetIssuedBillsInRange)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();

// The bare engine on the same file: bucket ids from the layer's child entries, then one cursor range.
struct Raw {
  MDB_env* env = nullptr;
  MDB_dbi dbi = 0;

  explicit Raw(const std::string& path) {
    mdb_env_create(&env);
    mdb_env_set_mapsize(env, std::size_t{4} << 30);
    if (mdb_env_open(env, path.c_str(), MDB_NOSUBDIR | MDB_NOTLS | MDB_RDONLY, 0600) != 0) return;
    MDB_txn* txn;
    mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
    mdb_dbi_open(txn, nullptr, 0, &dbi);
    mdb_txn_commit(txn);
  }
  ~Raw() { mdb_env_close(env); }

  static std::string prefix(std::uint64_t id, platform::kv::keys::Kind kind) {
    std::string p(platform::kv::keys::kPrefixSize, '\0');
    platform::kv::keys::PutPrefix(p.data(), id, kind);
    return p;
  }
  static std::uint64_t child(MDB_txn* txn, MDB_dbi dbi, std::uint64_t parent, std::string_view name) {
    std::string key = prefix(parent, platform::kv::keys::kChild).append(name);
    MDB_val k{key.size(), key.data()}, v;
    if (mdb_get(txn, dbi, &k, &v) != 0 || v.mv_size != 8) return 0;
    return platform::kv::keys::GetId(static_cast<const char*>(v.mv_data));
  }
};

void BM_RawWalkSameRange(benchmark::State& state) {
  if (!store().ok) return state.SkipWithError("store");
  Raw raw(store().path);
  const std::string startKey = dayStart(kQueriedDay).Format();
  const std::string endKey = dayStart(kQueriedDay + 1).Add(std::chrono::nanoseconds(-1)).Format();
  std::size_t n = 0;
  for (auto _ : state) {
    MDB_txn* txn;
    if (mdb_txn_begin(raw.env, nullptr, MDB_RDONLY, &txn) != 0) return state.SkipWithError("begin");
    const auto indexes = Raw::child(txn, raw.dbi, platform::kv::keys::kRootId, "issued_bills_indexes");
    const auto timestamps = Raw::child(txn, raw.dbi, indexes, "timestamp_index");
    const auto bills = Raw::child(txn, raw.dbi, platform::kv::keys::kRootId, "issued_bills");
    const std::string indexPrefix = Raw::prefix(timestamps, platform::kv::keys::kEntry);
    const std::string from = indexPrefix + startKey;
    std::string billKey = Raw::prefix(bills, platform::kv::keys::kEntry);
    std::vector<IssuedBill> out;
    MDB_cursor* cursor;
    mdb_cursor_open(txn, raw.dbi, &cursor);
    MDB_val k{from.size(), const_cast<char*>(from.data())}, v;
    for (int rc = mdb_cursor_get(cursor, &k, &v, MDB_SET_RANGE); rc == 0; rc = mdb_cursor_get(cursor, &k, &v, MDB_NEXT)) {
      std::string_view key(static_cast<const char*>(k.mv_data), k.mv_size);
      if (!key.starts_with(indexPrefix) || key.substr(indexPrefix.size()) > endKey) break;
      billKey.resize(platform::kv::keys::kPrefixSize);
      billKey.append(static_cast<const char*>(v.mv_data), v.mv_size);
      MDB_val bk{billKey.size(), billKey.data()}, bv;
      if (mdb_get(txn, raw.dbi, &bk, &bv) != 0) continue;
      auto bill = platform::json::Decode<IssuedBill>(std::string_view(static_cast<const char*>(bv.mv_data), bv.mv_size));
      if (!bill) return state.SkipWithError("decode");
      out.push_back(std::move(*bill));
    }
    mdb_cursor_close(cursor);
    mdb_txn_abort(txn);
    n = out.size();
    benchmark::DoNotOptimize(out);
  }
  if (n != kBillsPerDay) state.SkipWithError("wrong number of bills");
  state.SetItemsProcessed(state.iterations() * kBillsPerDay);
}
BENCHMARK(BM_RawWalkSameRange)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
