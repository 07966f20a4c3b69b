// The cash-up's expected amounts (GET /deposit_specification/) and the day's issued-bill list (POST
// /finish_orders/find_bills/filter for the day) on a day of 1,000 and a day of 10,000 bills, each against
// the bare engine walk of the same range with the same full decode of every bill (issued_bills_file.h's
// RawStore, its best case: each bill dropped at once).
//
// The store: four days in UTC, 500, 1,000, 10,000 and 500 bills (the bills of issued_bills_file.h, eight
// employees, one cash payment each), the register's business day from midnight UTC. The cash-up is the one
// of the first employee (an eighth of the bills); the list is a manager's, every bill of the day. Each
// answer is checked (the cash-up's sum, the list's length) and encoded as the route sends it.
//
// Beside the baseline, the same walk with each bill also encoded as the list sends it: the least a list
// that answers every bill of the day can cost.
//
// Speed: ROUNDS (default 7) rounds; in each, every measure of a size one after another, in an order that
// turns from round to round, each the median of CALLS (default 5) calls. Printed: each measure's median
// over the rounds with its spread (min-max) and the ratio of the medians to the raw walk's. Beside the
// routes, as they worked before they streamed: the sorted list of the day read whole, then summed
// (cash-up) or filtered into a copy (list).
//
// The allocator's thresholds are pinned as the service pins them (main.cpp).
//
// Memory: each measure in a fresh process of its own (this program again), the store opened and one call made on the last day (500 bills) for what a
// first call sets up for good; then resident memory (VmRSS and its anonymous part) before and after ten
// calls on the measured day, the answers dropped, and the highest VmRSS of the process (VmHWM). The
// store's map is file-backed: the pages a walk touched stay in VmRSS as the system's page cache.
//
//   day_sums_bench            (Google Benchmark's arguments from run.sh are ignored)
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/issued_bills_file.h"
#include "bench/rounds.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/kv/temp_dir.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/Logic/controller.h"
#include "onpremise-api/pkg/Allocator/allocator.h"
#include "onpremise-api/pkg/usercontext/usercontext.h"

