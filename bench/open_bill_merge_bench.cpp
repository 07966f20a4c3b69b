// The merge of the cloud's open bills into a real store file, as the periodic pass runs it under the sync
// lock: 300 received bills of 10 lines each, on 30 open tables, over a store holding the local versions,
// against its floor: 300 plain writes (UpdateBill) of the same bills. The received versions are the newer
// ones, so every bill is joined, filtered, priced and written; the tables are received as they stand, so
// no table is written or made. What the difference shows is the merge's own cost: its reads (issued,
// archived and local bill, a removed-line lookup per line), the join and pricing, and the table phases.
//
// The two are interleaved in rounds (MERGE_ROUNDS, default 7) on the same store; reported: the median and
// spread (min-max) of each, and the ratio of the medians. Command-line arguments are ignored (run.sh passes
// Google Benchmark's).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "libs/platform/kv/temp_dir.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBills = 300;
constexpr int kLines = 10;
constexpr int kTables = 30;

int fail(const std::string& what) {
  std::fprintf(stderr, "open_bill_merge_bench: %s\n", what.c_str());
  return 1;
}

platform::ObjectId tableId(int n) {
  char hex[25];
  std::snprintf(hex, sizeof hex, "0000000000000000000000%02x", n + 1);
  return *platform::ObjectId::FromHex(hex);
}

DataStructures::OrderBill bill(int n, const platform::Time& lastEdit) {
  DataStructures::OrderBill b;
  b.UUId = "bill-" + std::to_string(n);
  b.TableId = tableId(n % kTables);
  b.Timestamp = lastEdit;
  b.LastEditTimestamp = lastEdit;
  b.Products = platform::List<DataStructures::OrderProducts>::Empty();
  for (int i = 0; i < kLines; ++i) {
    DataStructures::OrderProducts line;
    line.ProductUUId = b.UUId + "-line-" + std::to_string(i);
    line.JoinedProductsUuid = {line.ProductUUId};
    line.Product.Name = "Product " + std::to_string(i);
    line.Quantity = 100 + i;
    line.OriginalPrice = 2'500000;
    line.Timestamp = lastEdit;
    line.LastEditTimestamp = lastEdit;
    b.Products.push_back(std::move(line));
  }
  return b;
}

struct Summary {
  double median, min, max;
};

Summary summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front(), ms.back()};
}

}  // namespace

int main() {
  const int rounds = std::getenv("MERGE_ROUNDS") ? std::max(1, std::atoi(std::getenv("MERGE_ROUNDS"))) : 7;
  platform::kv::TempDir dir;
  ::setenv("DB_PATH", dir.File("bolt.db").c_str(), 1);

  auto opened = BoltDB::BoltDB::New();
  if (!opened) return fail(opened.error().Message());
  auto db = *opened;
  const platform::Context ctx;
  if (!db->Init()) return fail("store init");
  auto sets = db->GetDatabaseConfig(ctx);
  if (!sets || !db->SetUpSchema(ctx, sets->CurrentlyUsedDatabase)) return fail("catalogue set");

  // The local versions, and the received ones: edited later, so each wins and is written.
  const auto local = platform::Time::Now();
  const auto later = platform::Time::Unix(local.Unix() + 365 * 24 * 3600);
  platform::List<DataStructures::OrderBill> received;
  for (int n = 0; n < kBills; ++n) {
    if (!db->CreateBill(ctx, bill(n, local))) return fail("local bill");
    received.push_back(bill(n, later));
  }
  platform::List<DataStructures::OpenTable> tables;
  for (int t = 0; t < kTables; ++t) {
    DataStructures::OpenTable table;
    table.TableId = tableId(t);
    table.TableName = "Table " + std::to_string(t + 1);
    table.LastEditTimestamp = local;
    if (!db->CreateTable(ctx, table)) return fail("table");
    tables.push_back(table);
  }

  auto link = std::make_unique<gRPCLogic::CloudLink>(db, std::make_shared<MutexLock::SharedStatus>());
  std::mutex syncLock;  // the business logic's, which the pass holds around the merge

  std::vector<double> mergeMs, writesMs;
  for (int round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    {
      std::lock_guard lock(syncLock);
      if (!link->JoinOpenTabsAndTablesLocalGrpc(ctx, received, tables)) return fail("the merge failed");
    }
    mergeMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

    start = Clock::now();
    for (const auto& b : received) {
      if (!db->UpdateBill(ctx, b)) return fail("plain write");
    }
    writesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  auto stored = db->GetAllOpenBills(ctx);
  auto open = db->GetOpenTables(ctx);
  if (!stored || stored->size() != kBills || !open || open->size() != kTables) {
    return fail("the store does not hold every bill and table");
  }

  auto m = summarise(mergeMs), w = summarise(writesMs);
  std::printf("merge of %d received bills of %d lines: median %.1f ms (%.1f-%.1f), %d rounds\n", kBills, kLines,
              m.median, m.min, m.max, rounds);
  std::printf("plain writes of the same bills: median %.1f ms (%.1f-%.1f)\n", w.median, w.min, w.max);
  std::printf("ratio merge / writes: %.2f\n", m.median / w.median);
  link.reset();
  (void)db->Close();
  return 0;
}
