// Archived bills and deleted products with their time indexes, and delivery-order bills.
#include <string>
#include <vector>

#include "onpremise-api/DB/BoltDB/open_bills_test_fixture.h"
#include "onpremise-api/DataStructures/delivery_order_bill.h"

namespace BoltDB {
namespace {

using DataStructures::DeletedOrderBill;
using DataStructures::DeletedProduct;
using DataStructures::WoltOrderBill;
using platform::Time;

// Tests here use the store through db_, and go below it with Read or Write on the raw buckets only
// between CloseStore and Reopen.
class ArchivesTest : public OpenBillsTest {
 protected:
  // A deleted product whose `at` serves both as its DeletedTime and as the time it is indexed
  // under.
  static DeletedProduct Removed(const char* lineUuid, const char* billUuid, Time at) {
    DeletedProduct product;
    product.BillUuid = billUuid;
    product.Product = Line(lineUuid);
    product.DeletedTime = at;
    return product;
  }

  // Lists the records' UUIDs in the order given, so one comparison checks both content and order.
  // The branch is chosen at compile time because the two record types keep their UUID in different
  // members.
  template <class T>
  static std::vector<std::string> Keys(const platform::List<T>& records) {
    std::vector<std::string> keys;
    for (const auto& r : records) {
      if constexpr (std::is_same_v<T, DeletedProduct>)
        keys.push_back(r.Product.ProductUUId);
      else
        keys.push_back(r.OrderBill.UUId);
    }
    return keys;
  }