namespace {

using Clock = std::chrono::steady_clock;
using DataStructures::IssuedBill;
using platform::ObjectId;
using platform::Time;

constexpr const char* kSet = "database_A";
const int kDayBills[] = {500, 1000, 10000, 500};
const ObjectId kUnit = bench_issued_bills::fixedId('f', 1);
const ObjectId kCashier = bench_issued_bills::fixedId('e', 0);
const ObjectId kManager = bench_issued_bills::fixedId('e', 9);

int fail(const std::string& what) {
  std::fprintf(stderr, "day_sums_bench: %s\n", what.c_str());
  return 1;
}

Time dayStart(int day) { return Time::Date(2024, 3, 1 + day, 0, 0, 0, 0, platform::Zone::UTC()); }
Time dayEnd(int day) { return dayStart(day + 1).Add(std::chrono::nanoseconds(-1)); }
// The day with `bills` bills, the last of those with the same number.
int dayOf(int bills) {
  for (int day = 3; day >= 0; --day) {
    if (kDayBills[day] == bills) return day;
  }
  return 0;
}

// The bills of `day`, from 08:00 to 22:00.
platform::List<IssuedBill> billsOf(int day) {
  const int n = kDayBills[day];
  platform::List<IssuedBill> bills;
  const auto step = std::chrono::microseconds(14LL * 3600 * 1000000 / n);
  for (int i = 0; i < n; ++i) {
    IssuedBill bill = bench_issued_bills::makeBill(day, i);
    char uuid[40];
    std::snprintf(uuid, sizeof uuid, "%08x-0000-4000-8000-%012x", static_cast<unsigned>(i * 2654435761u),
                  static_cast<unsigned>(day * 100000 + i));
    bill.UUId = uuid;
    bill.BillIdentifier = day * 100000 + i;
    bill.Timestamp = dayStart(day).Add(std::chrono::hours(8)).Add(step * i);
    bills.push_back(std::move(bill));
  }
  return bills;
}

platform::Result<void> seed(const std::string& path) {
  ::setenv("DB_PATH", path.c_str(), 1);
  auto db = BoltDB::BoltDB::New();
  if (!db) return platform::Fail(db.error());
  if (auto r = (*db)->Init(); !r) return r;
  platform::Context ctx;
  if (auto r = (*db)->SetUpSchema(ctx, kSet); !r) return r;
  if (auto r = (*db)->UpdateDatabaseConfig(ctx, kSet, "database_B"); !r) return r;
  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Timezone = "UTC";
  cashRegister.BusinessUnit.Id = kUnit;
  cashRegister.BusinessUnit.BusinessUnitCode = "pp1";
  cashRegister.BusinessUnit.ClosingTime = Time::Date(2000, 1, 1, 0, 0, 0, 0, platform::Zone::UTC());
  if (auto r = (*db)->CreateCashRegister(ctx, kSet, cashRegister); !r) return r;
  DataStructures::PaymentType cash;
  cash.Id = bench_issued_bills::fixedId('c', 0);
  cash.Name = "Gotovina";
  if (auto r = (*db)->CreatePaymentTypes(ctx, {cash}, kSet); !r) return r;
  auto config = DataStructures::DepositSpecificationConfig::GetEmpty();
  config.Enabled = true;
  config.DepositSpecificationPaymentType.PaymentTypeId = cash.Id;
  if (auto r = (*db)->CreateDepositSpecificationConfiguration(ctx, config, kSet); !r) return r;
  DataStructures::Employee manager;
  manager.Id = kManager;
  manager.EmployeePermissionGroup.Permissions = {Logic::Core::PermissionIssuedBills,
                                                 Logic::Core::PermissionViewAllBills,
                                                 Logic::Core::PermissionViewHistory};
  DataStructures::Employee cashier;
  cashier.Id = kCashier;
  cashier.EmployeePermissionGroup.Permissions = {Logic::Core::PermissionIssuedBills};
  if (auto r = (*db)->CreateEmployees(ctx, {manager, cashier}, kSet); !r) return r;
  for (int day = 0; day < 4; ++day) {
    // The cashier's cash-up of the day, started with 100.00.
    auto deposit = DataStructures::DepositSpecification::GetNew(kCashier);
    deposit.BusinessUnitId = kUnit;
    deposit.ModificationInfo.CreatedBy = kCashier;
    deposit.ModificationInfo.CreatedAt = dayStart(day).Add(std::chrono::hours(7));
    deposit.Data.StartAmount = 100'000'000;
    (*db)->SetClockForTesting([day] { return dayStart(day).Add(std::chrono::hours(7)); });
    if (auto r = (*db)->CreateOrUpdateDepositSpecification(ctx, kSet, deposit); !r) return r;
    if (auto r = (*db)->CreateIssuedBills(ctx, billsOf(day)); !r) return r;
  }
  return (*db)->Close();
}

enum class measure { Raw, RawEncode, CashUp, CashUpBefore, List, ListBefore };
const char* nameOf(measure m) {
  switch (m) {
    case measure::Raw: return "raw walk+decode";
    case measure::RawEncode: return "raw walk+decode+encode";
    case measure::CashUp: return "cash-up";
    case measure::CashUpBefore: return "cash-up, whole list";
    case measure::List: return "day's list";
    case measure::ListBefore: return "day's list, whole list";
  }
  return "";
}
const measure kMeasures[] = {measure::Raw,          measure::RawEncode, measure::CashUp,
                             measure::CashUpBefore, measure::List,      measure::ListBefore};

// What the HTTP server does after writing an answer of at least 1 MiB (HTTP_API/server.cpp), the answer
// and the records it was made from freed.
void afterAnswer(std::size_t bytes) {
  if (bytes >= 1024 * 1024) Allocator::ReturnFreeMemory();
}

// The store open with a controller over it, its clock at noon of the day with `bills` bills.
class Service {
 public:
  static platform::Result<std::unique_ptr<Service>> Open(const std::string& path, int bills) {
    ::setenv("DB_PATH", path.c_str(), 1);
    auto db = BoltDB::BoltDB::New();
    if (!db) return platform::Fail(db.error());
    auto service = std::unique_ptr<Service>(new Service(*db, bills));
    return service;
  }
  ~Service() {
    controller_.reset();
    (void)db_->Close();
  }

  // One call of `m`; false when it failed or answered wrong figures.
  bool Call(measure m) {
    switch (m) {
      case measure::Raw: return raw(false);
      case measure::RawEncode: return raw(true);
      case measure::CashUp: return cashUp();
      case measure::CashUpBefore: return cashUpBefore();
      case measure::List: return list();
      case measure::ListBefore: return listBefore();
    }
    return false;
  }

