// Tab pushes reaching the cloud, on the shipped service binary as a venue runs it (bench/venue.h: adopted,
// the cloud link up at the fake cloud on loopback, the link's state polled once as the front ends do, so that
// the register knows itself connected). The fake cloud refuses the sync round's trade of open
// bills (SyncOpenTabsAndProcessPayments answers UNAVAILABLE), so that only the pushes carry the edits and
// the round never takes the bench's bills away.
//
// Part 1, split then add (SPLIT_ROUNDS, 10, rounds at each cloud delay of SPLIT_DELAYS_MS, "0 50"): a bill
// with one line on the catalogue's table is split into itself (POST /split_bills/:table_id with the bill as
// stored: the split keeps its uuid, archives it and pushes its "deleteTab" and its "updateTab"), and one
// product is added to it once more at once. Once the pushes have settled, the bill's last push at the cloud
// is classified by the pieces on the bill's lines: the add's "updateTab" (what the bill is), the split's "updateTab" (the other
// registers keep the bill without the add until the next sync round) or a "deleteTab" (they lose the bill).
//
// Part 2, the push load: for each cloud answer of "SendDataForExchange" (PUSH_DELAYS, "0 50 hung": at once,
// after 50 ms, never: the call waits until the service gives up) and each edit rate of PUSH_RATES ("40
// 200" edits/s), PUSH_BILLS (100) fresh bills without a table are opened, then for PUSH_SECONDS (20) one
// line is added at the set rate (open loop, PUSH_CONNECTIONS, 16, connections), edit i to bill i % bills.
// Then the bench waits until every edit has reached the cloud, or until 70 s after the last edit (past
// the pushes' 60 s deadline), and for the pushes to go quiet before the next cell.
//
// An edit has reached the cloud when a push of its bill arrived that holds it: as many pieces on the bill's
// lines as the edit answered with, or more (a later state of the bill carries the edit too). While the cloud hangs, a
// push arrives and is recorded, but is never answered. Reported per cell: the edits and their rate, the
// pushes that arrived while the edits ran (per second) and in all, the lag from the edit's answer to the
// first arrival that holds it (p50, p99, max; 0 when the push came before the answer), the edits that never
// reached the cloud ("dropped"), and the service's error reports during the cell (those on dropped pushes
// apart).
//
// Every answer must be 200 with the bill and its lines, the service must come up adopted, and some edit must
// reach the cloud while it answers; otherwise the bench says what went wrong and fails.
//
//   tab_pushes_bench            SERVICE=<binary> measures another build
// Google Benchmark's flags (run.sh passes them) are ignored.
#include <grpcpp/support/status.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/venue.h"

namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
using SystemClock = std::chrono::system_clock;
using std::chrono::milliseconds;

// The pushes' deadline in the service, and a margin for the last of them to be dropped.
constexpr auto kDrainLimit = std::chrono::seconds(70);
// A hung cloud: far past the service's own limit on the call.
constexpr auto kHung = std::chrono::hours(1);

int fail(const std::string& what, const bench::Venue* venue = nullptr) {
  if (venue != nullptr) std::fprintf(stderr, "the service's last lines:\n%s\n", venue->LogTail().c_str());
  std::fprintf(stderr, "tab_pushes_bench: %s\n", what.c_str());
  return 1;
}

// The pieces on a bill's lines (hundredths): every add of the product raises them by one piece, so they
// tell a bill's states apart (the catalogue's prices may be nothing).
std::int64_t piecesOf(const boost::json::object& bill) {
  std::int64_t pieces = 0;
  const auto* products = bill.if_contains("products");
  if (products == nullptr || !products->is_array()) return 0;
  for (const auto& line : products->as_array()) {
    const auto* quantity = line.is_object() ? line.as_object().if_contains("quantity") : nullptr;
    if (quantity != nullptr && quantity->is_number()) pieces += quantity->to_number<std::int64_t>();
  }
  return pieces;
}

// One exchange call as the cloud received it; a bill's uuid and pieces when it carried a bill.
struct Arrival {
  SystemClock::time_point at;
  pb::CommandType command = pb::UpdateTab;
  std::string billUuid;
  std::int64_t pieces = 0;
};

