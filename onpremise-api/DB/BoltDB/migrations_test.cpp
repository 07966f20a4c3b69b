/*
 * Tests the migrations on hand-built store files holding bills in the older form. A test writes
 * such a store, then either runs the full start through BoltDB::New and Init or calls a single
 * migration on an opened Env. Afterwards it reads the buckets back and compares their contents.
 * The store file carries the state between these steps, so the database or Env object lives in an
 * inner block that ends before the reads. The fixture's report count shows how many records were
 * skipped.
 */
#include "onpremise-api/DB/BoltDB/migrations.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/test_store.h"

namespace BoltDB {
namespace {

using platform::Result;
using platform::kv::Txn;

// Bills in the older stored form. u1 and u2 share an instant; u2 reverses p1; u3 has a -100 % rate.
const char* kBill1 =
    R"({"uuid":"u1","timestamp":"2024-03-01T10:00:00.5+02:00","eor":"E1","zoi":"Z1","qr":"Q1","send_to_furs":true,)"
    R"("products":[{"vat_group":{"percentage":2200},"price_per_item":12200000,"total_price":24400000,)"
    R"("total_price_without_vat":20000000,"price_per_item_without_vat":1}],)"
    R"("foreign_company_invoice_config":{"note":"<a&b>"}})";
const char* kBill2 =
    R"({"uuid":"u2","timestamp":"2024-03-01T10:00:00.5+02:00","reversal_bill":true,"parent_id":"p1","products":[]})";
// The percentage of -10000 makes the divisor -10000 + 10000 = 0. The stored net price differs from
// the gross price, so an unwanted recalculation would show.
const char* kBill3 =
    R"({"uuid":"u3","timestamp":"2024-03-02T08:00:00Z","products":[{"vat_group":{"percentage":-10000},)"
    R"("price_per_item":5000000,"price_per_item_without_vat":4000000}]})";

class MigrationsTest : public StoreTest {
 protected:
  // A store as an earlier version left it: initialised, with `dbVersion` as its version list.
  void BuildOlderStore(std::string_view dbVersion, const std::vector<std::pair<std::string, std::string>>& bills) {
    auto env = std::move(*platform::kv::Env::Open(path_));
    // The assertion returns from this helper only, not from the test that called it. The discarded
    // Put results inside mean that a failed write shows up later as a content mismatch.
    ASSERT_TRUE(env->Update([&](Txn& tx) -> Result<void> {
      auto config = *tx.CreateBucket(kConfig);
      (void)config.Put(kInitializedKey, "true");
      (void)config.Put(kOnPremiseDataKey, R"({"id":"65e1f0c2a1b2c3d4e5f60718","on_premise_uuid":"keep-me"})");
      (void)config.Put(kCurrentDatabaseKey, R"({"currently_used_database":"database_A","backup_database":"database_B"})");
      (void)config.Put("db_version", dbVersion);
      // The root buckets must exist before the lines below, which dereference the lookups of the
      // index, bill and open-tab buckets without checking them.
      for (auto name : kBaseRootBuckets) (void)tx.CreateBucketIfNotExists(name);
      // An index entry that matches no bill. It disappears only if migration 7.0 drops the bucket
      // and rebuilds it, rather than adding to it.
      auto stale = tx.GetBucket(kIssuedBillsIndexes)->CreateBucket(kTimestampIndex);
      (void)stale->Put("1999-01-01T00:00:00Z", "gone");
      auto issued = *tx.GetBucket(kIssuedBills);
      for (const auto& [key, value] : bills) (void)issued.Put(key, value);
      (void)tx.GetBucket(kOpenTabs)->Put("o1", R"({"uuid":"o1","table_id":"65e1f0c2a1b2c3d4e5f60719"})");
      return {};
    }));
  }
};

TEST_F(MigrationsTest, OlderStoreIsBroughtUpToDate) {
  BuildOlderStore(R"([{"Version":1,"Description":"Create pos_integration bucket"},)"
                  R"({"Version":2,"Description":"Create slip bucket"}])",
                  {{"u1", kBill1}, {"u2", kBill2}, {"u3", kBill3}});
  {
    auto db = std::move(*BoltDB::New());
    auto init = db->Init();
    ASSERT_TRUE(init) << init.error().Message();
  }
  // Init must keep the installation data already in the store, not replace it with new data.
  auto config = Read({kConfig});
  EXPECT_NE(config->at("on_premise_data").find("keep-me"), std::string::npos);
  auto versions = boost::json::parse(config->at("db_version")).as_array();
  // Two versions were listed beforehand and Init adds 3 to 8. The setting checked below can only
  // come from 5.0, because 1.0 already counts as applied and the hand-built config has no such
  // key.
  ASSERT_EQ(versions.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(versions[i].as_object().at("Version").as_int64(), i + 1);
  EXPECT_EQ(config->at("pos_integration"), R"({"pos_integration":false,"tid":"","ip_address":""})") << "by 5.0";

  EXPECT_EQ(Read({kIssuedBillsIndexes, kReversalBillParent}), (Contents{{"p1", "u2"}}));
  EXPECT_EQ(Read({kIndexes, kOpenTabsByTableIdIndex, "65e1f0c2a1b2c3d4e5f60719"}), (Contents{{"o1", "o1"}}));
  // The whole bucket is compared, so this also proves that the 1999 entry is gone. u1 takes the
  // shared instant first, and u2 finds .5 occupied and moves on to .501.
  EXPECT_EQ(Read({kIssuedBillsIndexes, kTimestampIndex}),
            (Contents{{"2024-03-01T10:00:00.5+02:00", "u1"},
                      {"2024-03-01T10:00:00.501+02:00", "u2"},
                      {"2024-03-02T08:00:00Z", "u3"}}));

  auto bills = Read({kIssuedBills});
  auto bill1 = boost::json::parse(bills->at("u1")).as_object();
  // The old top-level key stays beside its copy under fiscalization.
  EXPECT_EQ(bill1.at("eor").as_string(), "E1");
  EXPECT_EQ(boost::json::serialize(bill1.at("fiscalization")),
            R"({"country":"si","data":{"eor":"E1","qr_code":"Q1","zoi":"Z1"}})");
  EXPECT_TRUE(bill1.at("fiscalization_confirmed").as_bool());
  const auto& line = bill1.at("products").as_array()[0].as_object();
  // 12200000 * 10000 / (2200 + 10000) = 10000000, which replaces the stored 1. The tax below is
  // the line's total difference, 24400000 - 20000000 = 4400000.
  EXPECT_EQ(line.at("price_per_item_without_vat").as_int64(), 10000000);
  EXPECT_EQ(line.at("vat_group").as_object().at("tax_amount").as_int64(), 4400000);
  // A key the older form does not know survives the rewrite, in the store's escaping.
  EXPECT_NE(bills->at("u1").find(R"("foreign_company_invoice_config":{"note":"\u003ca\u0026b\u003e"})"),
            std::string::npos);
  auto line3 = boost::json::parse(bills->at("u3")).as_object().at("products").as_array()[0].as_object();
  EXPECT_EQ(line3.at("price_per_item_without_vat").as_int64(), 4000000) << "a -100 % rate leaves the price";
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(MigrationsTest, ReversalIndexSkipsAnUnreadableBillAndGoesOn) {
  BuildOlderStore("[]", {{"a", R"({"uuid":"a","reversal_bill":true,"parent_id":"p1"})"},
                         {"b", R"({"uuid":"b","reversal_bill":"not a flag"})"},
                         {"c", R"({"uuid":"c","reversal_bill":true,"parent_id":"p2"})"},
                         {"d", R"({"uuid":"d","reversal_bill":true,"parent_id":"p1"})"}});
  {
    auto env = std::move(*platform::kv::Env::Open(path_));
    ASSERT_TRUE(CreateReversalBillIndexes(*env, ""));
    ASSERT_TRUE(CreateReversalBillIndexes(*env, "")) << "running again gives the same content";
  }
  // Bills a and d share the parent p1. The index holds one value per parent, so the later Put
  // leaves d.
  EXPECT_EQ(Read({kIssuedBillsIndexes, kReversalBillParent}), (Contents{{"p1", "d"}, {"p2", "c"}}));
  // Bill b is reported once in each of the two runs, as its flag is a string where a bool is
  // expected.
  ASSERT_EQ(reports_.Count(), 2u);
  EXPECT_NE(reports_.Messages()[0].find("issued bill b"), std::string::npos);
}

TEST_F(MigrationsTest, TimestampIndexIsMadeEvenWhenItWasMissing) {
  BuildOlderStore("[]", {{"u3", kBill3}});
  {
    auto env = std::move(*platform::kv::Env::Open(path_));
    // The helper always creates this index, so it is removed here. Its parent bucket stays, since
    // without that the migration returns early and builds nothing.
    ASSERT_TRUE(env->Update([](Txn& tx) { return tx.GetBucket(kIssuedBillsIndexes)->DeleteBucket(kTimestampIndex); }));
    ASSERT_TRUE(RecreateIssuedBillsIndexes(*env, ""));
  }
  EXPECT_EQ(Read({kIssuedBillsIndexes, kTimestampIndex}), (Contents{{"2024-03-02T08:00:00Z", "u3"}}));
}

TEST_F(MigrationsTest, AnUndecodableBillIsSkippedWithAReportAndTheStartGoesOn) {
  BuildOlderStore(R"([{"Version":2,"Description":"Create slip bucket"}])",
                  {{"u0", R"({"uuid":"u0","timestamp":"not a time"})"}, {"u3", kBill3}});
  Write([](Txn& tx) { return tx.GetBucket(kOpenTabs)->Put("o0", R"({"uuid":7})"); });
  {
    auto db = std::move(*BoltDB::New());
    auto init = db->Init();
    ASSERT_TRUE(init) << init.error().Message();
  }
  // One listed version plus 3 to 8 makes seven: 1.0 lies below the listed version and is not made
  // up for.
  EXPECT_EQ(boost::json::parse(Read({kConfig})->at("db_version")).as_array().size(), 7u);
  EXPECT_EQ(Read({kIndexes, kOpenTabsByTableIdIndex, "65e1f0c2a1b2c3d4e5f60719"}), (Contents{{"o1", "o1"}}));
  EXPECT_EQ(Read({kIssuedBillsIndexes, kTimestampIndex}), (Contents{{"2024-03-02T08:00:00Z", "u3"}}));
  // Compares the raw text, so even a re-encoding with equal meaning would fail. Migration 3.0
  // reports nothing for u0, because the fields it decodes do not include the timestamp.
  EXPECT_EQ(Read({kIssuedBills})->at("u0"), R"({"uuid":"u0","timestamp":"not a time"})") << "left as it was";
  // The open tabs index, the timestamp index and the layout rewrite each report what they skipped.
  EXPECT_EQ(reports_.Count(), 3u);
}

// Unlike a bad bill, a bad version list cannot be skipped: without it there is no telling which
// migrations have already run.
TEST_F(MigrationsTest, UndecodableVersionListStopsTheStart) {
  BuildOlderStore("{broken", {});
  auto db = std::move(*BoltDB::New());
  EXPECT_FALSE(db->Init());
  EXPECT_NE(reports_.Count(), 0u);
}

}  // namespace
}  // namespace BoltDB
