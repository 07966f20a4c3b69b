#include <gtest/gtest.h>

#include <string>

#include "onpremise-api/Logic/root_fixture.h"

namespace Logic {
namespace {

using DataStructures::IssuedBill;

class RetentionPurgeTest : public RootTest {
 protected:
  IssuedBill Bill(std::string uuid, int daysBack, std::int64_t number, bool sent) {
    IssuedBill bill;
    bill.UUId = std::move(uuid);
    bill.Timestamp = now_.In(platform::Zone::Local()).AddDate(0, 0, -daysBack);
    bill.BillIdentifier = number;
    bill.BillBusinessUnitId = "PP1";
    bill.BillCashRegisterId = "BL1";
    bill.SendToCloud = sent;
    return bill;
  }
  std::int64_t Stored() { return *db_->GetIssuedBillsCount(ctx_); }
};

TEST_F(RetentionPurgeTest, ABacklogGoesIn2500sAndUnsentOrRecentBillsStay) {
  // 6000 bills the cloud has taken, past retention: 5999 long ago and one of 91 days.
  platform::List<IssuedBill> backlog;
  for (int i = 0; i < 5999; ++i) backlog.push_back(Bill("old-" + std::to_string(i), 200, i + 1, true));
  ASSERT_TRUE(db_->CreateIssuedBills(ctx_, backlog));
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, Bill("91-days", 91, 7001, true)));
  // Older than all of them but never taken by the cloud: it stays and does not use up a batch.
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, Bill("unsent", 300, 7002, false)));
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, Bill("89-days", 89, 7003, true)));
  ASSERT_EQ(Stored(), 6002);

  for (std::int64_t left : {3502, 1002, 2, 2}) {
    ASSERT_TRUE(issuing().DeleteSyncedBillsOlderThanRetention(ctx_));
    EXPECT_EQ(Stored(), left);
  }
  EXPECT_FALSE(db_->GetIssuedBillById(ctx_, "91-days"));
  EXPECT_TRUE(db_->GetIssuedBillById(ctx_, "unsent"));
  EXPECT_TRUE(db_->GetIssuedBillById(ctx_, "89-days"));
  EXPECT_EQ(*db_->GetUnsyncedBillsCount(ctx_), 1);

  // Once the cloud has it, it goes with the next purge.
  ASSERT_TRUE(db_->SetSendToCloud(ctx_, "unsent"));
  ASSERT_TRUE(issuing().DeleteSyncedBillsOlderThanRetention(ctx_));
  EXPECT_EQ(Stored(), 1);
}

}  // namespace
}  // namespace Logic
