// One issue at a time with the business logic in-process, against the goal of 10 raw durable commits plus
// one protective-code signature (bench/issue_goal.h). What it shows is the issue's own cost: the store's
// writes and reads, the signing and the receipt's making, without a network hop to the cloud or the printer.
//
// Set-up: a real store file in a temporary folder, initialised as at start-up, adopted and filled by the
// cloud link's full download from the fake cloud programmed as the venue (bench/venue.h: a Slovenian
// register signing with the 2048-bit test key, cash and card certified, the register's printer). Then the
// link is let go and the business logic (Logic::NewController, with the service's texts) runs over that
// store with two in-process doubles that answer at once with success: a cloud link (the bill sent for
// signing is confirmed with code 0, as the fake cloud answers; pushes and archived bills are taken) marked
// connected, and a print dispatcher that takes every printout.
//
// Each round opens and pays its bills first, one at a time as the routes would (a bill without a table,
// one line of the first product, a cash payment of its total), then issues the bills one after another
// with Issuing::CreateIssuedBill inside OneWrite::RunHandingOverSyncLock, as the route takes the lock; only
// the issues are timed. The goal is measured between them, before every tenth issue, on the same disk; a
// round's goal is the median of those measures. Before each issue the background work of the ones before
// (journal events, pushes) has finished, so that each issue meets an idle store; ISSUE_BACK_TO_BACK=1
// issues without that wait. ISSUE_ROUNDS (5) rounds of ISSUES (100) issues. Every issue must succeed, send
// its bill to the cloud once and print: the first one that does not stops the bench with what went wrong.
//
// Reported per round: p50 and p99 of the issues, the goal and p50 / goal, and per issue the store's disk
// syncs, write and read transactions while it was timed and then until its background work ended (the
// engine's calls and the syncs counted by interposing them in this program; back to back, the split is
// rough); then the median (min-max) of the rounds for each, and the medians' p50 / goal (goal: at most 1).
//
//   issue_in_process_bench        ISSUE_ROUNDS, ISSUES, ISSUE_BACK_TO_BACK as above
// Google Benchmark's flags (run.sh passes them) are ignored.
#include <dlfcn.h>
#include <lmdb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/issue_goal.h"
#include "bench/venue.h"
#include "libs/platform/context/background.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/kv/temp_dir.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/foundation/Localization/message_bundle.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace {

std::atomic<long> readTxns{0}, writeTxns{0}, diskSyncs{0};