 private:
  Service(std::shared_ptr<BoltDB::BoltDB> db, int bills) : db_(std::move(db)), bills_(bills), day_(dayOf(bills)) {
    const Time noon = dayStart(day_).Add(std::chrono::hours(12));
    db_->SetClockForTesting([noon] { return noon; });
    Logic::Collaborators with;
    with.db = db_;
    controller_ = std::make_shared<Logic::Controller>(std::move(with));
    controller_->Area<Logic::Core>().SetClockForTesting([noon] { return noon; });
  }

  platform::Context as(const ObjectId& employee) const {
    return platform::Context().WithValue(usercontext::UserIdCtxKey, employee);
  }
  // The cashier's takings: every eighth bill of the day, the first included, of 4.00 each, and the start
  // amount.
  std::int64_t expected() const { return std::int64_t{(bills_ + 7) / 8} * 4'000'000 + 100'000'000; }

  // The bare walk and decode; with `encode`, each bill also encoded as the list would send it.
  bool raw(bool encode) {
    // A raw engine on the file of an open store would break the store's locks: it gets the file alone.
    (void)db_->Close();
    bench_issued_bills::RawStore store(std::getenv("DB_PATH"));
    std::int64_t n = 0;
    std::string body;
    const bool walked = store.Walk(dayStart(day_).Format(), dayEnd(day_).Format(), [&](IssuedBill&& bill) {
      if (!bill.UUId.empty()) ++n;
      if (!encode) return;
      if (auto one = platform::json::Encode(bill)) body.append(*one).push_back(',');
    });
    return walked && n == bills_;
  }
  bool cashUp() {
    auto deposit = controller_->Area<Logic::Backoffice>().GetDepositSpecification(as(kCashier));
    if (!deposit) std::fprintf(stderr, "cash-up: %s\n", deposit.error().Message().c_str());
    if (!deposit || deposit->Data.FinalAmounts.size() != 1) return false;
    auto body = platform::json::Encode(*deposit);
    if (deposit->Data.FinalAmounts[0].Amount != expected()) {
      std::fprintf(stderr, "cash-up: %ld, not %ld\n", static_cast<long>(deposit->Data.FinalAmounts[0].Amount),
                   static_cast<long>(expected()));
    }
    return body && deposit->Data.FinalAmounts[0].Amount == expected();
  }
  bool cashUpBefore() {
    platform::Context ctx;
    auto bills = db_->GetIssuedBillsSortedInRange(ctx, kCashier, dayStart(day_), dayEnd(day_));
    if (!bills) return false;
    std::map<ObjectId, std::int64_t> sums;
    std::map<ObjectId, std::string> names;
    for (const auto& bill : *bills) {
      for (const auto& payment : bill.PaymentTypes) {
        sums[payment.PaymentTypeID] += payment.TotalPrice;
        if (auto& name = names[payment.PaymentTypeID]; name.empty()) name = payment.Name;
      }
    }
    return sums[bench_issued_bills::fixedId('c', 0)] + 100'000'000 == expected();
  }
  DataStructures::Filter dayFilter() const {
    DataStructures::Filter filter;
    filter.Timestamp.Start = dayStart(day_).Add(std::chrono::hours(12));
    filter.Timestamp.End = filter.Timestamp.Start;
    return filter;
  }
  bool list() {
    std::size_t bytes = 0;
    {
      auto bills = controller_->Area<Logic::Issuing>().GetIssuedBillsByFilter(as(kManager), dayFilter());
      if (!bills || static_cast<int>(bills->size()) != bills_) return false;
      auto body = platform::json::Encode(*bills);
      if (!body) return false;
      bytes = body->size();
    }
    afterAnswer(bytes);
    return true;
  }
  bool listBefore() {
    std::size_t bytes = 0;
    {
      platform::Context ctx;
      auto bills = db_->GetIssuedBillsSortedInRange(ctx, ObjectId(), dayStart(day_), dayEnd(day_));
      if (!bills) return false;
      auto kept = Logic::Issuing::applyFilter(*bills, dayFilter());
      if (static_cast<int>(kept.size()) != bills_) return false;
      auto body = platform::json::Encode(kept);
      if (!body) return false;
      bytes = body->size();
    }
    afterAnswer(bytes);
    return true;
  }

