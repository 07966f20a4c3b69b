// Adding items while the cloud is frozen, on the shipped service binary as a venue runs it (bench/venue.h:
// adopted, the cloud link up at the fake cloud, receipts printed through the printer-service client to the
// fake printer service). Goal: while one issue waits for a hung cloud, the other waiters' adds answer
// within 100 ms.
//
// Each round opens one bill per connection (FROZEN_CONNECTIONS, 4) and one paid bill to issue (over HTTP),
// then runs two windows of FROZEN_SECONDS (5) each, in alternating order from round to round:
//   baseline  every connection adds the product to its own bill (POST /bills/:bill_uuid/:item_uuid) one
//             add after another;
//   frozen    the fake cloud's "SendBillV2" is frozen first (a hung link: the call is taken and answered
//             only after FROZEN_SECONDS + 3 s, nothing refused), the paid bill's issue is started on a
//             connection of its own and, once its bill has reached the cloud, the same adds run. Later
//             sends answer at once again; the frozen one answers when its time is up, and the issue's
//             answer is awaited and must be 200 "success".
// FROZEN_ROUNDS (3) rounds. Every answer must be 200 with the line's uuid: the first one that is not is
// printed and the bench fails.
//
// Reported per round and window: the adds, p50, p99 and max, and for the frozen window whether the issue
// was still waiting when the adds ended; then the median (min-max) of the rounds for each, and the frozen
// window's max against the goal of 100 ms.
//
//   frozen_cloud_bench            SERVICE=<binary> measures another build
// Google Benchmark's flags (run.sh passes them) are ignored.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/venue.h"

namespace {

constexpr double kGoalMillis = 100;

int fail(const std::string& what, const bench::Venue* venue = nullptr) {
  if (venue != nullptr) std::fprintf(stderr, "the service's last lines:\n%s\n", venue->LogTail().c_str());
  std::fprintf(stderr, "frozen_cloud_bench: %s\n", what.c_str());
  return 1;
}

// The adds of one window: each connection adds the product to its own bill until `seconds` have passed.
bench::Load adds(bench::Venue& venue, const std::vector<std::string>& bills, double seconds) {
  const auto end = bench::Clock::now() + std::chrono::duration_cast<bench::Clock::duration>(
                                             std::chrono::duration<double>(seconds));
  auto next = [&](int c) -> std::optional<bench::LoadRequest> {
    if (bench::Clock::now() >= end) return std::nullopt;
    return bench::LoadRequest{bench::http::verb::post,
                              "/bills/" + bills[static_cast<std::size_t>(c)] + "/" + std::string(bench::kProductId),
                              "{}"};
  };
  // A bill that is gone answers 200 with no line: that is no add.
  auto expected = [](const std::string& body) {
    return body.find("\"item_uuid\":\"") != std::string::npos && body.find("\"item_uuid\":\"\"") == std::string::npos;
  };
  return bench::Drive(venue.Port(), venue.Employee(), static_cast<int>(bills.size()), next, expected);
}

// Opens and pays one bill to issue; its uuid, or the failure.
std::string paidBill(bench::Venue& venue, std::string& failure) {
  bench::Client client(venue.Port(), venue.Employee());
  auto bill = bench::OpenBill(client);
  failure = bill.failure.empty() ? bench::PayInCash(client, bill) : bill.failure;
  return bill.uuid;
}

// Waits (up to 30 s) until a send after the first `sendsBefore` carries the open bill `billUuid`: a resend
// of an older bill may come first.
bool sentToCloud(fake_cloud::FakeCloud& cloud, std::size_t sendsBefore, const std::string& billUuid) {
  const auto until = bench::Clock::now() + std::chrono::seconds(30);
  for (std::size_t seen = sendsBefore; bench::Clock::now() < until; ++seen) {
    if (!cloud.WaitForCalls("SendBillV2", seen + 1, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        until - bench::Clock::now()))) {
      return false;
    }
    const auto calls = cloud.CallsTo("SendBillV2");
    if (calls[seen].Request<TarnoEndpointAPI_gRPC::IssuedBill>().original_uuid() == billUuid) return true;
  }
  return false;
}

struct Window {
  std::vector<double> p50, p99, max, count;
};

void record(Window& window, const bench::Load& load) {
  window.p50.push_back(bench::Percentile(load.millis, 0.5));
  window.p99.push_back(bench::Percentile(load.millis, 0.99));
  window.max.push_back(load.millis.empty() ? 0 : *std::max_element(load.millis.begin(), load.millis.end()));
  window.count.push_back(static_cast<double>(load.millis.size()));
}

void printLoad(long round, const char* name, const bench::Load& load, const std::string& note) {
  std::printf("round %ld, %-8s: %zu adds, p50 %.2f ms, p99 %.2f ms, max %.2f ms%s\n", round, name, load.millis.size(),
              bench::Percentile(load.millis, 0.5), bench::Percentile(load.millis, 0.99),
              load.millis.empty() ? 0 : *std::max_element(load.millis.begin(), load.millis.end()), note.c_str());
  std::fflush(stdout);
}

}  // namespace

