// Issuing on the shipped service binary, as a venue runs it (bench/venue.h: adopted, the cloud link up at
// the fake cloud, a Slovenian register signing with a 2048-bit key, receipts printed through the
// printer-service client to the fake printer service), at 1, 16 and 64 clients (ISSUE_CLIENTS), against the
// goal of 10 raw durable commits plus one protective-code signature.
//
// Each round prepares its bills first (opened, one line, paid in cash, over HTTP), waits for the service to
// settle, then every client issues its share of them with POST /finish_orders/:bill_uuid/:employee_id one
// after another; only the issues are timed. ISSUE_ROUNDS (3) rounds per client count, each of
// max(ISSUES (60), 4 x clients) issues. Between the rounds, the baseline is measured on the same disk in
// the same state: 10 commits + 1 signature (bench/issue_goal.h). Every answer must be 200 "success": the
// first one that is not is printed and the bench fails. The prints the fake printer service received are
// counted.
//
// Reported per client count: the median (min-max) of the rounds for issues per second, p50 and p99; the
// goal 10 commits + 1 signature; p50 at one client / goal, and issues/s at each count / issues/s at one.
//
//   issuing_bench                 SERVICE=<binary> measures another build
// Google Benchmark's flags (run.sh passes them) are ignored.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/issue_goal.h"
#include "bench/venue.h"

namespace {

int fail(const std::string& what, const bench::Venue* venue = nullptr) {
  if (venue != nullptr) std::fprintf(stderr, "the service's last lines:\n%s\n", venue->LogTail().c_str());
  std::fprintf(stderr, "issuing_bench: %s\n", what.c_str());
  return 1;
}

// Opens and pays `count` bills with `clients` connections at once; their uuids, or the failure.
std::vector<std::string> prepare(bench::Venue& venue, int count, int clients, std::string& failure) {
  std::vector<std::string> bills(static_cast<std::size_t>(count));
  std::mutex mu;
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < std::min(clients, count); ++w) {
    workers.emplace_back([&] {
      bench::Client client(venue.Port(), venue.Employee());
      for (int i = next++; i < count; i = next++) {
        auto bill = bench::OpenBill(client);
        std::string why = bill.failure.empty() ? bench::PayInCash(client, bill) : bill.failure;
        std::lock_guard lock(mu);
        if (!why.empty()) {
          if (failure.empty()) failure = why;
          return;
        }
        bills[static_cast<std::size_t>(i)] = bill.uuid;
      }
    });
  }
  for (auto& worker : workers) worker.join();
  return bills;
}

// The clients issue the bills, each taking the next one not yet issued.
bench::Load issue(bench::Venue& venue, const std::vector<std::string>& bills, int clients) {
  std::atomic<std::size_t> taken{0};
  auto next = [&](int) -> std::optional<bench::LoadRequest> {
    const std::size_t i = taken++;
    if (i >= bills.size()) return std::nullopt;
    return bench::LoadRequest{bench::http::verb::post, "/finish_orders/" + bills[i] + "/" + venue.Employee(), ""};
  };
  auto expected = [](const std::string& body) { return body.find("\"success\"") != std::string::npos; };
  return bench::Drive(venue.Port(), venue.Employee(), clients, next, expected);
}

}  // namespace

int main() {
  const long rounds = std::max(1L, bench::EnvNumber("ISSUE_ROUNDS", 3));
  const long issuesPerRound = std::max(10L, bench::EnvNumber("ISSUES", 60));
  const auto counts = bench::EnvNumbers("ISSUE_CLIENTS", "1 16 64");
  std::string failure;
  auto venue = bench::Venue::Start(failure);
  if (!venue) return fail(failure);
  bench::RawCommits raw(venue->Folder());
  std::printf("== issue: %s, adopted, cloud link up, prints to the fake printer service; %ld rounds\n",
              venue->Service().c_str(), rounds);
  std::fflush(stdout);

  struct Summary {
    int clients;
    std::vector<double> perSecond, p50, p99, goal;
  };
  std::vector<Summary> summaries;
  long signed_ = 0, commitNumber = 0;
  for (int clients : counts) {
    Summary summary{clients, {}, {}, {}, {}};
    const int count = static_cast<int>(std::max<long>(issuesPerRound, 4L * clients));
    for (long round = 1; round <= rounds; ++round) {
      auto bills = prepare(*venue, count, clients, failure);
      if (!failure.empty()) return fail(failure, venue.get());
      // The preparation's journal events and pushes settle as they would between customers.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      const double goal = bench::IssueGoal(raw, commitNumber, signed_);
      if (goal < 0) return fail("baseline failed");
      const std::size_t printsBefore = venue->Printer().CallCount();
      auto issued = issue(*venue, bills, clients);
      if (!issued.failure.empty()) return fail(issued.failure, venue.get());
      // Receipts may print after the answer: wait for them a while before counting.
      (void)venue->Printer().WaitForCalls(printsBefore + bills.size(), std::chrono::seconds(30));
      const std::size_t prints = venue->Printer().CallCount() - printsBefore;
      const double p50 = bench::Percentile(issued.millis, 0.5);
      const double p99 = bench::Percentile(issued.millis, 0.99);
      std::printf("%d clients, round %ld: %zu issues, %.1f/s, p50 %.2f ms, p99 %.2f ms; goal %.2f ms; %zu prints\n",
                  clients, round, issued.millis.size(), issued.perSecond, p50, p99, goal, prints);
      std::fflush(stdout);
      summary.perSecond.push_back(issued.perSecond);
      summary.p50.push_back(p50);
      summary.p99.push_back(p99);
      summary.goal.push_back(goal);
    }
    summaries.push_back(std::move(summary));
  }

  std::printf("== issue, median (min-max) of %ld rounds\n", rounds);
  std::printf("%8s %24s %26s %26s %26s %12s %14s\n", "clients", "issues/s", "p50 ms", "p99 ms",
              "goal ms (10 commits + 1 sig)", "p50 / goal", "issues/s / 1");
  const double one = summaries.empty() ? 0 : bench::Percentile(summaries.front().perSecond, 0.5);
  for (const auto& s : summaries) {
    const double goal = bench::Percentile(s.goal, 0.5);
    const double ratio = bench::Percentile(s.p50, 0.5) / goal;
    // The goal is one client's: with more, each issue also waits for the others' commits.
    const std::string verdict = s.clients == 1 ? "  " + bench::Verdict("p50 / goal <= 1", ratio <= 1) : "";
    std::printf("%8d %24s %26s %26s %26s %12.2f %14.2f%s\n", s.clients, bench::Spread(s.perSecond, "%.1f").c_str(),
                bench::Spread(s.p50, "%.2f").c_str(), bench::Spread(s.p99, "%.2f").c_str(),
                bench::Spread(s.goal, "%.2f").c_str(), ratio, one > 0 ? bench::Percentile(s.perSecond, 0.5) / one : 0.0,
                verdict.c_str());
  }
  std::printf("== service log: %ld error reports\n", venue->Reports());
  return 0;
}