  std::shared_ptr<BoltDB::BoltDB> db_;
  std::shared_ptr<Logic::Controller> controller_;
  int bills_;
  int day_;
};

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A field of /proc/self/status in kB.
long status(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

// The allocator's thresholds as the service sets them (main.cpp).
bool pinAllocatorThresholds() {
  constexpr int kThreshold = 128 * 1024;
  return mallopt(M_MMAP_THRESHOLD, kThreshold) == 1 && mallopt(M_TRIM_THRESHOLD, kThreshold) == 1;
}

// The memory child: `m` at `bills`, printed as one line.
int memoryChild(const std::string& path, measure m, int bills) {
  {
    auto warm = Service::Open(path, kDayBills[3]);
    if (!warm) return fail(warm.error().Message());
    if (!(*warm)->Call(m)) return fail(std::string(nameOf(m)) + ": wrong answer");
  }
  auto service = Service::Open(path, bills);
  if (!service) return fail(service.error().Message());
  const long rssBefore = status("VmRSS"), anonBefore = status("RssAnon");
  for (int i = 0; i < 10; ++i) {
    if (!(*service)->Call(m)) return fail(std::string(nameOf(m)) + ": wrong answer");
  }
  const long peak = status("VmHWM");
  const long rssAfter = status("VmRSS"), anonAfter = status("RssAnon");
  std::printf("%7d %-24s %10ld %10ld %10ld %10ld %10ld %8.2f\n", bills, nameOf(m), rssBefore, rssAfter, peak,
              anonBefore, anonAfter, static_cast<double>(anonAfter) / static_cast<double>(anonBefore));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!pinAllocatorThresholds()) return fail("mallopt");
  if (argc == 5 && std::string(argv[1]) == "memory") {
    return memoryChild(argv[2], static_cast<measure>(std::atoi(argv[3])), std::atoi(argv[4]));
  }
  const int rounds = static_cast<int>(bench::EnvNumber("ROUNDS", 7));
  const int calls = static_cast<int>(bench::EnvNumber("CALLS", 5));
  platform::kv::TempDir dir;
  const std::string path = dir.File("bolt.db");
  if (auto seeded = seed(path); !seeded) return fail("seed: " + seeded.error().Message());

  std::printf("== day sums: %d rounds, each measure the median of %d calls (ms); median (min-max) of the rounds\n",
              rounds, calls);
  std::printf("%7s %-24s %26s %10s\n", "bills", "measure", "ms per call", "/raw");
  for (int bills : {kDayBills[1], kDayBills[2]}) {
    std::map<measure, std::vector<double>> times;
    for (int round = 0; round < rounds; ++round) {
      for (std::size_t k = 0; k < std::size(kMeasures); ++k) {
        const measure m = kMeasures[(k + static_cast<std::size_t>(round)) % std::size(kMeasures)];
        auto service = Service::Open(path, bills);
        if (!service) return fail(service.error().Message());
        if (!(*service)->Call(m)) return fail(std::string(nameOf(m)) + ": wrong answer");  // warm
        std::vector<double> each;
        for (int c = 0; c < calls; ++c) {
          if ((m == measure::Raw || m == measure::RawEncode) && c > 0) {
            service->reset();
            service = Service::Open(path, bills);
            if (!service) return fail(service.error().Message());
          }
          const auto start = Clock::now();
          if (!(*service)->Call(m)) return fail(std::string(nameOf(m)) + ": wrong answer");
          each.push_back(millisSince(start));
        }
        times[m].push_back(bench::Percentile(each, 0.5));
      }
    }
    const double raw = bench::Percentile(times[measure::Raw], 0.5);
    for (measure m : kMeasures) {
      const auto& t = times[m];
      std::printf("%7d %-24s %26s %10.2f\n", bills, nameOf(m), bench::Spread(t, "%.2f").c_str(),
                  bench::Percentile(t, 0.5) / raw);
    }
  }

  std::printf("\n== resident memory in kB around ten calls (a fresh process per measure, one call made first)\n");
  std::printf("%7s %-24s %10s %10s %10s %10s %10s %8s\n", "bills", "measure", "VmRSS", "after", "VmHWM", "anon",
              "after", "after/");
  std::fflush(stdout);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  for (int bills : {kDayBills[1], kDayBills[2]}) {
    for (measure m : kMeasures) {
      if (m == measure::Raw || m == measure::RawEncode) continue;
      const pid_t pid = ::fork();
      if (pid < 0) return fail("fork");
      if (pid == 0) {
        const std::string which = std::to_string(static_cast<int>(m)), size = std::to_string(bills);
        ::execl(self.c_str(), self.c_str(), "memory", path.c_str(), which.c_str(), size.c_str(),
                static_cast<char*>(nullptr));
        std::_Exit(127);
      }
      int exitStatus = 0;
      ::waitpid(pid, &exitStatus, 0);
      if (!WIFEXITED(exitStatus) || WEXITSTATUS(exitStatus) != 0) return fail("memory child failed");
    }
  }
  return 0;
}