int main() {
  const long rounds = std::max(1L, bench::EnvNumber("FROZEN_ROUNDS", 3));
  const int connections = static_cast<int>(std::max(1L, bench::EnvNumber("FROZEN_CONNECTIONS", 4)));
  const double seconds = static_cast<double>(std::max(1L, bench::EnvNumber("FROZEN_SECONDS", 5)));
  const auto frozenFor = std::chrono::milliseconds(static_cast<long>(seconds * 1000) + 3000);
  std::string failure;
  auto venue = bench::Venue::Start(failure);
  if (!venue) return fail(failure);
  auto& cloud = venue->Cloud();
  std::printf("== adds while the cloud is frozen: %s, adopted, cloud link up; %ld rounds of %.0f s windows, %d "
              "connections, \"SendBillV2\" frozen for %ld ms\n",
              venue->Service().c_str(), rounds, seconds, connections, static_cast<long>(frozenFor.count()));
  std::fflush(stdout);

  Window baseline, frozen;
  for (long round = 1; round <= rounds; ++round) {
    std::vector<std::string> bills;
    {
      bench::Client client(venue->Port(), venue->Employee());
      for (int c = 0; c < connections; ++c) {
        auto bill = bench::OpenBill(client);
        if (!bill.failure.empty()) return fail(bill.failure, venue.get());
        bills.push_back(bill.uuid);
      }
    }
    const std::string toIssue = paidBill(*venue, failure);
    if (!failure.empty()) return fail(failure, venue.get());
    // The preparation's journal events and pushes settle as they would between customers.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    auto runBaseline = [&]() -> std::string {
      auto load = adds(*venue, bills, seconds);
      if (!load.failure.empty()) return load.failure;
      printLoad(round, "baseline", load, "");
      record(baseline, load);
      return "";
    };
    auto runFrozen = [&]() -> std::string {
      const std::size_t sendsBefore = cloud.CallsTo("SendBillV2").size();
      cloud.SetDelay("SendBillV2", frozenFor);
      std::atomic<bool> answered{false};
      auto issue = std::async(std::launch::async, [&] {
        bench::Client client(venue->Port(), venue->Employee());
        const auto sent = bench::Clock::now();
        auto reply =
            client.Send(bench::http::verb::post, "/finish_orders/" + toIssue + "/" + venue->Employee(), "");
        answered = true;
        return std::pair{reply, bench::MillisSince(sent)};
      });
      const bool reached = sentToCloud(cloud, sendsBefore, toIssue);
      // Only the send that is waiting now stays frozen: its delay was fixed when it arrived.
      cloud.SetDelay("SendBillV2", std::chrono::milliseconds(0));
      if (!reached) {
        auto [reply, issueMillis] = issue.get();
        return "the issue's bill did not reach the cloud; the issue answered " + std::to_string(reply.status) + " " +
               reply.body.substr(0, 300);
      }
      auto load = adds(*venue, bills, seconds);
      const bool stillWaiting = !answered;
      auto [reply, issueMillis] = issue.get();
      if (!load.failure.empty()) return load.failure;
      if (reply.status != 200 || reply.body.find("\"success\"") == std::string::npos) {
        return "the frozen issue answered " + std::to_string(reply.status) + " " + reply.body.substr(0, 300);
      }
      char note[160];
      std::snprintf(note, sizeof note, "; the issue %s when they ended, answered 200 success after %.0f ms",
                    stillWaiting ? "was still waiting" : "had answered", issueMillis);
      printLoad(round, "frozen", load, note);
      record(frozen, load);
      return "";
    };
    // The order alternates, so that a drift over the run weighs on both alike.
    for (int step = 0; step < 2; ++step) {
      const bool frozenNow = (step == 0) == (round % 2 == 0);
      if (auto failed = frozenNow ? runFrozen() : runBaseline(); !failed.empty()) return fail(failed, venue.get());
    }
  }

  std::printf("== adds, median (min-max) of %ld rounds, %d connections\n", rounds, connections);
  std::printf("%-10s %20s %26s %26s %26s\n", "window", "adds", "p50 ms", "p99 ms", "max ms");
  for (auto [name, w] : {std::pair{"baseline", &baseline}, std::pair{"frozen", &frozen}}) {
    std::printf("%-10s %20s %26s %26s %26s\n", name, bench::Spread(w->count).c_str(),
                bench::Spread(w->p50, "%.2f").c_str(), bench::Spread(w->p99, "%.2f").c_str(),
                bench::Spread(w->max, "%.2f").c_str());
  }
  const double worst = *std::max_element(frozen.max.begin(), frozen.max.end());
  char goal[64];
  std::snprintf(goal, sizeof goal, "adds within %.0f ms while the cloud is frozen", kGoalMillis);
  std::printf("frozen max %.2f ms, max / goal %.2f; %s\n", worst, worst / kGoalMillis,
              bench::Verdict(goal, worst <= kGoalMillis).c_str());
  std::printf("== service log: %ld error reports\n", venue->Reports());
  return 0;
}