template <class F>
F nextCall(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The engine's transactions and the disk syncs, counted on their way through: nothing in the service counts.
extern "C" int mdb_txn_begin(MDB_env* env, MDB_txn* parent, unsigned int flags, MDB_txn** txn) {
  static auto real = nextCall<int (*)(MDB_env*, MDB_txn*, unsigned int, MDB_txn**)>("mdb_txn_begin");
  ((flags & MDB_RDONLY) ? readTxns : writeTxns).fetch_add(1, std::memory_order_relaxed);
  return real(env, parent, flags, txn);
}
extern "C" int fdatasync(int fd) {
  static auto real = nextCall<int (*)(int)>("fdatasync");
  diskSyncs.fetch_add(1, std::memory_order_relaxed);
  return real(fd);
}
extern "C" int fsync(int fd) {
  static auto real = nextCall<int (*)(int)>("fsync");
  diskSyncs.fetch_add(1, std::memory_order_relaxed);
  return real(fd);
}

namespace {

// The counters at one moment, and what they grew by since another.
struct Counts {
  long reads = 0, writes = 0, syncs = 0;
  static Counts Now() { return {readTxns.load(), writeTxns.load(), diskSyncs.load()}; }
  Counts operator-(const Counts& o) const { return {reads - o.reads, writes - o.writes, syncs - o.syncs}; }
  Counts& operator+=(const Counts& o) {
    reads += o.reads, writes += o.writes, syncs += o.syncs;
    return *this;
  }
};

using platform::Context;
using platform::Result;

// The disk's speed drifts under other load, so the goal is measured again every so many issues.
constexpr std::size_t kIssuesPerGoal = 10;

int fail(const std::string& what) {
  std::fprintf(stderr, "issue_in_process_bench: %s\n", what.c_str());
  return 1;
}

// The cloud that answers every call of an issue at once with success.
class InstantCloud final : public Seams::AbsentCloud {
 public:
  Seams::SentIssuedBill SendIssuedBill(const Context&, const DataStructures::IssuedBill&) override {
    ++sent;
    return {};
  }
  Result<void> SendDataForExchange(const Context&, const std::string&, std::string_view) override { return {}; }
  Result<void> SyncDeletedBillData(const Context&, const platform::List<DataStructures::DeletedOrderBill>&) override {
    return {};
  }
  Result<void> SyncJournalEvents(const Context&) override { return {}; }

  std::atomic<long> sent{0};
};

// The print dispatcher that takes every printout at once.
class InstantPrinter final : public Seams::PrintDispatcher {
 public:
  Result<void> Print(const Context&, const std::string&, std::int64_t, const std::string&,
                     const platform::ObjectId&) override {
    ++printed;
    return {};
  }

  std::atomic<long> printed{0};
};

struct Bench {
  platform::kv::TempDir dir;
  std::shared_ptr<BoltDB::BoltDB> store;
  std::shared_ptr<MutexLock::SharedStatus> status = std::make_shared<MutexLock::SharedStatus>();
  std::shared_ptr<InstantCloud> cloud = std::make_shared<InstantCloud>();
  std::shared_ptr<InstantPrinter> printer = std::make_shared<InstantPrinter>();
  std::shared_ptr<Logic::Root> logic;
  platform::ObjectId employee;
  platform::ObjectId product;
  platform::ObjectId cash;
  Context as;
};

// The store as an adopted venue's after its first download.
std::string download(Bench& b) {
  auto cloud = fake_cloud::FakeCloud::Start();
  if (!cloud) return "fake cloud: " + cloud.error().Message();
  bench::ServeVenue(**cloud);
  ::setenv("USE_TLS", "false", 1);
  ::setenv("TARNO_CONNECTOR_GRPC_ADDRESS", (*cloud)->Address().c_str(), 1);
  const Context ctx = Context::Background();
  if (auto adopted = b.store->UpdateOnpremiseJwtToken(ctx, "bench-token", false); !adopted) {
    return "adopting: " + adopted.error().Message();
  }
  {
    gRPCLogic::CloudLink link(b.store, b.status);
    if (auto dialled = link.EstablishConnection(ctx); !dialled) return "download: " + dialled.error().Message();
  }
  if (!platform::WaitForBackgroundTasks(std::chrono::seconds(30))) return "the download's tasks did not end";
  auto config = b.store->GetDatabaseConfig(ctx);
  if (!config) return "catalogue sets: " + config.error().Message();
  // The download's own report of the data sets it could not store.
  auto installation = b.store->GetOnPremiseData(ctx);
  if (!installation || !installation->SuccessfulFirstDownload) return "the first download did not complete";
  if (auto certificate = b.store->GetCertificate(ctx, config->CurrentlyUsedDatabase); !certificate) {
    return "the download left no signing certificate: " + certificate.error().Message();
  }
  return "";
}

std::string setUp(Bench& b) {
  ::setenv("DB_PATH", b.dir.File("bolt.db").c_str(), 1);
  auto store = BoltDB::BoltDB::New();
  if (!store) return "opening the store: " + store.error().Message();
  b.store = *store;
  if (auto initialised = b.store->Init(); !initialised) {
    return "initialising the store: " + initialised.error().Message();
  }
  if (auto downloaded = download(b); !downloaded.empty()) return downloaded;

  auto texts = Localization::New();
  if (!texts) return "texts: " + texts.error().Message();
  Logic::Collaborators with;
  with.db = b.store;
  with.grpc = b.cloud;
  with.printRequest = b.printer;
  with.mutexLock = b.status;
  with.localization = *texts;
  auto logic = Logic::NewController(Context::Background(), std::move(with));
  if (!logic) return "business logic: " + logic.error().Message();
  b.logic = *logic;
  // As the link's check finds the cloud reachable at a venue: the pushes run.
  b.status->SetConnectedStatus(true);
  b.employee = *platform::ObjectId::FromHex(fake_cloud::kCatalogueEmployeeId);
  b.product = *platform::ObjectId::FromHex(bench::kProductId);
  b.cash = *platform::ObjectId::FromHex(bench::kCashPaymentTypeId);
  b.as = Context::Background().WithValue(usercontext::UserIdCtxKey, b.employee);
  return "";
}

// Opens a bill without a table, adds the product once and pays its total in cash, each under the lock its
// route takes; the bill's uuid, or the failure in `failure`.
std::string openAndPay(Bench& b, std::string& failure) {
  auto& oneWrite = b.logic->Area<Logic::OneWrite>();
  auto& syncLock = b.logic->Area<Logic::SyncLock>();
  auto& tabs = b.logic->Area<Logic::Tabs>();
  syncLock.Lock();
  auto opened = tabs.CreateBill(b.as, platform::ObjectId());
  syncLock.Unlock();
  if (!opened || opened->Bills.empty()) {
    failure = "opening a bill: " + (opened ? std::string("no bill in the answer") : opened.error().Message());
    return "";
  }
  // The new bill is the one the answer lists last.
  const std::string uuid = opened->Bills.back().UUId;
  Result<Logic::AddedItem> added = platform::Fail(platform::Error::New("not run"));
  oneWrite.RunHandingOverSyncLock(uuid, [&] { added = tabs.AddItemToBill(b.as, uuid, b.product, {}); });
  if (!added || added->ItemUuid.empty()) {
    failure = "adding the product: " + (added ? std::string("the bill was left alone") : added.error().Message());
    return "";
  }
  auto paid = b.logic->Area<Logic::Payments>().CreateProcessPayment(b.as, uuid, b.cash, added->Bill.TotalPrice,
                                                                    std::nullopt);
  if (!paid) {
    failure = "the payment: " + paid.error().Message();
    return "";
  }
  return uuid;
}

}  // namespace

int main() {
  const long rounds = std::max(1L, bench::EnvNumber("ISSUE_ROUNDS", 5));
  const long issues = std::max(10L, bench::EnvNumber("ISSUES", 100));
  const bool backToBack = bench::EnvNumber("ISSUE_BACK_TO_BACK", 0) != 0;
  Bench b;
  if (auto failed = setUp(b); !failed.empty()) return fail(failed);
  bench::RawCommits raw(b.dir.Path().string());
  std::printf("== one issue at a time, in-process: adopted venue's store, cloud and printer answering at once; "
              "%ld rounds of %ld issues%s\n",
              rounds, issues, backToBack ? ", back to back" : ", each on an idle store");
  std::fflush(stdout);

  auto& oneWrite = b.logic->Area<Logic::OneWrite>();
  auto& issuing = b.logic->Area<Logic::Issuing>();
  std::vector<double> p50s, p99s, goals, ratios;
  long commitNumber = 0, signatureNumber = 0;
  for (long round = 1; round <= rounds; ++round) {
    std::vector<std::string> bills;
    std::string failure;
    for (long i = 0; i < issues; ++i) {
      bills.push_back(openAndPay(b, failure));
      if (!failure.empty()) return fail(failure);
    }
    if (!platform::WaitForBackgroundTasks(std::chrono::seconds(30))) return fail("the preparation's tasks did not end");

    const long sentBefore = b.cloud->sent, printedBefore = b.printer->printed;
    std::vector<double> millis, goalSamples;
    // What the store did while the issues were timed, and afterwards until their background work ended.
    Counts during, after, mark = Counts::Now();
    for (std::size_t i = 0; i < bills.size(); ++i) {
      const std::string& uuid = bills[i];
      if (!backToBack && !platform::WaitForBackgroundTasks(std::chrono::seconds(30))) {
        return fail("an issue's background tasks did not end");
      }
      after += Counts::Now() - mark;
      if (i % kIssuesPerGoal == 0) {
        goalSamples.push_back(bench::IssueGoal(raw, commitNumber, signatureNumber));
        if (goalSamples.back() < 0) return fail("the baseline's commits or signature failed");
      }
      Logic::IssueOutcome outcome;
      const Counts before = Counts::Now();
      const auto start = bench::Clock::now();
      oneWrite.RunHandingOverSyncLock(uuid, [&] { outcome = issuing.CreateIssuedBill(b.as, uuid, b.employee); });
      millis.push_back(bench::MillisSince(start));
      mark = Counts::Now();
      during += mark - before;
      if (!outcome.Err.Empty() || outcome.Uuid.empty()) {
        return fail("issuing " + uuid + " failed: " + (outcome.Err.Empty() ? "no issued bill" : outcome.Err.Message()));
      }
    }
    if (!platform::WaitForBackgroundTasks(std::chrono::seconds(30))) return fail("the issues' tasks did not end");
    after += Counts::Now() - mark;
    const long sent = b.cloud->sent - sentBefore, printed = b.printer->printed - printedBefore;
    if (sent != issues || printed < issues) {
      return fail(std::to_string(issues) + " issues sent " + std::to_string(sent) + " bills to the cloud and printed " +
                  std::to_string(printed) + " times");
    }
    const double p50 = bench::Percentile(millis, 0.5), p99 = bench::Percentile(millis, 0.99);
    const double goal = bench::Percentile(goalSamples, 0.5);
    const auto per = [&](long n) { return static_cast<double>(n) / static_cast<double>(issues); };
    std::printf("round %ld: %zu issues, p50 %.2f ms, p99 %.2f ms; goal %.2f ms; p50 / goal %.2f; %ld prints; per issue "
                "timed %.2f syncs, %.2f write and %.2f read txns, then %.2f syncs, %.2f write and %.2f read txns\n",
                round, millis.size(), p50, p99, goal, p50 / goal, printed, per(during.syncs), per(during.writes),
                per(during.reads), per(after.syncs), per(after.writes), per(after.reads));
    std::fflush(stdout);
    p50s.push_back(p50);
    p99s.push_back(p99);
    goals.push_back(goal);
    ratios.push_back(p50 / goal);
  }

  std::printf("== one issue in-process, median (min-max) of %ld rounds\n", rounds);
  std::printf("%22s %22s %30s %22s %16s\n", "p50 ms", "p99 ms", "goal ms (10 commits + 1 sig)", "p50 / goal per round",
              "p50 / goal");
  const double ratio = bench::Percentile(p50s, 0.5) / bench::Percentile(goals, 0.5);
  std::printf("%22s %22s %30s %22s %16.2f  %s\n", bench::Spread(p50s, "%.2f").c_str(),
              bench::Spread(p99s, "%.2f").c_str(), bench::Spread(goals, "%.2f").c_str(),
              bench::Spread(ratios, "%.2f").c_str(), ratio, bench::Verdict("p50 / goal <= 1", ratio <= 1).c_str());
  return 0;
}
