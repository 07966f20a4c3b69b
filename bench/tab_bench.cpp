// Adding an item under load on the shipped service binary, as a venue runs it (bench/venue.h: adopted, the
// cloud link up, sync on), against the store's raw durable commits at the same concurrency on the same disk.
//
// At each connection count (TAB_CONNECTIONS, default "16 64") every connection opens a bill of its own
// without a table and then, in a closed loop, adds the catalogue's first product to it again (the
// quantity-raise path: the bill read, the repriced bill stored, its journal event and cloud push). The
// baseline: as many threads each committing a bill-sized record straight on the engine, one commit after
// another (the engine lets one writer commit at a time, so this is the disk's rate of single commits).
// The two alternate in TAB_ROUNDS (3) rounds of TAB_SECONDS (10) seconds each. Reported per count: the
// median (min-max) of the rounds for adds per second, their p50 and p99, raw commits per second and the
// ratio adds / raw commits. Every answer must be 200 with the bill: the first one that is not is printed
// and the bench fails.
//
//   tab_bench                     run the bench (SERVICE=<binary> measures another build)
//   tab_bench seed <store-file>   writes a store with a cash register, its configuration, one employee and
//                                 one priced product (for run.sh's store-reading route); prints
//                                 "employee <hex> product <hex>"
// Google Benchmark's flags (run.sh passes them) are ignored.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench/tab_catalogue.h"
#include "bench/venue.h"
#include "libs/platform/ids/object_id.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"

namespace {

int fail(const std::string& what, const bench::Venue* venue = nullptr) {
  if (venue != nullptr) std::fprintf(stderr, "the service's last lines:\n%s\n", venue->LogTail().c_str());
  std::fprintf(stderr, "tab_bench: %s\n", what.c_str());
  return 1;
}

using tab_bench::kEmployee;
using tab_bench::kProduct;

int seed(const char* path) {
  ::setenv("DB_PATH", path, 1);
  auto store = BoltDB::BoltDB::New();
  if (!store) return fail(store.error().Message());
  const platform::Context ctx;
  if (auto r = (*store)->Init(); !r) return fail(r.error().Message());
  auto config = (*store)->GetDatabaseConfig(ctx);
  if (!config) return fail(config.error().Message());
  const std::string set = config->CurrentlyUsedDatabase;
  if (auto r = (*store)->SetUpSchema(ctx, set); !r) return fail(r.error().Message());
  if (auto r = tab_bench::SeedCatalogue(**store, set); !r) return fail(r.error().Message());
  if (auto r = (*store)->Close(); !r) return fail(r.error().Message());
  std::printf("employee %s product %s\n", kEmployee.Hex().c_str(), kProduct.Hex().c_str());
  return 0;
}

// Every connection adds to its own bill for `seconds`.
bench::Load addItems(bench::Venue& venue, const std::vector<std::string>& bills, double seconds) {
  const auto end = bench::Clock::now() +
                   std::chrono::duration_cast<bench::Clock::duration>(std::chrono::duration<double>(seconds));
  auto next = [&](int connection) -> std::optional<bench::LoadRequest> {
    if (bench::Clock::now() >= end) return std::nullopt;
    return bench::LoadRequest{bench::http::verb::post,
                              "/bills/" + bills[static_cast<std::size_t>(connection)] + "/" +
                                  std::string(bench::kProductId),
                              "{}"};
  };
  // An add that found nothing to add to answers 200 without a bill.
  auto expected = [](const std::string& body) { return !body.starts_with("{\"bill\":null"); };
  return bench::Drive(venue.Port(), venue.Employee(), static_cast<int>(bills.size()), next, expected);
}

int run() {
  const long rounds = std::max(1L, bench::EnvNumber("TAB_ROUNDS", 3));
  const double seconds = static_cast<double>(std::max(1L, bench::EnvNumber("TAB_SECONDS", 10)));
  const auto counts = bench::EnvNumbers("TAB_CONNECTIONS", "16 64");
  std::string failure;
  auto venue = bench::Venue::Start(failure);
  if (!venue) return fail(failure);
  bench::RawCommits raw(venue->Folder());
  std::printf("== add item: %s, adopted, cloud link up; %ld rounds of %.0f s; raw commits in the same folder\n",
              venue->Service().c_str(), rounds, seconds);
  std::fflush(stdout);

  struct Summary {
    int connections;
    std::vector<double> adds, p50, p99, commits, ratio;
  };
  std::vector<Summary> summaries;
  for (int connections : counts) {
    std::vector<std::string> bills;
    for (int i = 0; i < connections; ++i) {
      bench::Client client(venue->Port(), venue->Employee());
      auto bill = bench::OpenBill(client);
      if (!bill.failure.empty()) return fail(bill.failure, venue.get());
      bills.push_back(bill.uuid);
    }
    Summary summary{connections, {}, {}, {}, {}, {}};
    for (long round = 1; round <= rounds; ++round) {
      // The baseline first in odd rounds and second in even ones, so that neither always follows the other.
      double commits = 0;
      bench::Load adds;
      for (int step = 0; step < 2; ++step) {
        if ((step == 0) == (round % 2 == 1)) {
          commits = raw.Run(connections, seconds);
        } else {
          adds = addItems(*venue, bills, seconds);
        }
      }
      if (!adds.failure.empty()) return fail(adds.failure, venue.get());
      if (commits <= 0) return fail("raw commits failed");
      const double p50 = bench::Percentile(adds.millis, 0.5);
      const double p99 = bench::Percentile(adds.millis, 0.99);
      std::printf("%d connections, round %ld: add item %.0f/s (p50 %.2f ms, p99 %.2f ms), raw commits %.0f/s, ratio %.2f\n",
                  connections, round, adds.perSecond, p50, p99, commits, adds.perSecond / commits);
      std::fflush(stdout);
      summary.adds.push_back(adds.perSecond);
      summary.p50.push_back(p50);
      summary.p99.push_back(p99);
      summary.commits.push_back(commits);
      summary.ratio.push_back(adds.perSecond / commits);
    }
    summaries.push_back(std::move(summary));
  }
  std::printf("== add item, median (min-max) of %ld rounds\n", rounds);
  std::printf("%6s %22s %24s %24s %22s %20s\n", "conns", "adds/s", "p50 ms", "p99 ms", "raw commits/s",
              "adds / raw commits");
  for (const auto& s : summaries) {
    std::printf("%6d %22s %24s %24s %22s %20s\n", s.connections, bench::Spread(s.adds).c_str(),
                bench::Spread(s.p50, "%.2f").c_str(), bench::Spread(s.p99, "%.2f").c_str(),
                bench::Spread(s.commits).c_str(), bench::Spread(s.ratio, "%.2f").c_str());
  }
  std::printf("== service log: %ld error reports\n", venue->Reports());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "seed" && argc == 3) return seed(argv[2]);
  if (mode.empty() || mode.starts_with("-")) return run();
  return fail("usage: tab_bench | tab_bench seed <store-file>");
}