// Adds the product once to the bill: the pieces on it after the add, or the failure.
std::string addOne(bench::Client& client, const std::string& billUuid, std::int64_t& pieces) {
  auto added = client.Send(bench::http::verb::post, "/bills/" + billUuid + "/" + std::string(bench::kProductId), "{}");
  boost::system::error_code ec;
  auto answer = boost::json::parse(added.body, ec);
  const boost::json::object* bill = nullptr;
  if (!ec && answer.is_object()) {
    const auto& o = answer.as_object();
    bill = o.contains("bill") ? o.at("bill").if_object() : &o;
  }
  pieces = bill != nullptr ? piecesOf(*bill) : 0;
  if (added.status != 200 || pieces == 0) {
    return "adding the product answered " + std::to_string(added.status) + " " + added.body.substr(0, 300);
  }
  return "";
}

Arrival arrivalOf(const fake_cloud::FakeCloudCall& call) {
  Arrival out;
  out.at = call.arrived;
  auto message = call.Request<pb::ExchangeMessage>();
  out.command = message.commandtype();
  if (out.command != pb::UpdateTab && out.command != pb::DeleteTab) return out;
  boost::system::error_code ec;
  auto bill = boost::json::parse(message.data(), ec);
  if (ec || !bill.is_object()) return out;
  const auto& o = bill.as_object();
  if (const auto* uuid = o.if_contains("uuid"); uuid != nullptr && uuid->is_string()) out.billUuid = uuid->as_string();
  out.pieces = piecesOf(o);
  return out;
}

// The exchange calls from the `from`-th on.
std::vector<Arrival> arrivalsSince(fake_cloud::FakeCloud& cloud, std::size_t from) {
  auto calls = cloud.CallsTo("SendDataForExchange");
  std::vector<Arrival> out;
  for (std::size_t i = from; i < calls.size(); ++i) out.push_back(arrivalOf(calls[i]));
  return out;
}

// Waits until no exchange call has arrived for `quiet`, at most `limit`; true when it went quiet.
bool settle(fake_cloud::FakeCloud& cloud, milliseconds quiet, std::chrono::seconds limit) {
  const auto until = bench::Clock::now() + limit;
  std::size_t seen = cloud.CallsTo("SendDataForExchange").size();
  auto last = bench::Clock::now();
  while (bench::Clock::now() < until) {
    std::this_thread::sleep_for(milliseconds(20));
    const std::size_t now = cloud.CallsTo("SendDataForExchange").size();
    if (now != seen) {
      seen = now;
      last = bench::Clock::now();
    } else if (bench::Clock::now() - last >= quiet) {
      return true;
    }
  }
  return false;
}

// ---- Part 1: split then add ----

// What the kept bill's last push was.
enum class Last { Add, Split, Delete, None };

// One round: the bill's last push, or the failure.
std::string splitThenAdd(bench::Venue& venue, Last& last) {
  const std::string table(fake_cloud::kCatalogueTableId);
  bench::Client client(venue.Port(), venue.Employee());
  auto opened = client.Send(bench::http::verb::get, "/bills/" + table + "/new");
  auto uuids = bench::BillUuids(opened.body);
  if (opened.status != 200 || uuids.empty()) {
    return "opening a bill on the table answered " + std::to_string(opened.status) + " " + opened.body.substr(0, 300);
  }
  const std::string uuid = uuids.back();
  std::int64_t pieces = 0;
  if (auto added = addOne(client, uuid, pieces); !added.empty()) return added;
  if (!settle(venue.Cloud(), milliseconds(300), std::chrono::seconds(30))) return "the pushes did not settle";
  // The bill as stored, which the split keeps under its uuid.
  auto listed = client.Send(bench::http::verb::get, "/tables/" + table + "/bills");
  std::string stored;
  boost::system::error_code ec;
  auto bills = boost::json::parse(listed.body, ec);
  if (!ec && bills.is_array()) {
    for (const auto& one : bills.as_array()) {
      if (one.is_object() && one.as_object().contains("uuid") && one.at("uuid") == uuid.c_str()) {
        stored = boost::json::serialize(one);
      }
    }
  }
  if (listed.status != 200 || stored.empty()) {
    return "the table's bills answered " + std::to_string(listed.status) + " " + listed.body.substr(0, 300);
  }

  const std::size_t mark = venue.Cloud().CallsTo("SendDataForExchange").size();
  auto split = client.Send(bench::http::verb::post, "/split_bills/" + table, "[" + stored + "]");
  if (split.status != 200) {
    return "the split answered " + std::to_string(split.status) + " " + split.body.substr(0, 300);
  }
  const std::int64_t splitPieces = pieces;
  // The product again: the bill's line goes to two pieces.
  if (auto added = addOne(client, uuid, pieces); !added.empty()) return "after the split: " + added;
  if (!settle(venue.Cloud(), milliseconds(1500), std::chrono::seconds(60))) return "the pushes did not settle";

  last = Last::None;
  for (const auto& arrival : arrivalsSince(venue.Cloud(), mark)) {
    if (arrival.billUuid != uuid) continue;
    if (arrival.command == pb::DeleteTab) {
      last = Last::Delete;
    } else if (arrival.pieces == pieces) {
      last = Last::Add;
    } else if (arrival.pieces == splitPieces) {
      last = Last::Split;
    } else {
      return "a push of the bill had " + std::to_string(arrival.pieces) + " pieces, neither the split's nor the add's";
    }
  }
  auto gone = client.Send(bench::http::verb::delete_, "/bills/delete_bill/" + uuid + "/" + venue.Employee());
  if (gone.status != 200) return "removing the bill answered " + std::to_string(gone.status) + " " + gone.body;
  if (!settle(venue.Cloud(), milliseconds(300), std::chrono::seconds(30))) return "the pushes did not settle";
  return "";
}

