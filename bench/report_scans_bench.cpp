// The report scans over the issued-bill bench file (issued_bills_file.h: 180,000 bills over 90 days).
//
// Speed: GetEndOfDayTurnover over all 90 days, and GetMostSoldProductByEmployee over days 0 to 29,
// each against the bare engine walk of the same range on the same file with the same full decode of
// every bill (RawStore), its best case: each decoded bill is dropped at once. Repetitions of all four are
// interleaved at random in one run (the flag is on unless the command line sets it); compare the
// medians of a scan and its baseline.
//
// Memory: the growth of the heap's peak during one call (every operator new of the process is counted;
// the store file is mapped and its pages are not heap), for 1 day against 90 days of end of day, 1 day
// against 30 days of most sold, and, to show what a scan no longer holds, GetIssuedBillsInRange over 1
// and 30 days. A flat scan answers the same few kB for every period.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/issued_bills_file.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"

namespace {

std::atomic<std::int64_t> liveBytes{0}, peakBytes{0};

void noteAllocation(std::int64_t bytes) {
  const std::int64_t live = liveBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  std::int64_t peak = peakBytes.load(std::memory_order_relaxed);
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}

}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  noteAllocation(static_cast<std::int64_t>(malloc_usable_size(p)));
  return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  noteAllocation(-static_cast<std::int64_t>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using bench_issued_bills::dayEnd;
using bench_issued_bills::dayStart;
using bench_issued_bills::kBillsPerDay;
using bench_issued_bills::store;
using DataStructures::IssuedBill;

// The days 0 .. days-1 as bounds.
struct period {
  platform::Time Start, End;
  explicit period(int days) : Start(dayStart(0)), End(dayEnd(days)) {}
};

// The growth of the heap's peak while `call` runs, in kB.
template <class Call>
double peakGrowthKb(Call&& call) {
  const std::int64_t before = liveBytes.load();
  peakBytes.store(before);
  call();
  return static_cast<double>(peakBytes.load() - before) / 1024.0;
}

enum class scan { EndOfDay, MostSold, BillsInRange };

// One call of `operation` over the days 0 .. days-1; false when it failed or answered wrong figures.
bool runScan(BoltDB::BoltDB& db, scan operation, int days) {
  const period p(days);
  platform::Context ctx;
  switch (operation) {
    case scan::EndOfDay: {
      auto eod = db.GetEndOfDayTurnover(ctx, {}, p.Start, p.End, "", "Davčno potrjeni");
      benchmark::DoNotOptimize(eod);
      return eod.Complete() && eod.Turnover.ReceiptReversalCounts.size() == 1 &&
             eod.Turnover.ReceiptReversalCounts[0].ReceiptCount == days * kBillsPerDay;
    }
    case scan::MostSold: {
      auto rows = db.GetMostSoldProductByEmployee(ctx, "database_A", p.Start, p.End);
      benchmark::DoNotOptimize(rows);
      return rows && rows->size() == 8;
    }
    case scan::BillsInRange: {
      auto bills = db.GetIssuedBillsInRange(ctx, p.Start, p.End);
      benchmark::DoNotOptimize(bills);
      return bills && static_cast<std::int64_t>(bills->size()) == days * kBillsPerDay;
    }
  }
  return false;
}

// The scan over state.range(0) days, through the store interface.
void BM_Scan(benchmark::State& state, scan operation) {
  if (!store().ok) return state.SkipWithError("store");
  auto db = BoltDB::BoltDB::New();
  if (!db) return state.SkipWithError("open");
  const int days = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (!runScan(**db, operation, days)) return state.SkipWithError("wrong answer");
  }
  (void)(*db)->Close();
  state.SetItemsProcessed(state.iterations() * days * kBillsPerDay);
}
BENCHMARK_CAPTURE(BM_Scan, GetEndOfDayTurnover, scan::EndOfDay)
    ->Arg(90)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_Scan, GetMostSoldProductByEmployee, scan::MostSold)
    ->Arg(30)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// The baseline: the bare walk of the same days with the same decode, each bill dropped at once.
void BM_RawWalkDecode(benchmark::State& state) {
  if (!store().ok) return state.SkipWithError("store");
  bench_issued_bills::RawStore raw(store().path);
  const int days = static_cast<int>(state.range(0));
  const period p(days);
  const std::string startKey = p.Start.Format(), endKey = p.End.Format();
  for (auto _ : state) {
    std::int64_t n = 0;
    if (!raw.Walk(startKey, endKey, [&](IssuedBill&& bill) {
          benchmark::DoNotOptimize(bill);
          ++n;
        })) {
      return state.SkipWithError("walk");
    }
    if (n != days * kBillsPerDay) return state.SkipWithError("wrong number of bills");
  }
  state.SetItemsProcessed(state.iterations() * days * kBillsPerDay);
}
BENCHMARK(BM_RawWalkDecode)->Arg(90)->Arg(30)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// One call per period; the counter peak_heap_kB is the growth of the heap's peak during it.
void BM_PeakHeap(benchmark::State& state, scan operation) {
  if (!store().ok) return state.SkipWithError("store");
  auto db = BoltDB::BoltDB::New();
  if (!db) return state.SkipWithError("open");
  const int days = static_cast<int>(state.range(0));
  bool ok = runScan(**db, operation, days);  // what a first call sets up for good is not the period's cost
  double kb = 0;
  for (auto _ : state) kb = peakGrowthKb([&] { ok = runScan(**db, operation, days) && ok; });
  (void)(*db)->Close();
  if (!ok) return state.SkipWithError("wrong answer");
  state.counters["peak_heap_kB"] = kb;
}
BENCHMARK_CAPTURE(BM_PeakHeap, GetEndOfDayTurnover, scan::EndOfDay)->Arg(1)->Arg(90)->Iterations(1);
BENCHMARK_CAPTURE(BM_PeakHeap, GetMostSoldProductByEmployee, scan::MostSold)->Arg(1)->Arg(30)->Iterations(1);
BENCHMARK_CAPTURE(BM_PeakHeap, GetIssuedBillsInRange, scan::BillsInRange)->Arg(1)->Arg(30)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  const bool set = std::any_of(args.begin(), args.end(), [](const char* a) {
    return std::string_view(a).starts_with("--benchmark_enable_random_interleaving");
  });
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  if (!set) args.insert(args.begin() + 1, interleave);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
