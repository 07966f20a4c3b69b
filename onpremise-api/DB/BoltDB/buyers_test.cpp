/*
 * Checks the buyer operations of the store against real buckets, comparing what the API answers
 * with what lies in storage. Buyers go in through the store's own calls, or as raw JSON through
 * PutRaw when a test needs a value the API would not write, and come back through listings,
 * look-ups or ReadRaw. The tests share the fixture's db_, ctx_ and reports_, and the set has to be
 * set up before the first buyer is written. Ids are chosen so that key order differs from writing
 * order, which makes the expected order of a listing meaningful.
 */
#include <gtest/gtest.h>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "testing/support/values.h"

namespace BoltDB {
namespace {

using DataStructures::Buyer;
using DataStructures::BuyerMigration;
using platform::ObjectId;

using test_support::Id;

// Fields not named here keep their defaults. The sent argument becomes SendToCloud, and a buyer
// left at false is one that GetUnsyncedBuyers lists.
Buyer Company(std::string_view id, std::string name, std::string taxNumber, bool sent = false) {
  Buyer b;
  b.Id = Id(id);
  b.Name = std::move(name);
  b.TaxNumber = std::move(taxNumber);
  b.SendToCloud = sent;
  return b;
}

// List order is kept, so one comparison checks both which buyers came back and their order.
std::vector<std::string> Names(const platform::List<Buyer>& buyers) {
  std::vector<std::string> out;
  for (const auto& b : buyers) out.push_back(b.Name);
  return out;
}

class BuyersTest : public ConfigurationStoreTest {
 protected:
  void SetUp() override {
    ConfigurationStoreTest::SetUp();
    SetUpSet();  // the buyers bucket comes with the first refresh
  }
};

TEST_F(BuyersTest, EmptyStore) {
  // Both listings have the same signature, so a pointer to member lets one loop hold them to the
  // same answer.
  for (auto list : {&DB::DB::GetBuyers, &DB::DB::GetUnsyncedBuyers}) {
    auto buyers = (db_.get()->*list)(ctx_);
    ASSERT_TRUE(buyers);
    EXPECT_TRUE(buyers->empty());
    EXPECT_FALSE(buyers->IsNull()) << "answered as [], not null";
  }
  // A watermark that was not stored reads as 0, not as an error.
  auto watermark = db_->GetBuyersSyncWatermark(ctx_);
  ASSERT_TRUE(watermark);
  EXPECT_EQ(*watermark, 0);
  ASSERT_TRUE(db_->DeleteBuyer(ctx_, Id("5f0000000000000000000001"))) << "an absent buyer is no error";
  // Unlike deleting, marking needs the buyer to exist.
  auto synced = db_->SetBuyerSynced(ctx_, Id("5f0000000000000000000001"));
  EXPECT_TRUE(!synced && IsNotFound(synced.error()));
  // The bucket is there but empty, so neither the delete nor the refused mark left an entry
  // behind.
  EXPECT_EQ(ReadRaw({kBuyers}), Contents{});
}

TEST_F(BuyersTest, StoringSyncingAndDeleting) {
  // Written in the order 3, 1, 2, so the listing a, b, c below can only come from the order of the
  // ids.
  ASSERT_TRUE(db_->CreateBuyers(ctx_, {Company("5f0000000000000000000003", "c", "3", true),
                                       Company("5f0000000000000000000001", "a", "1"),
                                       Company("5f0000000000000000000002", "b", "2")}));
  EXPECT_EQ(Names(*db_->GetBuyers(ctx_)), (std::vector<std::string>{"a", "b", "c"}));
  // Buyer c was stored with its mark already set and is left out.
  EXPECT_EQ(Names(*db_->GetUnsyncedBuyers(ctx_)), (std::vector<std::string>{"a", "b"}));

  ASSERT_TRUE(db_->SetBuyerSynced(ctx_, Id("5f0000000000000000000001")));
  EXPECT_EQ(Names(*db_->GetUnsyncedBuyers(ctx_)), std::vector<std::string>{"b"});
  // Storing again replaces the whole buyer, its mark included.
  ASSERT_TRUE(db_->CreateBuyer(ctx_, Company("5f0000000000000000000001", "a2", "1")));
  // The replacement was built with sent at false, so the mark set by SetBuyerSynced is gone and
  // the buyer counts as unsynced again.
  auto a = db_->GetBuyerById(ctx_, Id("5f0000000000000000000001"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Name, "a2");
  EXPECT_FALSE(a->SendToCloud);

  ASSERT_TRUE(db_->DeleteBuyer(ctx_, Id("5f0000000000000000000002")));
  auto gone = db_->GetBuyerById(ctx_, Id("5f0000000000000000000002"));
  EXPECT_TRUE(!gone && IsNotFound(gone.error()));
  EXPECT_EQ(Names(*db_->GetBuyers(ctx_)), (std::vector<std::string>{"a2", "c"}));
}

TEST_F(BuyersTest, TaxNumberLookUpIsExactAndTakesTheLowestId) {
  // Two buyers share SI12345678. The one with id ending in 02 is written first, yet the one ending
  // in 01 has to be found.
  ASSERT_TRUE(db_->CreateBuyers(ctx_, {Company("5f0000000000000000000002", "later", "SI12345678"),
                                       Company("5f0000000000000000000001", "first", "SI12345678"),
                                       Company("5f0000000000000000000003", "plain", "87654321")}));
  // The misses differ from a stored number by letter case, by the missing prefix or by a trailing
  // blank, so any trimming or folding in the look-up would show.
  const struct {
    std::string taxNumber;
    std::string want;  // empty: none
  } cases[] = {{"SI12345678", "first"}, {"87654321", "plain"}, {"si12345678", ""},
               {"12345678", ""},        {"SI12345678 ", ""},  {"", ""}};
  for (const auto& c : cases) {
    auto found = db_->GetBuyerDataFromTaxNumber(ctx_, kSet, c.taxNumber);
    if (c.want.empty()) {
      EXPECT_TRUE(!found && IsNotFound(found.error())) << c.taxNumber;
    } else {
      ASSERT_TRUE(found) << c.taxNumber;
      EXPECT_EQ(found->Name, c.want);
    }
  }
}

TEST_F(BuyersTest, UndecodableBuyerFailsListingsAndLookUps) {
  ASSERT_TRUE(db_->CreateBuyer(ctx_, Company("5f0000000000000000000002", "b", "2")));
  // The id is a number where a string belongs. Its key sorts before the good buyer, so the tax
  // number look-up meets it before it could reach the match.
  PutRaw({kBuyers}, "5f0000000000000000000001", R"({"id":7})");
  EXPECT_FALSE(db_->GetBuyers(ctx_));
  EXPECT_FALSE(db_->GetUnsyncedBuyers(ctx_));
  EXPECT_FALSE(db_->GetBuyerDataFromTaxNumber(ctx_, kSet, "2"));
  EXPECT_TRUE(db_->GetBuyerById(ctx_, Id("5f0000000000000000000002")));
  // One report for each of the three failed reads; the read by id touches only the good record and
  // adds none.
  EXPECT_EQ(reports_.Count(), 3u);
}

TEST_F(BuyersTest, SyncWatermarkAndMigrations) {
  ASSERT_TRUE(db_->SetBuyersSyncWatermark(ctx_, 1717171717171));
  EXPECT_EQ(*db_->GetBuyersSyncWatermark(ctx_), 1717171717171);
  EXPECT_EQ(ReadRaw({kConfig})->at("buyers_sync_watermark"), "1717171717171");
  // A JSON string in place of the number must fail the read instead of falling back to 0.
  PutRaw({kConfig}, kBuyersSyncWatermarkKey, R"("soon")");
  EXPECT_FALSE(db_->GetBuyersSyncWatermark(ctx_));

  BuyerMigration migration;
  migration.Id = Id("5f00000000000000000000aa");
  migration.OldBuyer = Company("5f0000000000000000000001", "old", "1");
  migration.NewBuyer = Company("5f0000000000000000000002", "new", "1");
  ASSERT_TRUE(db_->CreateMigrationBuyer(ctx_, migration));
  // The migration is keyed by its own id, not by that of either buyer inside it.
  auto stored = ReadRaw({kBuyerMigrations});
  ASSERT_EQ(stored->size(), 1u);
  EXPECT_EQ(platform::json::Decode<BuyerMigration>(stored->at("5f00000000000000000000aa")).value(), migration);
}

}  // namespace
}  // namespace BoltDB