// ---- Part 2: the push load ----

struct Edit {
  std::size_t bill = 0;
  std::int64_t pieces = 0;
  SystemClock::time_point answered;
};

struct Cell {
  std::string delay;
  int rate = 0;
  std::size_t edits = 0;
  double editsPerSecond = 0;
  double pushesPerSecond = 0;
  std::size_t pushes = 0;
  std::vector<double> lagMillis;
  std::size_t dropped = 0;
  long reports = 0, dropReports = 0;
};

long countLines(const std::string& log, std::string_view text) {
  long n = 0;
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

// The edits of a cell at `rate` edits/s for `seconds` over `bills`; the failure, if any.
std::string drive(bench::Venue& venue, const std::vector<std::string>& bills, int rate, double seconds,
                  int connections, std::vector<Edit>& edits) {
  const std::size_t total = static_cast<std::size_t>(rate * seconds);
  edits.assign(total, {});
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mu;
  std::string failure;
  const auto start = bench::Clock::now() + milliseconds(100);
  std::vector<std::thread> threads;
  for (int c = 0; c < connections; ++c) {
    threads.emplace_back([&] {
      bench::Client client(venue.Port(), venue.Employee());
      for (std::size_t i = next++; i < total && !failed; i = next++) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<bench::Clock::duration>(
                                                  std::chrono::duration<double>(static_cast<double>(i) / rate)));
        std::int64_t pieces = 0;
        if (auto added = addOne(client, bills[i % bills.size()], pieces); !added.empty()) {
          std::lock_guard lock(mu);
          if (!failed.exchange(true)) failure = added;
          return;
        }
        edits[i] = {i % bills.size(), pieces, SystemClock::now()};
      }
    });
  }
  for (auto& thread : threads) thread.join();
  return failure;
}

// The first arrival of a push of the edit's bill that holds the edit, if any.
std::optional<SystemClock::time_point> reached(const Edit& edit, const std::vector<Arrival>& ofBill) {
  std::optional<SystemClock::time_point> first;
  for (const auto& arrival : ofBill) {
    if (arrival.command != pb::UpdateTab || arrival.pieces < edit.pieces) continue;
    if (!first || arrival.at < *first) first = arrival.at;
  }
  return first;
}

