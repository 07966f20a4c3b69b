// The cost of one bill edit against the number of open bills on the bill's table (0, 200 and 1,000 by
// default): the tab engine's add item (raising the quantity of the line it joins) and quantity edit, called
// in-process on a real store file, as the routes call them.
//
//   tab_edit_bench [rounds] [edits-per-round] [bills...]      (defaults: 5 rounds of 200 edits; flags ignored)
//
// For each table size, `rounds` rounds alternate the two edits, `edits-per-round` calls each; the time per
// edit is the median of the rounds with their spread. A counting pass then waits for each edit's
// background work (the journal writer and the push, with the cloud marked connected and answering
// "not available") and counts per edit the store's read and write transactions and disk syncs, seen by
// interposing the engine's transaction and sync calls in this program: nothing in the service counts.
// Last, 16 threads add at once, each to a bill of its own, and the syncs per add are counted.
#include <dlfcn.h>
#include <lmdb.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "libs/platform/context/background.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/ids/uuid.h"
#include "bench/tab_catalogue.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/Logic/controller.h"
#include "onpremise-api/pkg/MutexLock/mutex_lock.h"
#include "onpremise-api/pkg/usercontext/usercontext.h"

namespace {

std::atomic<long> readTxns{0};
std::atomic<long> writeTxns{0};
std::atomic<long> syncs{0};

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The engine's calls, counted on their way through.
extern "C" int mdb_txn_begin(MDB_env* env, MDB_txn* parent, unsigned int flags, MDB_txn** txn) {
  static auto real = next<int (*)(MDB_env*, MDB_txn*, unsigned int, MDB_txn**)>("mdb_txn_begin");
  // A nested transaction (group commit gives each write of a batch one) is part of its parent's.
  if (parent == nullptr) ((flags & MDB_RDONLY) ? readTxns : writeTxns).fetch_add(1, std::memory_order_relaxed);
  return real(env, parent, flags, txn);
}
extern "C" int fdatasync(int fd) {
  static auto real = next<int (*)(int)>("fdatasync");
  syncs.fetch_add(1, std::memory_order_relaxed);
  return real(fd);
}
extern "C" int fsync(int fd) {
  static auto real = next<int (*)(int)>("fsync");
  syncs.fetch_add(1, std::memory_order_relaxed);
  return real(fd);
}

namespace {

using platform::ObjectId;

using tab_bench::kEmployee;
using tab_bench::kProduct;
const ObjectId kTable = *ObjectId::FromHex("00000000000000000000ab01");

int fail(const std::string& what) {
  std::fprintf(stderr, "tab_edit_bench: %s\n", what.c_str());
  return 1;
}

// A bill of three lines, as a table's other bills look.
DataStructures::OrderBill otherBill(int n) {
  DataStructures::OrderBill bill;
  bill.UUId = *platform::NewUUID();
  bill.TableId = kTable;
  bill.Products = platform::List<DataStructures::OrderProducts>::Empty();
  for (int i = 0; i < 3; ++i) {
    DataStructures::OrderProducts line;
    line.ProductUUId = *platform::NewUUID();
    line.Product.Id = kProduct;
    line.Product.Name = "Kava";
    line.Quantity = 100 * (1 + (n + i) % 3);
    line.OriginalPrice = line.Price = 1'500'000;
    line.TotalPrice = line.Price * line.Quantity / 100;
    line.JoinedProductsUuid = platform::List<std::string>{line.ProductUUId};
    bill.TotalPrice += line.TotalPrice;
    bill.Products.push_back(std::move(line));
  }
  bill.NotIssued = true;
  bill.SourceType = "pos";
  bill.Timestamp = platform::Time::Now();
  return bill;
}

struct Fixture {
  std::filesystem::path dir;
  std::shared_ptr<BoltDB::BoltDB> db;
  std::shared_ptr<MutexLock::Controller> lock = std::make_shared<MutexLock::Controller>();
  std::shared_ptr<Logic::Controller> controller;
  std::string bill;
  std::string line;
};

int setUp(Fixture& f, int otherBills) {
  f.dir = std::filesystem::temp_directory_path() / ("tab_edit_bench." + std::to_string(::getpid()) + "." +
                                                    std::to_string(otherBills));
  std::filesystem::remove_all(f.dir);
  std::filesystem::create_directories(f.dir);
  ::setenv("DB_PATH", (f.dir / "bolt.db").c_str(), 1);
  auto store = BoltDB::BoltDB::New();
  if (!store) return fail(store.error().Message());
  f.db = std::move(*store);
  const platform::Context ctx;
  if (auto r = f.db->Init(); !r) return fail(r.error().Message());
  auto config = f.db->GetDatabaseConfig(ctx);
  if (!config) return fail(config.error().Message());
  const std::string set = config->CurrentlyUsedDatabase;
  if (auto r = f.db->SetUpSchema(ctx, set); !r) return fail(r.error().Message());

  DataStructures::OpenTable table;
  table.TableId = kTable;
  table.Timestamp = table.LastEditTimestamp = platform::Time::Now();
  auto others = platform::List<DataStructures::OrderBill>::Empty();
  for (int i = 0; i < otherBills; ++i) others.push_back(otherBill(i));
  for (auto r : {tab_bench::SeedCatalogue(*f.db, set), f.db->CreateTable(ctx, table), f.db->CreateBills(ctx, others)}) {
    if (!r) return fail(r.error().Message());
  }

  Logic::Collaborators with;
  with.db = f.db;
  with.mutexLock = f.lock;
  f.controller = std::make_shared<Logic::Controller>(std::move(with));
  const auto as = ctx.WithValue(usercontext::UserIdCtxKey, kEmployee);
  auto bill = otherBill(0);
  bill.Products = platform::List<DataStructures::OrderProducts>::Empty();
  bill.TotalPrice = 0;
  if (auto r = f.db->CreateBill(ctx, bill); !r) return fail(r.error().Message());
  f.bill = bill.UUId;
  auto added = f.controller->Area<Logic::Tabs>().AddItemToBill(as, f.bill, kProduct, {});
  if (!added) return fail("add item: " + added.error().Message());
  f.line = added->ItemUuid;
  platform::WaitForBackgroundTasks(std::chrono::seconds(30));
  return 0;
}

void tearDown(Fixture& f) {
  platform::WaitForBackgroundTasks(std::chrono::seconds(30));
  f.controller.reset();
  if (f.db) (void)f.db->Close();
  f.db.reset();
  std::filesystem::remove_all(f.dir);
}

using Edit = std::function<bool(Fixture&, const platform::Context&, int)>;

bool addItem(Fixture& f, const platform::Context& ctx, int) {
  return f.controller->Area<Logic::Tabs>().AddItemToBill(ctx, f.bill, kProduct, {}).has_value();
}

bool setQuantity(Fixture& f, const platform::Context& ctx, int n) {
  return f.controller->Area<Logic::Tabs>().UpdateQtyOnBillItem(ctx, f.bill, f.line, 100 + 100 * (n % 5)).has_value();
}

// Milliseconds per edit over `edits` calls.
double timeEdits(Fixture& f, const Edit& edit, int edits) {
  const auto ctx = platform::Context().WithValue(usercontext::UserIdCtxKey, kEmployee);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < edits; ++i) {
    if (!edit(f, ctx, i)) {
      std::fprintf(stderr, "tab_edit_bench: an edit failed\n");
      std::exit(1);
    }
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  // The journal and push tasks of the round finish before the next round is timed.
  platform::WaitForBackgroundTasks(std::chrono::seconds(30));
  return spent.count() / edits;
}

struct Counts {
  double reads, writes, syncs;
};

// Per edit, the edit and its background work together.
Counts countEdits(Fixture& f, const Edit& edit, int edits) {
  const auto ctx = platform::Context().WithValue(usercontext::UserIdCtxKey, kEmployee);
  platform::WaitForBackgroundTasks(std::chrono::seconds(30));
  const long r0 = readTxns, w0 = writeTxns, s0 = syncs;
  for (int i = 0; i < edits; ++i) {
    if (!edit(f, ctx, i)) std::exit(fail("an edit failed"));
    platform::WaitForBackgroundTasks(std::chrono::seconds(30));
  }
  return {double(readTxns - r0) / edits, double(writeTxns - w0) / edits, double(syncs - s0) / edits};
}

// Syncs per add with `threads` threads adding at once, each to a bill of its own on the table: the commits
// that concurrent edits and their journal events share.
double concurrentSyncsPerAdd(Fixture& f, int threads, int adds) {
  const auto ctx = platform::Context().WithValue(usercontext::UserIdCtxKey, kEmployee);
  std::vector<std::string> bills;
  for (int t = 0; t < threads; ++t) {
    auto bill = otherBill(t);
    if (auto r = f.db->CreateBill(ctx, bill); !r) std::exit(fail(r.error().Message()));
    bills.push_back(bill.UUId);
  }
  platform::WaitForBackgroundTasks(std::chrono::seconds(30));
  const long s0 = syncs;
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      for (int i = 0; i < adds; ++i) {
        if (!f.controller->Area<Logic::Tabs>().AddItemToBill(ctx, bills[t], kProduct, {})) std::exit(fail("an add failed"));
      }
    });
  }
  for (auto& thread : running) thread.join();
  platform::WaitForBackgroundTasks(std::chrono::seconds(30));
  return double(syncs - s0) / (threads * adds);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Flags (bench/run.sh gives every bench Google Benchmark's) are passed over.
  std::vector<int> numbers;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-') numbers.push_back(std::atoi(argv[i]));
  }
  const int rounds = numbers.size() > 0 ? numbers[0] : 5;
  const int edits = numbers.size() > 1 ? numbers[1] : 200;
  std::vector<int> sizes(numbers.begin() + std::min<std::size_t>(2, numbers.size()), numbers.end());
  if (sizes.empty()) sizes = {0, 200, 1000};
  if (rounds < 1 || edits < 1) return fail("usage: tab_edit_bench [rounds] [edits-per-round] [bills...]");

  const std::vector<std::pair<const char*, Edit>> kinds = {{"add item", addItem}, {"quantity", setQuantity}};
  for (int bills : sizes) {
    Fixture f;
    if (int failed = setUp(f, bills)) return failed;
    std::vector<std::vector<double>> times(kinds.size());
    for (int round = 0; round < rounds; ++round) {
      for (std::size_t k = 0; k < kinds.size(); ++k) times[k].push_back(timeEdits(f, kinds[k].second, edits));
    }
    // Counted with the cloud marked connected, so that each edit's push runs its reads too.
    f.lock->SetConnectedStatus(true);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      const auto counts = countEdits(f, kinds[k].second, 20);
      std::printf("%5d other bills, %-8s: %.3f ms per edit (%.3f-%.3f); per edit %.2f read txns, %.2f write txns, "
                  "%.2f syncs\n",
                  bills, kinds[k].first, median(times[k]), *std::min_element(times[k].begin(), times[k].end()),
                  *std::max_element(times[k].begin(), times[k].end()), counts.reads, counts.writes, counts.syncs);
    }
    std::printf("%5d other bills, add item on 16 threads at once: %.2f syncs per add (its journal event included)\n",
                bills, concurrentSyncsPerAdd(f, 16, 20));
    f.lock->SetConnectedStatus(false);
    tearDown(f);
  }
  return 0;
}
