/*
 * Tests the composed store on a real file: what the first run writes, what a restart keeps, how
 * catalogue sets are swapped, and how operations fail when the file is closed or its configuration
 * is gone. Most tests start a store, close it, and then look at or alter the file directly through
 * Read and Write before opening it again. The last test replaces some operations with refusing
 * overrides to show that calls between areas go through the whole store.
 */
#include "onpremise-api/DB/BoltDB/bolt_db.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "libs/platform/kv/errors.h"
#include "onpremise-api/DB/BoltDB/migrations.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/test_store.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "testing/support/values.h"

namespace BoltDB {
namespace {

using platform::Context;
using platform::Result;
using platform::kv::Txn;

class BoltDBTest : public StoreTest {
 protected:
  // Opens and initialises as a program start would. The expectations do not stop the function, so
  // a failed New is recorded and the dereference below it still runs.
  std::shared_ptr<BoltDB> Start() {
    auto db = BoltDB::New();
    EXPECT_TRUE(db) << db.error().Message();
    auto init = (*db)->Init();
    EXPECT_TRUE(init) << init.error().Message();
    return *db;
  }

  Context ctx_;
};

TEST_F(BoltDBTest, FreshStoreHoldsExactlyTheFirstRunConfiguration) {
  auto db = Start();
  // Read and Write go to the file itself, so every test here closes its store before using them.
  ASSERT_TRUE(db->Close());
  auto config = Read({kConfig});
  ASSERT_TRUE(config);
  std::vector<std::string> keys;
  for (const auto& [k, v] : *config) keys.push_back(k);
  // The list is complete and in key order, so any further key written by the first run or a
  // migration fails the test.
  EXPECT_EQ(keys, (std::vector<std::string>{"current_database", "db_version", "initialized", "on_premise_data",
                                            "pos_integration"}));
  EXPECT_EQ((*config)["initialized"], "true");
  EXPECT_EQ((*config)["pos_integration"], R"({"pos_integration":false,"tid":"","ip_address":""})");
  // Compared as exact text, so a new migration, a changed description or another member order has
  // to be matched here.
  EXPECT_EQ((*config)["db_version"],
            R"([{"Version":1,"Description":"Create pos_integration bucket"},)"
            R"({"Version":2,"Description":"Create slip bucket"},)"
            R"({"Version":3,"Description":"Create reversal bill indexes"},)"
            R"({"Version":4,"Description":"Create employee time events indexes"},)"
            R"({"Version":5,"Description":"Create my_cards_integration bucket"},)"
            R"({"Version":6,"Description":"Create open tabs indexes"},)"
            R"({"Version":7,"Description":"Recreate all issued bills indexes"},)"
            R"({"Version":8,"Description":"Update issued bill struct"}])");
  auto identity = platform::json::Decode<DataStructures::OnPremiseData>((*config)["on_premise_data"]);
  ASSERT_TRUE(identity);
  EXPECT_FALSE(identity->Id.IsZero());
  // 36 characters is the length of a UUID in text form with its hyphens.
  EXPECT_EQ(identity->OnPremiseUUID.size(), 36u);
  // Looks at the raw JSON because decoding would not tell an empty array from a missing or null
  // member.
  EXPECT_NE((*config)["on_premise_data"].find(R"("errors":[])"), std::string::npos);
  auto sets = platform::json::Decode<DataStructures::CurrentDatabaseConfig>((*config)["current_database"]);
  EXPECT_EQ(sets->CurrentlyUsedDatabase, "database_B");
  EXPECT_EQ(sets->BackupDatabase, "database_A");
  // The first run records the names of the two sets but does not make their buckets; SetUpSchema
  // does that later.
  EXPECT_FALSE(Read({kDatabaseA}));
  EXPECT_FALSE(Read({kDatabaseB}));
  for (auto root : {kOpenTabs, kIssuedBills, kTimeLogIndexes, kSlips, kEmployeeTimeEvents, kIndexes}) {
    EXPECT_TRUE(Read({root})) << root;
  }
  // Comparing with empty Contents says that the bucket exists and holds nothing, whereas a false
  // Read above says that it is not there.
  EXPECT_EQ(Read({kIssuedBillsIndexes, kTimestampIndex}), Contents{});
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(BoltDBTest, SecondStartKeepsTheIdentity) {
  auto db = Start();
  ASSERT_TRUE(db->Close());
  const auto before = Read({kConfig});
  // Only the presence of the mark counts.
  Write([](Txn& tx) { return tx.GetBucket(kConfig)->Put(kInitializedKey, "false"); });
  // If the value of the mark were read, "false" would bring on the first-run initialisation again
  // and the identity below would change.
  db = Start();
  ASSERT_TRUE(db->Close());
  const auto after = Read({kConfig});
  EXPECT_EQ(after->at("on_premise_data"), before->at("on_premise_data"));
  EXPECT_EQ(after->at("current_database"), before->at("current_database"));
  // An unchanged list also shows that the second Init did not record the migrations again.
  EXPECT_EQ(after->at("db_version"), before->at("db_version"));
}

TEST_F(BoltDBTest, CatalogueSetsAreSetUpSwappedAndDropped) {
  auto db = Start();
  // Two full refreshes: drop the spare, set it up, fill it, swap.
  for (int refresh = 0; refresh < 2; ++refresh) {
    // The names are read afresh on each pass. The first pass goes from B in use with A spare to A
    // in use, the second goes back, which is why the end state equals the start.
    auto sets = db->GetDatabaseConfig(ctx_);
    ASSERT_TRUE(sets);
    // On the first pass the spare set has no bucket yet, so this also shows that dropping a
    // missing set succeeds.
    ASSERT_TRUE(db->DropDatabase(ctx_, sets->BackupDatabase));
    ASSERT_TRUE(db->SetUpSchema(ctx_, sets->BackupDatabase));
    ASSERT_TRUE(db->SetUpSchema(ctx_, sets->BackupDatabase)) << "setting up twice is harmless";
    ASSERT_TRUE(db->UpdateDatabaseConfig(ctx_, sets->BackupDatabase, sets->CurrentlyUsedDatabase));
  }
  auto sets = db->GetDatabaseConfig(ctx_);
  EXPECT_EQ(sets->CurrentlyUsedDatabase, "database_B");
  EXPECT_EQ(sets->BackupDatabase, "database_A");
  EXPECT_TRUE(db->DropDatabase(ctx_, "no_such_bucket"));
  // DropDatabase removes a root bucket by name, not just a catalogue set, so the open tabs can be
  // dropped and then set up again.
  ASSERT_TRUE(db->DropDatabase(ctx_, kOpenTabs.data()));
  ASSERT_TRUE(db->SetUpSchemaOpenTabs(ctx_));
  ASSERT_TRUE(db->Close());
  // The bucket is back and empty after the drop and set-up.
  EXPECT_EQ(Read({kOpenTabs}), Contents{});
  auto set = Read({kDatabaseA, "products"});
  EXPECT_EQ(set, Contents{});
  EXPECT_TRUE(Read({kReturnablePackagingIndexes, kTimestampIndex}));
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(BoltDBTest, ClosedStoreFailsEveryOperationWithAReport) {
  auto db = Start();
  ASSERT_TRUE(db->CloseBolt(ctx_));
  auto sets = db->GetDatabaseConfig(ctx_);
  ASSERT_FALSE(sets);
  EXPECT_TRUE(sets.error().Is(platform::kv::ErrDatabaseNotOpen));
  EXPECT_FALSE(db->SetUpSchema(ctx_, "database_A"));
  EXPECT_FALSE(db->UpdateDatabaseConfig(ctx_, "a", "b"));
  // Three operations failed since the close, and each made one report.
  EXPECT_EQ(reports_.Count(), 3u);
  // Closing a store that CloseBolt has already closed succeeds.
  EXPECT_TRUE(db->Close());
}

TEST_F(BoltDBTest, MissingConfigurationIsNotFound) {
  auto db = Start();
  ASSERT_TRUE(db->Close());
  // Removes one key and leaves the configuration bucket in place, so it is the missing record that
  // is tested.
  Write([](Txn& tx) { return tx.GetBucket(kConfig)->Delete(kCurrentDatabaseKey); });
  // Init is left out on purpose of the test: the operations must meet the file just as it was
  // altered.
  auto reopened = BoltDB::New();
  ASSERT_TRUE(reopened);
  auto sets = (*reopened)->GetDatabaseConfig(ctx_);
  EXPECT_TRUE(!sets && sets.error().Is(InternalErrors::ErrNotFound));
  // The update needs an existing record; it does not create one.
  auto updated = (*reopened)->UpdateDatabaseConfig(ctx_, "a", "b");
  EXPECT_TRUE(!updated && updated.error().Is(InternalErrors::ErrNotFound));
  EXPECT_EQ(reports_.Count(), 2u) << "not found is reported by these operations";
}

// The real store with the reads that one area makes of another refused and recorded, the way the
// fault-making stores of other tests override them.
class RefusingStore final : public BoltDB {
 public:
  using BoltDB::BoltDB;

  Result<DataStructures::CashRegisterWithBusinessUnit> GetCashRegister(const Context&, const std::string&) override {
    return refuse("GetCashRegister");
  }
  Result<DataStructures::Employee> GetEmployeeFromPin(const Context&, const std::string&, const std::string&) override {
    return refuse("GetEmployeeFromPin");
  }
  Result<platform::List<DataStructures::OpenTable>> GetOpenTables(const Context&) override {
    return refuse("GetOpenTables");
  }
  Result<DataStructures::Product> GetProductById(const Context&, const std::string&,
                                                 const platform::ObjectId&) override {
    return refuse("GetProductById");
  }

  // The refused operations in the order they were called, repeats included.
  std::vector<std::string> asked;

 private:
  // Returns the bare unexpected value, which converts to a Result of any type, so one helper
  // serves overrides with different answers.
  std::unexpected<platform::Error> refuse(std::string operation) {
    asked.push_back(std::move(operation));
    return platform::Fail("refused by the test");
  }
};

// An area that reads another area reads it through the store it is part of, so what it meets is what a
// caller of that store would meet, an override included.
TEST_F(BoltDBTest, AnAreaReadsAnotherAreaThroughTheWholeStore) {
  const std::string set = "database_A";
  const auto product = test_support::Id("65f000000000000000000001");
  const auto noon = platform::Time::Date(2024, 3, 5, 12, 0, 0, 0, platform::Zone::Fixed(3600));
  // The window runs from 11:00 to 13:00, with the seeded bill in its middle.
  const auto from = noon.Add(-std::chrono::hours(1)), to = noon.Add(std::chrono::hours(1));
  struct Case {
    std::string name;
    std::function<bool(DB::DB&)> answers;  // whether the operation answers despite the refusal
    bool want;
    std::string asked;
  };
  // Each case names one operation, whether it should still answer when its read of another area is
  // refused, and which read that is. The end of day reports trouble in its Failure member and not
  // through a Result, so its case tests that member.
  const std::vector<Case> cases = {
      {"today's cash-ups fall back to calendar days",
       [&](DB::DB& db) { return db.GetDepositSpecificationsForToday(ctx_, set).has_value(); }, true, "GetCashRegister"},
      {"the time log needs the employee",
       [&](DB::DB& db) { return db.GetLastLogForEmployee(ctx_, set, "1234").has_value(); }, false,
       "GetEmployeeFromPin"},
      {"the end of day needs the open tables",
       [&](DB::DB& db) { return !db.GetEndOfDayTurnover(ctx_, {}, from, to, "", "").Failure; }, false, "GetOpenTables"},
      {"the most-sold list writes \"/\" for a code it cannot read",
       [&](DB::DB& db) { return db.GetMostSoldProductByEmployee(ctx_, set, from, to).has_value(); }, true,
       "GetProductById"},
      {"a modificator discount needs the product",
       [&](DB::DB& db) { return db.GetDiscountForProductFromModificator(ctx_, set, product).has_value(); }, false,
       "GetProductById"},
  };

  auto seeded = Start();
  ASSERT_TRUE(seeded->SetUpSchema(ctx_, set));
  // A bill with one product line gives the most-sold case a product to look up.
  DataStructures::IssuedBill bill;
  bill.UUId = "b-1";
  bill.Timestamp = noon;
  DataStructures::IssuedProduct line;
  line.ProductId = product;
  line.Quantity = 100;
  bill.Products = {line};
  ASSERT_TRUE(seeded->CreateIssuedBill(ctx_, bill));
  // Frees the file so that the cases can open it by path.
  ASSERT_TRUE(seeded->Close());

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = platform::kv::Env::Open(path_);
    ASSERT_TRUE(file);
    // Built straight from the opened file, because New would make a plain BoltDB without the
    // overrides. Init is not needed, as Start has already run it on this file.
    RefusingStore store(std::move(*file));
    EXPECT_EQ(c.answers(store), c.want);
    // Exactly one refused call is expected: none would mean that the area went round the override,
    // and two that it asked again.
    EXPECT_EQ(store.asked, std::vector<std::string>{c.asked});
    ASSERT_TRUE(store.Close());
  }
}

}  // namespace
}  // namespace BoltDB