std::string runCell(bench::Venue& venue, const std::string& delayName, milliseconds delay, int rate, double seconds,
                    int billCount, int connections, Cell& cell) {
  cell.delay = delayName;
  cell.rate = rate;
  auto& cloud = venue.Cloud();
  std::vector<std::string> bills;
  {
    bench::Client client(venue.Port(), venue.Employee());
    for (int b = 0; b < billCount; ++b) {
      auto bill = bench::OpenBill(client);
      if (!bill.failure.empty()) return bill.failure;
      bills.push_back(bill.uuid);
    }
  }
  if (!settle(cloud, milliseconds(500), std::chrono::seconds(90))) return "the pushes did not settle";
  std::map<std::string, std::size_t> billIndex;
  for (std::size_t b = 0; b < bills.size(); ++b) billIndex[bills[b]] = b;
  const long reportsBefore = venue.Reports();
  const long dropReportsBefore = countLines(venue.Log(), "dropped unsent");
  const std::size_t mark = cloud.CallsTo("SendDataForExchange").size();

  cloud.SetDelay("SendDataForExchange", delay);
  const auto started = SystemClock::now();
  std::vector<Edit> edits;
  if (auto failed = drive(venue, bills, rate, seconds, connections, edits); !failed.empty()) {
    cloud.SetDelay("SendDataForExchange", milliseconds(0));
    return failed;
  }
  SystemClock::time_point lastAnswer = started;
  for (const auto& edit : edits) lastAnswer = std::max(lastAnswer, edit.answered);
  const double editSeconds = std::chrono::duration<double>(lastAnswer - started).count();

  // Until every edit has reached the cloud, or the pushes still waiting are past their deadline.
  std::vector<std::vector<Arrival>> ofBill;
  auto collect = [&] {
    ofBill.assign(bills.size(), {});
    for (auto& arrival : arrivalsSince(cloud, mark)) {
      auto it = billIndex.find(arrival.billUuid);
      if (it != billIndex.end()) ofBill[it->second].push_back(std::move(arrival));
    }
  };
  // The newest edit of each bill holds the others: it is enough to wait for those.
  std::vector<const Edit*> newest(bills.size(), nullptr);
  for (const auto& edit : edits) {
    if (newest[edit.bill] == nullptr || edit.pieces > newest[edit.bill]->pieces) newest[edit.bill] = &edit;
  }
  const auto drainUntil = lastAnswer + kDrainLimit;
  for (;;) {
    collect();
    bool all = true;
    for (std::size_t b = 0; b < bills.size() && all; ++b) all = newest[b] == nullptr || reached(*newest[b], ofBill[b]);
    if (all || SystemClock::now() >= drainUntil) break;
    std::this_thread::sleep_for(milliseconds(200));
  }
  cloud.SetDelay("SendDataForExchange", milliseconds(0));
  collect();

  cell.edits = edits.size();
  cell.editsPerSecond = editSeconds > 0 ? static_cast<double>(edits.size()) / editSeconds : 0;
  for (const auto& arrivals : ofBill) {
    cell.pushes += arrivals.size();
    for (const auto& arrival : arrivals) cell.pushesPerSecond += arrival.at <= lastAnswer ? 1 : 0;
  }
  cell.pushesPerSecond = editSeconds > 0 ? cell.pushesPerSecond / editSeconds : 0;
  for (const auto& edit : edits) {
    auto at = reached(edit, ofBill[edit.bill]);
    if (!at) {
      ++cell.dropped;
      continue;
    }
    cell.lagMillis.push_back(std::max(0.0, std::chrono::duration<double, std::milli>(*at - edit.answered).count()));
  }
  // The pushes still on their way go quiet before the next cell; the service's reports of this one are in.
  if (!settle(cloud, milliseconds(2000), std::chrono::seconds(120))) return "the pushes did not go quiet";
  cell.dropReports = countLines(venue.Log(), "dropped unsent") - dropReportsBefore;
  cell.reports = venue.Reports() - reportsBefore - cell.dropReports;
  return "";
}

void printCell(const Cell& c) {
  const double p50 = bench::Percentile(c.lagMillis, 0.5), p99 = bench::Percentile(c.lagMillis, 0.99);
  const double max = c.lagMillis.empty() ? 0 : *std::max_element(c.lagMillis.begin(), c.lagMillis.end());
  std::printf("%-6s %6d %7zu %9.1f %9.1f %8zu %10.1f %10.1f %10.1f %8zu %8ld %8ld\n", c.delay.c_str(), c.rate, c.edits,
              c.editsPerSecond, c.pushesPerSecond, c.pushes, p50, p99, max, c.dropped, c.dropReports, c.reports);
  std::fflush(stdout);
}

}  // namespace

