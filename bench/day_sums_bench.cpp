// The cash-up's expected amounts (GET /deposit_specification/) and the day's issued-bill list (POST
// /finish_orders/find_bills/filter for the day) on the shipped service binary, on a day of 1,000 and a day of
// 10,000 bills, each against the bare engine walk of the same range with the same full decode of every bill
// (issued_bills_file.h's RawStore, its best case: the engine opened once, each bill dropped at once).
//
// The service runs as a venue runs it (bench/venue.h: adopted through the fake registration service, the
// cloud link up at the fake cloud, prints through the printer-service client to the fake printer service);
// the cloud also serves the cash-up settings (on, the drawer counted in cash), the register's zone (UTC) and
// the employee's rights to list every bill of a day. Per size, a venue of its own: once it is adopted the
// service is stopped, the day's bills are written into its store file in-process (the bills of
// issued_bills_file.h: two lines and one cash payment of 4.00 each, sent and fiscalised, today from 08:00
// to 22:00 UTC, all the employee's), the file is copied for the baseline (the running service holds the
// file's lock), and the service is started again on the file, adopted. The employee's cash-up of the day is
// saved over HTTP with a start amount of 100.00.
//
// Memory: the service's resident memory (/proc/<pid>/status: VmRSS and its anonymous part RssAnon) before
// the first call, after ten cash-ups and after ten lists more, and its highest (VmHWM). The store's map is
// file-backed: the pages a walk touched stay in VmRSS as long as the system keeps them cached.
//
// Speed: ROUNDS (default 7) rounds; in each, every measure one after another, in an order that turns from
// round to round, each the median of CALLS (default 5) calls; the routes over one keep-alive connection.
// Every answer is checked (status 200, the cash-up's amount, the list's length); any other stops the bench.
// Beside the baseline, the same walk with each bill also encoded as the list sends it: the least a list
// that answers every bill of the day can cost. Printed: each measure's median over the rounds with its
// spread (min-max) and the ratio of the medians to the raw walk's (goal: the routes within 2x), and the
// memory after / before (goal: within 1.5x).
//
//   day_sums_bench       BILLS ("1000 10000") sets the sizes; SERVICE=<binary> measures another build;
//                        Google Benchmark's arguments (run.sh passes them) are ignored.
#include <boost/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/issued_bills_file.h"
#include "bench/rounds.h"
#include "bench/venue.h"
#include "libs/platform/json/codec.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"

