// The cost of adding an item to a bill against the number of other open bills on the bill's table (0, 200
// and 1,000 by default), on the shipped service binary as a venue runs it (bench/venue.h: adopted through
// the fake registration service, the cloud link up at the fake cloud, sync on, prints through the
// printer-service client to the fake printer service).
//
// The cloud serves one room with a table per size. On each table the bench opens, over HTTP, the measured
// bill and then the other bills (GET /bills/:table_id/new), and gives each other bill the catalogue's three
// products, as a table's other bills look. The measured bill gets the first product once; each measured
// add (POST /bills/:bill_uuid/:item_uuid, one keep-alive connection) adds it again, the quantity-raise
// path: the bill read, the repriced bill stored, its journal event and cloud push.
//
// ROUNDS (default 5) rounds; in each, every table in an order that turns from round to round, ADDS
// (default 200) adds one after another, with a short pause before each table so that the previous one's
// journal events and pushes settle. Every answer must be 200 with the bill: the first one that is not is
// printed and the bench fails. Printed per size: the median per-add latency of each round and the round's
// adds per second, median (min-max) over the rounds, and the ratio of the medians to the first size's
// (the goal: flat, about 1).
//
//   tab_edit_bench       BILLS ("0 200 1000") sets the sizes; SERVICE=<binary> measures another build;
//                        Google Benchmark's arguments (run.sh passes them) are ignored.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/rounds.h"
#include "bench/venue.h"

namespace {

int fail(const std::string& what, const bench::Venue* venue = nullptr) {
  if (venue != nullptr) std::fprintf(stderr, "the service's last lines:\n%s\n", venue->LogTail().c_str());
  std::fprintf(stderr, "tab_edit_bench: %s\n", what.c_str());
  return 1;
}

// The catalogue's products.
const std::string kProducts[] = {"d00000000000000000000001", "d00000000000000000000002", "d00000000000000000000003"};

// The table of the `n`-th size.
std::string tableId(std::size_t n) {
  char id[25];
  std::snprintf(id, sizeof id, "0000000000000000ab%06x", static_cast<unsigned>(n + 1) & 0xffffffu);
  return id;
}

// One room holding a table per size.
void serveTables(fake_cloud::FakeCloud& cloud, std::size_t tables) {
  TarnoEndpointAPI_gRPC::WorkPremises premises;
  auto* room = premises.add_rooms();
  room->set_id("0000000000000000ab000000");
  room->set_name("Terrace");
  for (std::size_t n = 0; n < tables; ++n) {
    auto* table = room->add_tables();
    table->set_id(tableId(n));
    table->set_name(std::to_string(n + 1));
  }
  cloud.SetReply("GetWorkPremises", premises);
}

// An add answered with the bill; empty when it was, else what came.
std::string added(const bench::Reply& reply, const std::string& target) {
  // An add that found nothing to add to answers 200 without a bill.
  if (reply.status == 200 && !reply.body.starts_with("{\"bill\":null")) return "";
  return "POST " + target + " answered " + std::to_string(reply.status) + " " + reply.body.substr(0, 300);
}

// Opens a bill on `table`, whose bills so far are `known`; the new bill's uuid (added to `known`), or empty
// with `failure` set.
std::string openBill(bench::Client& client, const std::string& table, std::set<std::string>& known,
                     std::string& failure) {
  auto reply = client.Send(bench::http::verb::get, "/bills/" + table + "/new");
  if (reply.status != 200) {
    failure = "GET /bills/" + table + "/new answered " + std::to_string(reply.status) + " " + reply.body.substr(0, 300);
    return "";
  }
  std::string fresh;
  for (auto& uuid : bench::BillUuids(reply.body)) {
    if (!known.contains(uuid)) fresh = uuid;
  }
  if (fresh.empty() || bench::BillUuids(reply.body).size() != known.size() + 1) {
    failure = "GET /bills/" + table + "/new does not list the table's bills and the new one";
    return "";
  }
  known.insert(fresh);
  return fresh;
}

struct Table {
  int others = 0;
  std::string id;
  std::string bill;  // the measured one
  std::vector<double> millis, perSecond;  // per round
};

}  // namespace

int main() {
  const int rounds = static_cast<int>(std::max(1L, bench::EnvNumber("ROUNDS", 5)));
  const int adds = static_cast<int>(std::max(1L, bench::EnvNumber("ADDS", 200)));
  const std::vector<int> sizes = bench::EnvNumbers("BILLS", "0 200 1000");
  if (sizes.empty() || *std::min_element(sizes.begin(), sizes.end()) < 0) return fail("BILLS takes counts from 0");

  std::string failure;
  auto venue = bench::Venue::Start(failure, [&](fake_cloud::FakeCloud& cloud) { serveTables(cloud, sizes.size()); });
  if (!venue) return fail(failure);
  bench::Client client(venue->Port(), venue->Employee());

  std::vector<Table> tables;
  for (std::size_t n = 0; n < sizes.size(); ++n) {
    Table table{sizes[n], tableId(n), "", {}, {}};
    std::set<std::string> known;
    std::vector<std::string> others;
    table.bill = openBill(client, table.id, known, failure);
    for (int i = 0; i < table.others && failure.empty(); ++i) others.push_back(openBill(client, table.id, known, failure));
    if (!failure.empty()) return fail(failure, venue.get());
    for (const auto& bill : others) {
      for (const auto& product : kProducts) {
        const std::string target = "/bills/" + bill + "/" + product;
        if (auto wrong = added(client.Send(bench::http::verb::post, target, "{}"), target); !wrong.empty()) {
          return fail(wrong, venue.get());
        }
      }
    }
    const std::string first = "/bills/" + table.bill + "/" + kProducts[0];
    if (auto wrong = added(client.Send(bench::http::verb::post, first, "{}"), first); !wrong.empty()) {
      return fail(wrong, venue.get());
    }
    tables.push_back(std::move(table));
  }
  std::printf("== add item against the open bills on its table: %s, adopted, cloud link up; %d rounds of %d adds\n",
              venue->Service().c_str(), rounds, adds);
  std::fflush(stdout);

  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < tables.size(); ++k) {
      Table& table = tables[(k + static_cast<std::size_t>(round)) % tables.size()];
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const std::string target = "/bills/" + table.bill + "/" + kProducts[0];
      std::vector<double> each;
      const auto start = bench::Clock::now();
      for (int i = 0; i < adds; ++i) {
        const auto sent = bench::Clock::now();
        auto reply = client.Send(bench::http::verb::post, target, "{}");
        each.push_back(bench::MillisSince(sent));
        if (auto wrong = added(reply, target); !wrong.empty()) return fail(wrong, venue.get());
      }
      table.perSecond.push_back(adds / (bench::MillisSince(start) / 1000));
      table.millis.push_back(bench::Percentile(each, 0.5));
    }
  }

  std::printf("%12s %24s %22s %10s %14s\n", "other bills", "ms per add (p50)", "adds/s", "ms / first",
              "adds/s / first");
  const double firstMillis = bench::Percentile(tables.front().millis, 0.5);
  const double firstRate = bench::Percentile(tables.front().perSecond, 0.5);
  for (const auto& table : tables) {
    std::printf("%12d %24s %22s %10.2f %14.2f\n", table.others, bench::Spread(table.millis, "%.3f").c_str(),
                bench::Spread(table.perSecond).c_str(), bench::Percentile(table.millis, 0.5) / firstMillis,
                bench::Percentile(table.perSecond, 0.5) / firstRate);
  }
  std::printf("== service log: %ld error reports\n", venue->Reports());
  return 0;
}