  using Keyset = std::vector<std::string>;
};

TEST_F(ArchivesTest, ArchivedBillsAreStampedAndReadInTimeKeyOrder) {
  // Taken before anything is archived, so a read from here on covers every entry this test adds.
  const auto start = Time::Now();
  // The UUIDs sort opposite to the archiving order, which shows whether a read followed the time
  // index or the record keys.
  for (const char* uuid : {"z-first", "a-second"}) {
    DeletedOrderBill archived;
    archived.OrderBill = Bill(uuid, t1_, {Line("l")});
    // A time in 1970 that archiving must overwrite: were it kept, the index key would fall before
    // `start` and the read would miss the bill.
    archived.OrderBill.LastEditTimestamp = Time::Unix(5);
    archived.DeletedTimestamp = Time::Unix(6);
    archived.Type = "removed_by_system";
    ASSERT_TRUE(db_->CreateArchivedBill(ctx_, archived));
  }
  auto read = db_->GetArchivedBills(ctx_, start);
  ASSERT_TRUE(read.Complete()) << read.Failure->Message();
  EXPECT_EQ(Keys(read.Records), (Keyset{"z-first", "a-second"})) << "time-key order, not UUID order";
  EXPECT_GE(read.Records[0].OrderBill.LastEditTimestamp, start) << "stamped with the archiving time";
  EXPECT_EQ(read.Records[0].DeletedTimestamp, Time::Unix(6)) << "the caller's time is kept";

  // The read starts at a key equal to the given time.
  const auto second = read.Records[1].OrderBill.LastEditTimestamp;
  EXPECT_EQ(Keys(db_->GetArchivedBills(ctx_, second).Records), Keyset{"a-second"});
  // An hour ahead lies past every key; a range without entries is a complete, empty answer and not
  // a failure.
  auto after = db_->GetArchivedBills(ctx_, Time::Now().Add(std::chrono::hours(1)));
  EXPECT_TRUE(after.Complete() && after.Records.empty());

  // Archiving a UUID again replaces the record and adds a second index entry.
  DeletedOrderBill again;
  again.OrderBill = Bill("z-first");
  again.Type = "closed_by_employee";
  ASSERT_TRUE(db_->CreateArchivedBill(ctx_, again));
  auto twice = db_->GetArchivedBills(ctx_, start);
  // An index entry holds only the UUID, so the old and the new entry for z-first both lead to the
  // one current record. That is why the first position already shows the new type.
  EXPECT_EQ(Keys(twice.Records), (Keyset{"z-first", "a-second", "z-first"}));
  EXPECT_EQ(twice.Records[0].Type, "closed_by_employee");
  EXPECT_EQ(db_->GetArchivedBillByUuid(ctx_, "z-first")->Type, "closed_by_employee");
  EXPECT_EQ(reports_.Count(), 0u);
}

// Two records with the same time key both stay in the index: the later one steps on by a millisecond.
TEST_F(ArchivesTest, RecordsWithEqualTimeKeysAreAllIndexed) {
  // 1700000000 is 22:13:20 UTC on 14 November 2023; the fixed offset of 7200 seconds makes the key
  // read 00:13:20.123+02:00 on the 15th.
  const auto at = Time::Unix(1700000000, 123000000, platform::Zone::Fixed(7200));
  // line-b takes .123, and line-a finds it taken and moves to .124. line-c asks for .124 and is
  // pushed on to .125. The repeated line-b meets its own entry at .123 and leaves the index as it
  // is.
  ASSERT_TRUE(db_->CreateDeletedProducts(ctx_, Removed("line-b", "bill", at)));
  ASSERT_TRUE(db_->CreateDeletedProducts(ctx_, Removed("line-a", "bill", at)));
  ASSERT_TRUE(db_->CreateDeletedProducts(ctx_, Removed("line-c", "bill", at.Add(std::chrono::milliseconds(1)))));
  ASSERT_TRUE(db_->CreateDeletedProducts(ctx_, Removed("line-b", "bill", at))) << "writing one again adds nothing";
  CloseStore();
  EXPECT_EQ(Read({kDeletedProductsIndexes, kTimestampIndex}), (Contents{{"2023-11-15T00:13:20.123+02:00", "line-b"},
                                                                        {"2023-11-15T00:13:20.124+02:00", "line-a"},
                                                                        {"2023-11-15T00:13:20.125+02:00", "line-c"}}));
  Reopen();
  auto read = db_->GetDeletedProducts(ctx_, at);
  ASSERT_TRUE(read.Complete());
  EXPECT_EQ(Keys(read.Records), (Keyset{"line-b", "line-a", "line-c"}));
}

TEST_F(ArchivesTest, DeletedProductsAreFoundByTimeByLineAndByBill) {
  const auto at = Time::Unix(1700000000, 500000000);
  // l2 is deleted a second before l1, so time order and UUID order differ; l3 shares l2's time but
  // belongs to another bill.
  ASSERT_TRUE(db_->CreateDeletedProducts(ctx_, Removed("l2", "bill-1", at)));
  ASSERT_TRUE(db_->CreateDeletedProducts(ctx_, Removed("l1", "bill-1", at.Add(std::chrono::seconds(1)))));
  ASSERT_TRUE(db_->CreateDeletedProducts(ctx_, Removed("l3", "bill-2", at)));
  EXPECT_EQ(db_->GetDeletedProductByUuid(ctx_, "l2")->DeletedTime, at) << "nothing is stamped";
  auto ofBill = db_->GetDeletedProductsByBillUUid(ctx_, "bill-1");
  ASSERT_TRUE(ofBill);
  // The search by bill scans the records bucket and not the time index, so l1 comes first although
  // it was deleted later.
  EXPECT_EQ(Keys(*ofBill), (Keyset{"l1", "l2"})) << "line-UUID order";
  EXPECT_TRUE(db_->GetDeletedProductsByBillUUid(ctx_, "bill-3")->empty());
  // "bill" is a prefix of "bill-1" and must not match it.
  EXPECT_TRUE(db_->GetDeletedProductsByBillUUid(ctx_, "bill")->empty()) << "the bill UUID must match exactly";
  // Starting one second later leaves out l2 and l3, which are both indexed at `at`.
  EXPECT_EQ(Keys(db_->GetDeletedProducts(ctx_, at.Add(std::chrono::seconds(1))).Records), Keyset{"l1"});

  auto product = db_->GetDeletedProductByUuid(ctx_, "none");
  EXPECT_TRUE(!product && product.error().Is(InternalErrors::ErrNotFound));
  auto bill = db_->GetArchivedBillByUuid(ctx_, "none");
  EXPECT_TRUE(!bill && bill.error().Is(InternalErrors::ErrNotFound));
  // Both lookups by UUID failed with ErrNotFound, yet nothing is reported: they run with
  // Reports::AllButNotFound.
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(ArchivesTest, ATimeRangeReadKeepsWhatItReadBeforeAFailure) {
  const auto at = Time::Unix(1700000000);
  ASSERT_TRUE(db_->CreateDeletedProducts(ctx_, Removed("l1", "b", at)));
  ASSERT_TRUE(db_->CreateDeletedProducts(ctx_, Removed("l2", "b", at.Add(std::chrono::seconds(1)))));
  ASSERT_TRUE(db_->CreateDeletedProducts(ctx_, Removed("l3", "b", at.Add(std::chrono::seconds(2)))));
  CloseStore();
  // Removes only the record, so the time index still names l2.
  Write([](platform::kv::Txn& tx) { return tx.GetBucket(kDeletedProducts)->Delete("l2"); });
  Reopen();
  auto read = db_->GetDeletedProducts(ctx_, at);
  ASSERT_FALSE(read.Complete());
  EXPECT_TRUE(read.Failure->Is(InternalErrors::ErrNotFound));
  // The walk stops at the missing l2; l3 is intact but comes later in the index and is not read.
  EXPECT_EQ(Keys(read.Records), Keyset{"l1"});
  EXPECT_EQ(reports_.Count(), 1u) << "the range read reports its not-found";
}

TEST_F(ArchivesTest, DeliveryOrdersAreKeptUnderThePlatformId) {
  auto order = [](const char* woltId, const char* notes) {
    WoltOrderBill bill;
    bill.WoltId = woltId;
    bill.Notes = notes;
    return bill;
  };
  auto absent = db_->GetWoltOrderBillByWoltId(ctx_, "w1");
  EXPECT_TRUE(!absent && absent.error().Is(InternalErrors::ErrNotFound));
  EXPECT_EQ(reports_.Count(), 1u) << "an absent delivery order is reported";

  // The update also inserts: w2 is not stored yet.
  ASSERT_TRUE(db_->UpdateWoltOrderBill(ctx_, order("w2", "created")));
  // Two of the three orders share the id w1 and the later one wins, so two remain. They come back
  // in id order, not in list order.
  ASSERT_TRUE(db_->ReplaceWoltOrderBills(ctx_, {order("w3", ""), order("w1", "first"), order("w1", "later")}));
  auto all = db_->GetWoltOrderBills(ctx_);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 2u) << "the stored w2 was replaced";
  EXPECT_EQ((*all)[0].WoltId, "w1");
  EXPECT_EQ((*all)[0].Notes, "later");
  EXPECT_EQ((*all)[1].WoltId, "w3");
  ASSERT_TRUE(db_->UpdateWoltOrderBill(ctx_, order("w1", "accepted")));
  EXPECT_EQ(db_->GetWoltOrderBillByWoltId(ctx_, "w1")->Notes, "accepted");

  // An order without an id cannot be stored, and its failure discards the valid w4 of the same
  // call as well.
  EXPECT_FALSE(db_->ReplaceWoltOrderBills(ctx_, {order("w4", ""), order("", "no key")}));
  EXPECT_EQ(db_->GetWoltOrderBills(ctx_)->size(), 2u) << "a failed replacement changes nothing";
  // Replacing with an empty list clears the stored orders.
  ASSERT_TRUE(db_->ReplaceWoltOrderBills(ctx_, {}));
  EXPECT_TRUE(db_->GetWoltOrderBills(ctx_)->empty());
}

}  // namespace
}  // namespace BoltDB