namespace {

using DataStructures::IssuedBill;
using platform::Time;

constexpr std::int64_t kStartAmount = 100'000'000;  // 100.00
constexpr std::int64_t kBillTotal = 4'000'000;      // each bill of issued_bills_file.h
// The goals: each route within 2 times the raw walk, the memory after the calls within 1.5 times before.
constexpr double kRouteGoal = 2;
constexpr double kMemoryGoal = 1.5;

int fail(const std::string& what, const bench::Venue* venue = nullptr) {
  if (venue != nullptr) std::fprintf(stderr, "the service's last lines:\n%s\n", venue->LogTail().c_str());
  std::fprintf(stderr, "day_sums_bench: %s\n", what.c_str());
  return 1;
}

// Today in UTC, the register's zone.
Time dayStart() {
  const auto today = Time::Now().UTC().Civil();
  return Time::Date(today.year, today.month, today.day, 0, 0, 0, 0, platform::Zone::UTC());
}
Time dayEnd() { return dayStart().Add(std::chrono::hours(24)).Add(std::chrono::nanoseconds(-1)); }

// What the cloud serves beyond the venue: the cash-up settings, the register in UTC, and the employee's
// rights to issued bills, every employee's bills and other days.
void serveDaySums(fake_cloud::FakeCloud& cloud) {
  namespace pb = ::TarnoEndpointAPI_gRPC;
  auto cashRegister = bench::Venue::CashRegister();
  cashRegister.set_timezone("UTC");
  cloud.SetReply("GetCashRegister", cashRegister);
  pb::DepositSpecificationConfig config;
  config.set_enabled(true);
  config.mutable_deposit_specification_payment_type()->set_payment_type_id(std::string(bench::kCashPaymentTypeId));
  cloud.SetReply("GetDepositSpecificationConfiguration", config);
  pb::Employees employees;
  auto* employee = employees.add_employees();
  employee->set_id(std::string(fake_cloud::kCatalogueEmployeeId));
  employee->set_name("Ana");
  employee->set_access_pin("1234");
  auto* group = employee->mutable_employee_permission_group();
  group->set_id("00000000000000000000c0d5");
  group->set_name("Managers");
  for (std::int64_t permission : {100, 102, 103, 104}) group->add_permissions(permission);
  cloud.SetReply("GetEmployees", employees);
}

// The day's `count` bills, the employee's, from 08:00 to 22:00.
platform::List<IssuedBill> billsOfToday(int count, const std::string& employee) {
  platform::List<IssuedBill> bills;
  const auto step = std::chrono::microseconds(14LL * 3600 * 1000000 / count);
  const Time opening = dayStart().Add(std::chrono::hours(8));
  for (int i = 0; i < count; ++i) {
    IssuedBill bill = bench_issued_bills::makeBill(0, i);
    char uuid[40];
    std::snprintf(uuid, sizeof uuid, "%08x-0000-4000-8000-%012x", static_cast<unsigned>(i * 2654435761u),
                  static_cast<unsigned>(i));
    bill.UUId = uuid;
    bill.BillIdentifier = i + 1;
    bill.BillBusinessUnitId = "PP1";
    bill.Employee.Id = *platform::ObjectId::FromHex(employee);
    bill.PaymentTypes[0].PaymentTypeID = *platform::ObjectId::FromHex(bench::kCashPaymentTypeId);
    bill.Timestamp = opening.Add(step * i);
    bills.push_back(std::move(bill));
  }
  return bills;
}

// Writes the day's bills into the stopped service's store file.
platform::Result<void> seed(const std::string& path, int count, const std::string& employee) {
  ::setenv("DB_PATH", path.c_str(), 1);
  auto db = BoltDB::BoltDB::New();
  if (!db) return platform::Fail(db.error());
  if (auto r = (*db)->Init(); !r) return r;
  if (auto r = (*db)->CreateIssuedBills(platform::Context(), billsOfToday(count, employee)); !r) return r;
  return (*db)->Close();
}

enum class measure { CashUp, List, Raw, RawEncode };
const measure kMeasures[] = {measure::CashUp, measure::List, measure::Raw, measure::RawEncode};
const char* nameOf(measure m) {
  switch (m) {
    case measure::CashUp: return "cash-up";
    case measure::List: return "day's list";
    case measure::Raw: return "raw walk+decode";
    case measure::RawEncode: return "raw walk+decode+encode";
  }
  return "";
}

// A field of /proc/<pid>/status in kB; -1 when it cannot be read.
long status(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

// The day of `bills` bills on an adopted service, and the baseline's copy of its store file.
class Day {
 public:
  Day(const bench::Venue& venue, int bills, const std::string& copy)
      : client_(venue.Port(), venue.Employee()), bills_(bills), raw_(copy) {
    const std::string day = dayStart().Format().substr(0, 10);
    filter_ = R"({"timestamp":{"start":")" + day + R"(T12:00:00Z","end":")" + day + R"(T12:00:00Z"}})";
  }

  // One call of `m`: empty when it answered right, else what went wrong.
  std::string Call(measure m) {
    switch (m) {
      case measure::CashUp: return cashUp();
      case measure::List: return list();
      case measure::Raw: return raw(false);
      case measure::RawEncode: return raw(true);
    }
    return "unknown measure";
  }

  // The call's milliseconds up to its answer (the check comes after); negative with `failure` set.
  double Timed(measure m, std::string& failure) {
    const auto start = bench::Clock::now();
    failure = Call(m);
    return failure.empty() ? std::chrono::duration<double, std::milli>(answered_ - start).count() : -1;
  }

 private:
  // The employee's takings in cash (every bill of the day) and the start amount.
  std::int64_t expected() const { return std::int64_t{bills_} * kBillTotal + kStartAmount; }

  std::string cashUp() {
    auto reply = client_.Send(bench::http::verb::get, "/deposit_specification/");
    answered_ = bench::Clock::now();
    std::string wrong;
    if (reply.status != 200) {
      wrong = "GET /deposit_specification/ answered " + std::to_string(reply.status) + " " + reply.body.substr(0, 300);
    } else {
      boost::system::error_code ec;
      auto answer = boost::json::parse(reply.body, ec);
      const boost::json::value* amount = nullptr;
      if (!ec && answer.is_object()) {
        const auto* data = answer.as_object().if_contains("data");
        const auto* amounts = data != nullptr && data->is_object() ? data->as_object().if_contains("final_amounts")
                                                                   : nullptr;
        if (amounts != nullptr && amounts->is_array() && amounts->as_array().size() == 1 &&
            amounts->as_array()[0].is_object()) {
          amount = amounts->as_array()[0].as_object().if_contains("amount");
        }
      }
      if (amount == nullptr || !amount->is_number() || amount->to_number<std::int64_t>() != expected()) {
        wrong = "the cash-up does not expect " + std::to_string(expected()) + ": " + reply.body.substr(0, 300);
      }
    }
    return wrong;
  }

  std::string list() {
    auto reply = client_.Send(bench::http::verb::post, "/finish_orders/find_bills/filter", filter_);
    answered_ = bench::Clock::now();
    std::string wrong;
    if (reply.status != 200) {
      wrong = "POST /finish_orders/find_bills/filter answered " + std::to_string(reply.status) + " " +
              reply.body.substr(0, 300);
    } else if (const auto listed = bench::BillUuids(reply.body).size(); static_cast<int>(listed) != bills_) {
      wrong = "the day's list holds " + std::to_string(listed) + " bills, not " + std::to_string(bills_);
    }
    return wrong;
  }

  // The bare walk and decode; with `encode`, each bill also encoded as the list sends it.
  std::string raw(bool encode) {
    int n = 0;
    std::string body;
    const bool walked = raw_.Walk(dayStart().Format(), dayEnd().Format(), [&](IssuedBill&& bill) {
      if (!bill.UUId.empty()) ++n;
      if (!encode) return;
      if (auto one = platform::json::Encode(bill)) body.append(*one).push_back(',');
    });
    answered_ = bench::Clock::now();
    if (!walked) return "the raw walk failed";
    return n == bills_ ? "" : "the raw walk found " + std::to_string(n) + " bills, not " + std::to_string(bills_);
  }

  bench::Client client_;
  int bills_;
  bench_issued_bills::RawStore raw_;
  std::string filter_;
  bench::Clock::time_point answered_;  // when the last call had its answer
};

struct Memory {
  long before = 0, afterCashUps = 0, afterLists = 0, peak = 0, anonBefore = 0, anonAfterCashUps = 0,
       anonAfterLists = 0;
};

// The venue of one size, its bills seeded and the service running on them again; empty or the failure.
std::string prepare(std::unique_ptr<bench::Venue>& venue, int bills, std::string& copy) {
  std::string failure;
  venue = bench::Venue::Start(failure, serveDaySums);
  if (!venue) return failure;
  venue->Stop();
  if (auto seeded = seed(venue->Store(), bills, venue->Employee()); !seeded) {
    return "seeding the bills: " + seeded.error().Message();
  }
  copy = venue->Folder() + "/raw-copy.db";
  std::error_code ec;
  std::filesystem::copy_file(venue->Store(), copy, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return "copying the store file: " + ec.message();
  if (!venue->Restart(failure)) return failure;
  bench::Client client(venue->Port(), venue->Employee());
  auto saved = client.Send(bench::http::verb::post, "/deposit_specification/",
                           R"({"data":{"start_amount":)" + std::to_string(kStartAmount) + "}}");
  if (saved.status != 200) {
    return "saving the cash-up answered " + std::to_string(saved.status) + " " + saved.body.substr(0, 300);
  }
  // The start's own work (the cloud link's first exchanges) settles before anything is measured.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  return "";
}

}  // namespace

int main() {
  const int rounds = static_cast<int>(std::max(1L, bench::EnvNumber("ROUNDS", 7)));
  const int calls = static_cast<int>(std::max(1L, bench::EnvNumber("CALLS", 5)));
  const std::vector<int> sizes = bench::EnvNumbers("BILLS", "1000 10000");

  std::map<int, std::map<measure, std::vector<double>>> times;
  std::map<int, Memory> memory;
  std::string service;
  for (int bills : sizes) {
    if (bills < 1) return fail("BILLS takes counts of at least 1");
    std::unique_ptr<bench::Venue> venue;
    std::string copy;
    if (auto failed = prepare(venue, bills, copy); !failed.empty()) return fail(failed, venue.get());
    service = venue->Service();
    Day day(*venue, bills, copy);
    const pid_t pid = venue->Pid();

    Memory& m = memory[bills];
    m.before = status(pid, "VmRSS");
    m.anonBefore = status(pid, "RssAnon");
    for (measure route : {measure::CashUp, measure::List}) {
      for (int i = 0; i < 10; ++i) {
        if (auto wrong = day.Call(route); !wrong.empty()) return fail(wrong, venue.get());
      }
      (route == measure::CashUp ? m.afterCashUps : m.afterLists) = status(pid, "VmRSS");
      (route == measure::CashUp ? m.anonAfterCashUps : m.anonAfterLists) = status(pid, "RssAnon");
    }
    m.peak = status(pid, "VmHWM");

    for (int round = 0; round < rounds; ++round) {
      for (std::size_t k = 0; k < std::size(kMeasures); ++k) {
        const measure which = kMeasures[(k + static_cast<std::size_t>(round)) % std::size(kMeasures)];
        std::vector<double> each;
        for (int c = 0; c < calls; ++c) {
          std::string failure;
          const double took = day.Timed(which, failure);
          if (took < 0) return fail(failure, venue.get());
          each.push_back(took);
        }
        times[bills][which].push_back(bench::Percentile(each, 0.5));
      }
    }
    if (!venue->Running()) return fail("the service stopped", venue.get());
  }

  std::printf("== day sums: %s, adopted, cloud link up; %d rounds, each measure the median of %d calls (ms); "
              "median (min-max) of the rounds\n",
              service.c_str(), rounds, calls);
  std::printf("%7s %-24s %26s %10s\n", "bills", "measure", "ms per call", "/raw");
  for (int bills : sizes) {
    const double raw = bench::Percentile(times[bills][measure::Raw], 0.5);
    for (measure which : kMeasures) {
      const auto& t = times[bills][which];
      const double ratio = bench::Percentile(t, 0.5) / raw;
      // The routes have the goal; the baselines are what it is measured against.
      const bool route = which == measure::CashUp || which == measure::List;
      const std::string verdict = route ? "  " + bench::Verdict("within 2x", ratio <= kRouteGoal) : "";
      std::printf("%7d %-24s %26s %10.2f%s\n", bills, nameOf(which), bench::Spread(t, "%.2f").c_str(), ratio,
                  verdict.c_str());
    }
  }
  std::printf("\n== the service's resident memory in kB: before the first call, after ten cash-ups, after ten "
              "lists more; VmHWM the highest\n");
  std::printf("%7s %10s %12s %8s %12s %8s %10s %10s %12s %12s\n", "bills", "VmRSS", "cash-ups", "/before",
              "lists", "/before", "VmHWM", "anon", "anon c-ups", "anon lists");
  for (int bills : sizes) {
    const Memory& m = memory[bills];
    const auto ratio = [&](long after) { return static_cast<double>(after) / static_cast<double>(m.before); };
    const double most = std::max(ratio(m.afterCashUps), ratio(m.afterLists));
    std::printf("%7d %10ld %12ld %8.2f %12ld %8.2f %10ld %10ld %12ld %12ld  %s\n", bills, m.before, m.afterCashUps,
                ratio(m.afterCashUps), m.afterLists, ratio(m.afterLists), m.peak, m.anonBefore, m.anonAfterCashUps,
                m.anonAfterLists, bench::Verdict("within 1.5x", most <= kMemoryGoal).c_str());
  }
  return 0;
}
