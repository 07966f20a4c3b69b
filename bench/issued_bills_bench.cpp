// A day's issued bills through the store interface (GetIssuedBillsInRange: span, read transaction,
// seek on the timestamp index, one record read and full decode per entry) against a bare engine walk of
// the same index range with the same reads and the same decode, in the same run, on the same file.
//
// The file is the issued-bill bench file (issued_bills_file.h: 180,000 bills over 90 days); both sides
// read day 45. The bare side finds the bucket ids the way the bucket layer lays them out (see
// libs/platform/kv/keys.h) and then uses plain cursor moves and gets; the difference is the store's own
// work (span, bucket walk, key prefixes, the result list).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/issued_bills_file.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"

namespace {

using bench_issued_bills::dayStart;
using bench_issued_bills::kBillsPerDay;
using bench_issued_bills::store;
using DataStructures::IssuedBill;
using platform::Time;

constexpr int kQueriedDay = 45;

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

// The bare engine on the same file (issued_bills_file.h), the decoded bills kept in a list as the store's
// answer keeps them.
void BM_RawWalkSameRange(benchmark::State& state) {
  if (!store().ok) return state.SkipWithError("store");
  bench_issued_bills::RawStore raw(store().path);
  const std::string startKey = dayStart(kQueriedDay).Format();
  const std::string endKey = dayStart(kQueriedDay + 1).Add(std::chrono::nanoseconds(-1)).Format();
  std::size_t n = 0;
  for (auto _ : state) {
    std::vector<IssuedBill> out;
    if (!raw.Walk(startKey, endKey, [&](IssuedBill&& bill) { out.push_back(std::move(bill)); })) {
      return state.SkipWithError("walk");
    }
    n = out.size();
    benchmark::DoNotOptimize(out);
  }
  if (n != kBillsPerDay) state.SkipWithError("wrong number of bills");
  state.SetItemsProcessed(state.iterations() * kBillsPerDay);
}
BENCHMARK(BM_RawWalkSameRange)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