int main() {
  const long splitRounds = std::max(0L, bench::EnvNumber("SPLIT_ROUNDS", 10));
  const auto splitDelays = bench::EnvNumbers("SPLIT_DELAYS_MS", "0 50");
  const auto rates = bench::EnvNumbers("PUSH_RATES", "40 200");
  const double seconds = static_cast<double>(std::max(1L, bench::EnvNumber("PUSH_SECONDS", 20)));
  const int billCount = static_cast<int>(std::max(1L, bench::EnvNumber("PUSH_BILLS", 100)));
  const int connections = static_cast<int>(std::max(1L, bench::EnvNumber("PUSH_CONNECTIONS", 16)));
  const char* delaySetting = std::getenv("PUSH_DELAYS");
  std::vector<std::string> delays;
  {
    std::string text = delaySetting != nullptr && *delaySetting != '\0' ? delaySetting : "0 50 hung";
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = std::min(text.find(' ', at), text.size());
      if (end > at) delays.push_back(text.substr(at, end - at));
      at = end + 1;
    }
  }

  std::string failure;
  auto venue = bench::Venue::Start(failure, [](fake_cloud::FakeCloud& cloud) {
    cloud.SetStatus("SyncOpenTabsAndProcessPayments",
                    grpc::Status(grpc::StatusCode::UNAVAILABLE, "the bench keeps its open bills"));
  });
  if (!venue) return fail(failure);
  {
    // The register pushes while it knows itself connected, which the front ends' poll of the link tells it.
    bench::Client client(venue->Port(), venue->Employee());
    auto status = client.Send(bench::http::verb::get, "/check_connection/");
    if (status.status != 200 || status.body.find("true") == std::string::npos) {
      return fail("the link's state answered " + std::to_string(status.status) + " " + status.body, venue.get());
    }
  }
  std::printf("== tab pushes: %s, adopted, cloud link up\n", venue->Service().c_str());
  std::fflush(stdout);

  if (splitRounds > 0) {
    std::printf("== split then add: the kept bill's last push at the cloud, %ld rounds per delay\n", splitRounds);
    std::printf("%-9s %8s %8s %8s %8s\n", "delay ms", "add", "split", "delete", "none");
    for (int delay : splitDelays) {
      venue->Cloud().SetDelay("SendDataForExchange", milliseconds(delay));
      std::map<Last, int> counts;
      for (long round = 0; round < splitRounds; ++round) {
        Last last = Last::None;
        if (auto failed = splitThenAdd(*venue, last); !failed.empty()) return fail(failed, venue.get());
        ++counts[last];
      }
      venue->Cloud().SetDelay("SendDataForExchange", milliseconds(0));
      std::printf("%-9d %8d %8d %8d %8d\n", delay, counts[Last::Add], counts[Last::Split], counts[Last::Delete],
                  counts[Last::None]);
      std::fflush(stdout);
    }
  }

  std::printf("== push load: %d bills, %.0f s of edits per cell, %d connections; lag from the edit's answer to "
              "the first push at the cloud that holds it\n",
              billCount, seconds, connections);
  std::printf("%-6s %6s %7s %9s %9s %8s %10s %10s %10s %8s %8s %8s\n", "cloud", "rate", "edits", "edits/s", "pushes/s",
              "pushes", "lag p50", "lag p99", "lag max", "dropped", "drop rep", "reports");
  bool anyReached = false;
  for (const auto& delay : delays) {
    const milliseconds wait = delay == "hung" ? std::chrono::duration_cast<milliseconds>(kHung)
                                              : milliseconds(std::atol(delay.c_str()));
    const std::string name = delay == "hung" ? "hung" : delay + "ms";
    for (int rate : rates) {
      Cell cell;
      if (auto failed = runCell(*venue, name, wait, rate, seconds, billCount, connections, cell); !failed.empty()) {
        return fail(name + " at " + std::to_string(rate) + " edits/s: " + failed, venue.get());
      }
      printCell(cell);
      anyReached |= delay != "hung" && cell.dropped < cell.edits;
    }
  }
  if (!anyReached && !delays.empty() && !(delays.size() == 1 && delays[0] == "hung")) {
    return fail("no edit reached the cloud while it answered", venue.get());
  }
  std::printf("== service log: %ld error reports\n", venue->Reports());
  return 0;
}
