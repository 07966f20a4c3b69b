// Store operations per request on the shipped service binary, as a venue runs it (bench/venue.h: adopted, the
// cloud link up at the fake cloud, prints to the fake printer service), counted from the service's own trace
// spans: its traces go to a fake APM server (testing/fake_apm), and every store operation is one span of type
// "BoltDB" (InOneWrite, the one write that several operations join, is one too and counts as one).
//
// Each round opens a bill without a table, adds the catalogue's first product to it (measured: add item),
// pays its total in cash and issues it with POST /finish_orders/:bill_uuid/:employee_id (measured: issue).
// Each request runs alone in its window: the bench waits before it until the service has sent no trace for
// a while (STORE_OPS_QUIET_MS, 500), and after its answer until the request's transaction has arrived and
// the service is quiet again. In the window the store spans are sorted into
//   in the request     spans of the request's transaction that nest in their parents: a span that ends
//                      after its parent (or the transaction) ended ran on work the request left behind
//   after answering    the other spans of the request's transaction: the background work it started on
//                      its own context (journal events, pushes and prints that carry its trace)
//   other              spans of any other transaction seen in the window (scheduler ticks, cloud
//                      commands)
// Work started on a fresh context (Context::Background(), as the pushes of open bills to the cloud are)
// runs in no transaction: the tracer records none of its spans, and the bench cannot count them.
// Reported per request kind: the median (min-max) over STORE_OPS_ROUNDS (7) rounds of the request and its
// work after answering together, and of each part and each operation name within it. Every answer must be
// what the venue expects (200, a bill with its total, "success"): the first one that is not is printed and
// the bench fails.
//
//   store_ops_bench               SERVICE=<binary> counts another build
// Google Benchmark's flags (run.sh passes them) are ignored.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/venue.h"
#include "testing/fake_apm/fake_apm.h"

namespace {

using Millis = std::chrono::milliseconds;

constexpr std::string_view kStoreSpanType = "BoltDB";
// Timestamps are whole microseconds of the wall clock and durations come from the monotonic clock: a span
// that ends this close after its parent still nested in it.
constexpr double kNestingSlackMicros = 50;

int fail(const std::string& what, const bench::Venue* venue = nullptr) {
  if (venue != nullptr) std::fprintf(stderr, "the service's last lines:\n%s\n", venue->LogTail().c_str());
  std::fprintf(stderr, "store_ops_bench: %s\n", what.c_str());
  return 1;
}

// Store operations by name.
using Counts = std::map<std::string, double>;

double total(const Counts& counts) {
  double sum = 0;
  for (const auto& [name, n] : counts) sum += n;
  return sum;
}

// What one measured request's window held.
struct Window {
  std::string transaction;  // the request's transaction name
  Counts inRequest, afterAnswering, other;
  std::set<std::string> otherTransactions;  // ids
  std::int64_t dropped = 0;                 // spans the tracer dropped from the request's transaction
};

// Waits until the service has sent no trace event for `quiet` and, when `request` is set, a transaction of
// type "request" arrived from position `mark` on; false when that takes longer than a minute.
bool settle(const fake_apm::Server& apm, std::size_t mark, bool request, Millis quiet) {
  const auto deadline = bench::Clock::now() + std::chrono::minutes(1);
  std::size_t seen = apm.EventCount();
  auto since = bench::Clock::now();
  while (bench::Clock::now() < deadline) {
    std::this_thread::sleep_for(Millis(10));
    const std::size_t now = apm.EventCount();
    if (now != seen) {
      seen = now;
      since = bench::Clock::now();
      continue;
    }
    if (bench::Clock::now() - since < quiet) continue;
    if (!request) return true;
    const auto events = apm.EventsSince(mark);
    if (std::any_of(events.begin(), events.end(), [](const auto& e) { return e.Transaction && e.Type == "request"; })) {
      return true;
    }
  }
  return false;
}

// True when `span` nests in every ancestor up to the transaction `tx`: it ended by the time its parent did.
bool nests(const fake_apm::Event& span, const fake_apm::Event& tx, const std::map<std::string, fake_apm::Event>& byId) {
  const fake_apm::Event* child = &span;
  while (child->Id != tx.Id) {
    auto parent = byId.find(child->ParentId);
    // A parent that never arrived: the transaction bounds the span instead.
    const fake_apm::Event& bound = parent == byId.end() ? tx : parent->second;
    if (child->End() > bound.End() + kNestingSlackMicros) return false;
    child = &bound;
  }
  return true;
}

// Sorts the window's store spans (events from `mark` on) as the header says; the failure in `failure`.
Window sort(const std::vector<fake_apm::Event>& events, std::string& failure) {
  Window out;
  const fake_apm::Event* tx = nullptr;
  std::map<std::string, fake_apm::Event> byId;
  for (const auto& e : events) {
    byId[e.Id] = e;
    if (!e.Transaction || e.Type != "request") continue;
    if (tx != nullptr) {
      failure = "two requests in one window: " + tx->Name + " and " + e.Name;
      return out;
    }
    tx = &e;
  }
  if (tx == nullptr) {
    failure = "the request's transaction never reached the APM server";
    return out;
  }
  out.transaction = tx->Name + " (" + tx->Result + ")";
  out.dropped = tx->SpansDropped;
  for (const auto& e : events) {
    if (e.Transaction) {
      if (e.Id != tx->Id) out.otherTransactions.insert(e.Id);
      continue;
    }
    if (e.Type != kStoreSpanType) continue;
    if (e.TransactionId != tx->Id) {
      out.other[e.Name] += 1;
      out.otherTransactions.insert(e.TransactionId);
    } else {
      (nests(e, *tx, byId) ? out.inRequest : out.afterAnswering)[e.Name] += 1;
    }
  }
  return out;
}

// Runs `send` (empty, or the failure) alone in a window and sorts what the window held.
template <class Send>
Window measure(const fake_apm::Server& apm, Millis quiet, Send send, std::string& failure) {
  if (!settle(apm, 0, false, quiet)) {
    failure = "the service never went quiet before the request";
    return {};
  }
  const std::size_t mark = apm.EventCount();
  if (failure = send(); !failure.empty()) return {};
  if (!settle(apm, mark, true, quiet)) {
    failure = "the request's transaction never reached the APM server";
    return {};
  }
  return sort(apm.EventsSince(mark), failure);
}

// "median (min-max)" of one part over the rounds, by name; names that a round lacks count 0 there.
void printPart(const char* label, const std::vector<Window>& rounds, Counts Window::*part) {
  std::vector<double> totals;
  std::set<std::string> names;
  for (const auto& w : rounds) {
    totals.push_back(total(w.*part));
    for (const auto& [name, n] : w.*part) names.insert(name);
  }
  struct Row {
    std::string name;
    std::vector<double> counts;
    double median;
  };
  std::vector<Row> rows;
  for (const auto& name : names) {
    Row row{name, {}, 0};
    for (const auto& w : rounds) {
      auto it = (w.*part).find(name);
      row.counts.push_back(it == (w.*part).end() ? 0 : it->second);
    }
    row.median = bench::Percentile(row.counts, 0.5);
    rows.push_back(std::move(row));
  }
  std::sort(rows.begin(), rows.end(),
            [](const Row& a, const Row& b) { return a.median != b.median ? a.median > b.median : a.name < b.name; });
  std::printf("  %-46s %14s\n", label, bench::Spread(totals).c_str());
  for (const auto& row : rows) std::printf("    %-44s %14s\n", row.name.c_str(), bench::Spread(row.counts).c_str());
}

void printKind(const char* kind, const std::vector<Window>& rounds) {
  std::printf("%s: %s\n", kind, rounds.empty() ? "-" : rounds.front().transaction.c_str());
  std::vector<double> both;
  for (const auto& w : rounds) both.push_back(total(w.inRequest) + total(w.afterAnswering));
  std::printf("  %-46s %14s\n", "in the request and after answering", bench::Spread(both).c_str());
  printPart("in the request", rounds, &Window::inRequest);
  printPart("after answering", rounds, &Window::afterAnswering);
  std::vector<double> transactions;
  std::int64_t dropped = 0;
  for (const auto& w : rounds) {
    transactions.push_back(static_cast<double>(w.otherTransactions.size()));
    dropped += w.dropped;
  }
  const std::string label = "other transactions (" + bench::Spread(transactions) + " of them)";
  printPart(label.c_str(), rounds, &Window::other);
  if (dropped > 0) std::printf("  the tracer dropped %lld spans of these requests: the counts are short\n",
                               static_cast<long long>(dropped));
}

}  // namespace

