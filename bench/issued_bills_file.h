// The issued-bill bench file, shared by the benches that read issued bills: 90 days of 2,000 bills each
// (180,000 bills), local time +01:00, opening hours 08:00 to 22:00 with a bill every 25.2 s. Each bill
// has two lines and one cash payment and is sent and fiscalised, as a day of a busy venue leaves them.
// Staff, products and payment types come from small fixed sets, as in a venue (eight employees, two
// products, one payment type), so that what a report sums stays the size of a venue's report however
// long the period is.
//
// store() builds the file once per process (a minute or so) and closes it; benches open it themselves.
// RawStore is the bare engine on that file, the baseline of the benches that read bills by time.
//
// Thread safety: store() once from the bench's thread.
#pragma once

#include <lmdb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "libs/platform/json/codec.h"
#include "libs/platform/kv/keys.h"
#include "libs/platform/kv/temp_dir.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"

namespace bench_issued_bills {

inline constexpr int kDays = 90;
inline constexpr int kBillsPerDay = 2000;
inline const platform::Zone kZone = platform::Zone::Fixed(3600);

inline platform::Time dayStart(int day) { return platform::Time::Date(2024, 1, 1 + day, 0, 0, 0, 0, kZone); }

// The last instant before `day` begins.
inline platform::Time dayEnd(int day) { return dayStart(day).Add(std::chrono::nanoseconds(-1)); }

// The id `n` of a fixed set; `kind`, a hexadecimal digit, tells the sets apart.
inline platform::ObjectId fixedId(char kind, int n) {
  char hex[25];
  std::snprintf(hex, sizeof hex, "65a%c%020x", kind, static_cast<unsigned>(n));
  return platform::ObjectId::FromHex(hex).value();
}

inline DataStructures::IssuedBill makeBill(int day, int i) {
  DataStructures::IssuedBill bill;
  char uuid[40];
  std::snprintf(uuid, sizeof uuid, "%08x-%04x-4000-8000-%012x", static_cast<unsigned>(day * 7919 + i * 104729),
                static_cast<unsigned>(i), static_cast<unsigned>(day * kBillsPerDay + i));
  bill.UUId = uuid;
  bill.BillIdentifier = day * kBillsPerDay + i;
  bill.BillBusinessUnitId = "pp1";
  bill.BillCashRegisterId = "bl1";
  bill.Employee.Id = fixedId('e', i % 8);
  bill.Employee.Name = "Ana Novak";
  bill.Timestamp =
      platform::Time::Date(2024, 1, 1 + day, 8, 0, 0, 0, kZone).Add(std::chrono::milliseconds(25200LL * i));
  bill.SendToCloud = true;
  for (int l = 0; l < 2; ++l) {
    DataStructures::IssuedProduct line;
    line.ProductId = fixedId('a', l);
    line.Name = l == 0 ? "Espresso" : "Mineral water 0.25 l";
    line.VATGroup = {fixedId('b', 22), "DDV 22 %", 2200, 360'000};
    line.Quantity = 100;
    line.TotalPrice = 2'000'000;
    line.PricePerItem = 2'000'000;
    line.TotalPriceWithoutVat = 1'640'000;
    line.PricePerItemWithoutVat = 1'640'000;
    bill.Products.push_back(line);
  }
  DataStructures::PaymentTypeOnBill cash;
  cash.PaymentTypeID = fixedId('c', 0);
  cash.Name = "Gotovina";
  cash.TotalPrice = 4'000'000;
  bill.PaymentTypes = {cash};
  bill.TotalPrice = 4'000'000;
  bill.TotalPriceWithoutVat = 3'280'000;
  bill.Fiscalization = DataStructures::FiscalizationData{"si", {{"eor", "a1b2c3d4-e5f6"}, {"zoi", "0123456789abcdef"}}};
  return bill;
}

// The store file with the catalogue set "database_A" holding the two products, and every bill; built
// once and closed.
struct Store {
  platform::kv::TempDir dir;
  std::string path = dir.File("bolt.db");
  bool ok = false;

  Store() {
    ::setenv("DB_PATH", path.c_str(), 1);
    auto db = BoltDB::BoltDB::New();
    if (!db || !(*db)->Init()) return;
    platform::Context ctx;
    if (!(*db)->SetUpSchema(ctx, "database_A")) return;
    platform::List<DataStructures::Product> products;
    for (int p = 0; p < 2; ++p) {
      DataStructures::Product product;
      product.Id = fixedId('a', p);
      product.Name = makeBill(0, 0).Products[p].Name;
      product.ProductCode = "P-" + std::to_string(p + 1);
      products.push_back(product);
    }
    if (!(*db)->CreateProducts(ctx, products, "database_A")) return;
    for (int day = 0; day < kDays; ++day) {
      platform::List<DataStructures::IssuedBill> bills;
      for (int i = 0; i < kBillsPerDay; ++i) bills.push_back(makeBill(day, i));
      if (!(*db)->CreateIssuedBills(ctx, bills)) return;
    }
    ok = (*db)->Close().has_value();
  }
};

inline Store& store() {
  static Store s;
  return s;
}

// The bare engine on the store file, read-only: it finds the bucket ids the way the bucket layer lays them
// out (libs/platform/kv/keys.h) and then walks with plain cursor moves and gets, none of the store's own
// work (span, bucket layer, key prefixes per call, result records).
struct RawStore {
  MDB_env* env = nullptr;
  MDB_dbi dbi = 0;

  explicit RawStore(const std::string& path) {
    mdb_env_create(&env);
    mdb_env_set_mapsize(env, std::size_t{4} << 30);
    if (mdb_env_open(env, path.c_str(), MDB_NOSUBDIR | MDB_NOTLS | MDB_RDONLY, 0600) != 0) return;
    MDB_txn* txn;
    mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
    mdb_dbi_open(txn, nullptr, 0, &dbi);
    mdb_txn_commit(txn);
  }
  ~RawStore() { mdb_env_close(env); }
  RawStore(const RawStore&) = delete;
  RawStore& operator=(const RawStore&) = delete;

  static std::string prefix(std::uint64_t id, platform::kv::keys::Kind kind) {
    std::string p(platform::kv::keys::kPrefixSize, '\0');
    platform::kv::keys::PutPrefix(p.data(), id, kind);
    return p;
  }
  static std::uint64_t child(MDB_txn* txn, MDB_dbi dbi, std::uint64_t parent, std::string_view name) {
    std::string key = prefix(parent, platform::kv::keys::kChild).append(name);
    MDB_val k{key.size(), key.data()}, v;
    if (mdb_get(txn, dbi, &k, &v) != 0 || v.mv_size != 8) return 0;
    return platform::kv::keys::GetId(static_cast<const char*>(v.mv_data));
  }

  // In one read transaction, each bill of the timestamp index from `startKey` to `endKey` (both
  // included) read, decoded in full and handed to visit(IssuedBill&&); false when the engine or a decode
  // fails.
  template <class Visit>
  bool Walk(std::string_view startKey, std::string_view endKey, Visit&& visit) {
    MDB_txn* txn;
    if (mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn) != 0) return false;
    const auto indexes = child(txn, dbi, platform::kv::keys::kRootId, "issued_bills_indexes");
    const auto timestamps = child(txn, dbi, indexes, "timestamp_index");
    const auto bills = child(txn, dbi, platform::kv::keys::kRootId, "issued_bills");
    const std::string indexPrefix = prefix(timestamps, platform::kv::keys::kEntry);
    const std::string from = indexPrefix + std::string(startKey);
    std::string billKey = prefix(bills, platform::kv::keys::kEntry);
    MDB_cursor* cursor;
    mdb_cursor_open(txn, dbi, &cursor);
    MDB_val k{from.size(), const_cast<char*>(from.data())}, v;
    bool ok = true;
    for (int rc = mdb_cursor_get(cursor, &k, &v, MDB_SET_RANGE); rc == 0; rc = mdb_cursor_get(cursor, &k, &v, MDB_NEXT)) {
      std::string_view key(static_cast<const char*>(k.mv_data), k.mv_size);
      if (!key.starts_with(indexPrefix) || key.substr(indexPrefix.size()) > endKey) break;
      billKey.resize(platform::kv::keys::kPrefixSize);
      billKey.append(static_cast<const char*>(v.mv_data), v.mv_size);
      MDB_val bk{billKey.size(), billKey.data()}, bv;
      if (mdb_get(txn, dbi, &bk, &bv) != 0) continue;
      auto bill = platform::json::Decode<DataStructures::IssuedBill>(
          std::string_view(static_cast<const char*>(bv.mv_data), bv.mv_size));
      if (!bill) {
        ok = false;
        break;
      }
      visit(std::move(*bill));
    }
    mdb_cursor_close(cursor);
    mdb_txn_abort(txn);
    return ok;
  }
};

}  // namespace bench_issued_bills
