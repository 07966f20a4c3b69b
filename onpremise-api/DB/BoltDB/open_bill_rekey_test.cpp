/*
 * Checks that giving open bills new UUIDs moves every bill or none. The first test creates bills
 * through the store, re-keys them and reads them back by list, by table and by old UUID. The
 * second plants an unreadable record straight in the file, which needs the store closed, and looks
 * at the raw bucket after the failed call.
 */
#include <gtest/gtest.h>

#include <set>

#include "onpremise-api/DB/BoltDB/open_bills_test_fixture.h"

namespace BoltDB {
namespace {

using test_support::At;
using test_support::Id;

class ReKeyOpenBillsTest : public OpenBillsTest {};

TEST_F(ReKeyOpenBillsTest, EveryBillMovesToAFreshUuidOnItsTableWithTheGivenEdit) {
  const auto table = Id("0000000000000000000000a1");
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("old-1", table, {Line("line-1")})));
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("old-2", table)));
  DataStructures::OpenTable open;
  open.TableId = table;
  ASSERT_TRUE(db_->CreateTable(ctx_, open));
  const auto now = At("2026-03-01T10:00:00Z");

  ASSERT_TRUE(db_->ReKeyOpenBills(ctx_, now));

  auto bills = db_->GetAllOpenBills(ctx_);
  ASSERT_TRUE(bills);
  ASSERT_EQ(bills->size(), 2u);
  std::set<std::string> uuids;
  for (const auto& bill : *bills) {
    uuids.insert(bill.UUId);
    EXPECT_NE(bill.UUId, "old-1");
    EXPECT_NE(bill.UUId, "old-2");
    EXPECT_EQ(bill.LastEditTimestamp, now);
    EXPECT_EQ(bill.TableId, table);
  }
  EXPECT_EQ(uuids.size(), 2u);
  auto onTable = db_->GetBillsForTableById(ctx_, table);
  ASSERT_TRUE(onTable);
  EXPECT_EQ(onTable->size(), 2u);
  // The re-keying deletes records directly and not through deleteOpenBill, so the table stays open
  // although its old bills went.
  EXPECT_TRUE(db_->GetOpenTableById(ctx_, table));
  EXPECT_FALSE(db_->GetBillById(ctx_, "old-1"));
  // The lines travel with their bill.
  const auto& withLine = (*bills)[0].Products.empty() ? (*bills)[1] : (*bills)[0];
  ASSERT_EQ(withLine.Products.size(), 1u);
  EXPECT_EQ(withLine.Products[0].ProductUUId, "line-1");
}

TEST_F(ReKeyOpenBillsTest, ABillThatDoesNotDecodeLeavesEveryBillAsItWas) {
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("good-1")));
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("good-2")));
  CloseStore();
  // The key sorts after both good ones, so a walk in key order has already moved them when this
  // record fails to decode.
  Write([](platform::kv::Txn& tx) { return tx.GetBucket(kOpenTabs)->Put("zz-broken", "{not json"); });
  Reopen();

  EXPECT_FALSE(db_->ReKeyOpenBills(ctx_, At("2026-03-01T10:00:00Z")));

  CloseStore();
  auto tabs = Read({kOpenTabs});
  ASSERT_TRUE(tabs);
  // The two good bills and the broken record, with no copy under a new UUID.
  EXPECT_EQ(tabs->size(), 3u);
  EXPECT_EQ(tabs->count("good-1"), 1u);
  EXPECT_EQ(tabs->count("good-2"), 1u);
  Reopen();
}

}  // namespace
}  // namespace BoltDB