int main() {
  const long rounds = std::max(1L, bench::EnvNumber("STORE_OPS_ROUNDS", 7));
  const Millis quiet(std::max(50L, bench::EnvNumber("STORE_OPS_QUIET_MS", 500)));
  fake_apm::Server apm;
  std::string failure;
  auto venue = bench::Venue::Start(failure, {}, apm.Url());
  if (!venue) return fail(failure);
  std::printf("== store operations per request: %s, adopted, cloud link up, traces to a fake APM server; "
              "%ld rounds\n", venue->Service().c_str(), rounds);
  std::fflush(stdout);

  bench::Client client(venue->Port(), venue->Employee());
  std::vector<Window> adds, issues;
  for (long round = 1; round <= rounds; ++round) {
    bench::OpenedBill bill = bench::NewBill(client);
    if (!bill.failure.empty()) return fail(bill.failure, venue.get());
    adds.push_back(measure(apm, quiet, [&] { return bench::AddProduct(client, bill); }, failure));
    if (!failure.empty()) return fail("add item: " + failure, venue.get());
    if (auto why = bench::PayInCash(client, bill); !why.empty()) return fail(why, venue.get());
    const std::string target = "/finish_orders/" + bill.uuid + "/" + venue->Employee();
    issues.push_back(measure(apm, quiet, [&]() -> std::string {
      auto reply = client.Send(bench::http::verb::post, target);
      if (reply.status == 200 && reply.body.find("\"success\"") != std::string::npos) return "";
      return "POST " + target + " answered " + std::to_string(reply.status) + " " + reply.body.substr(0, 300);
    }, failure));
    if (!failure.empty()) return fail("issue: " + failure, venue.get());
    std::printf("round %ld: add item %.0f in the request + %.0f after; issue %.0f + %.0f\n", round,
                total(adds.back().inRequest), total(adds.back().afterAnswering), total(issues.back().inRequest),
                total(issues.back().afterAnswering));
    std::fflush(stdout);
  }

  std::printf("== store operations (spans of type \"BoltDB\"), median (min-max) of %ld rounds\n", rounds);
  printKind("add item", adds);
  printKind("issue", issues);
  std::printf("== service log: %ld error reports\n", venue->Reports());
  return 0;
}
