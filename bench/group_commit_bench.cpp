// The store's write path under concurrent writers: Env::Update from many threads at once (group commit:
// their writes share transactions and disk syncs) against raw durable commits at the same concurrency on
// the same disk (bench/raw_commits.h; the engine lets one writer commit at a time). Each write puts one
// bill-sized record under the writer's own key.
//
// At each writer count (GROUP_WRITERS, default "1 16 64"), GROUP_ROUNDS (3) rounds of GROUP_SECONDS (5)
// seconds per side, the two sides alternating which goes first. Reported: writes per second of each
// side, median (min-max) of the rounds, and the ratio of the store's to the raw commits'.
//
//   group_commit_bench            Google Benchmark's flags (run.sh passes them) are ignored.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/raw_commits.h"
#include "bench/rounds.h"
#include "libs/platform/kv/env.h"
#include "libs/platform/kv/temp_dir.h"

namespace {

int fail(const std::string& what) {
  std::fprintf(stderr, "group_commit_bench: %s\n", what.c_str());
  return 1;
}

// Writes per second of `writers` threads each updating its own key for `seconds`; negative on failure.
double storeWrites(platform::kv::Env& env, int writers, double seconds) {
  const std::string value(3000, 'b');
  std::atomic<long> done{0};
  std::atomic<bool> failed{false};
  const auto start = bench::Clock::now();
  const auto end = start + std::chrono::duration_cast<bench::Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w) {
    threads.emplace_back([&, w] {
      const std::string key = "bill-" + std::to_string(w);
      while (bench::Clock::now() < end) {
        auto r = env.Update([&](platform::kv::Txn& txn) -> platform::Result<void> {
          auto bills = txn.CreateBucketIfNotExists("bills");
          if (!bills) return platform::Fail(bills.error());
          return bills->Put(key, value);
        });
        if (!r) {
          failed = true;
          return;
        }
        ++done;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  if (failed) return -1;
  return static_cast<double>(done) / std::chrono::duration<double>(bench::Clock::now() - start).count();
}

}  // namespace

int main() {
  const long rounds = std::max(1L, bench::EnvNumber("GROUP_ROUNDS", 3));
  const double seconds = static_cast<double>(std::max(1L, bench::EnvNumber("GROUP_SECONDS", 5)));
  const auto counts = bench::EnvNumbers("GROUP_WRITERS", "1 16 64");
  platform::kv::TempDir dir;
  auto env = platform::kv::Env::Open(dir.File("store.db"));
  if (!env) return fail(env.error().Message());
  bench::RawCommits raw(dir.Path().string());

  std::printf("== store writes (Env::Update) against raw durable commits, %ld rounds of %.0f s\n", rounds, seconds);
  std::printf("%8s %24s %24s %20s\n", "writers", "store writes/s", "raw commits/s", "store / raw");
  for (int writers : counts) {
    std::vector<double> store, commits, ratio;
    for (long round = 1; round <= rounds; ++round) {
      double s = 0, c = 0;
      for (int step = 0; step < 2; ++step) {
        if ((step == 0) == (round % 2 == 1)) {
          c = raw.Run(writers, seconds);
        } else {
          s = storeWrites(**env, writers, seconds);
        }
      }
      if (s <= 0 || c <= 0) return fail("a write failed");
      store.push_back(s);
      commits.push_back(c);
      ratio.push_back(s / c);
    }
    std::printf("%8d %24s %24s %20s\n", writers, bench::Spread(store).c_str(), bench::Spread(commits).c_str(),
                bench::Spread(ratio, "%.2f").c_str());
    std::fflush(stdout);
  }
  return 0;
}
