/*
 * Checks that slips written through the store come back under their UUID, that the two kinds stay
 * in separate buckets, and that failures are both returned and reported. Each test writes through
 * db_, then compares what it reads back with the raw bucket or with the count in reports_.
 */
#include <gtest/gtest.h>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"

namespace BoltDB {
namespace {

class SlipsTest : public ConfigurationStoreTest {
 protected:
  void SetUp() override {
    ConfigurationStoreTest::SetUp();
    SetUpSet();
  }
};

DataStructures::PosSlip terminalSlip(const std::string& uuid, std::int64_t type) {
  DataStructures::PosSlip slip;
  slip.PosSlipOutcome.Uuid = uuid;
  slip.PosSlipOutcome.TypeOfSlip = type;
  return slip;
}

TEST_F(SlipsTest, TerminalSlipsAreKeptUnderTheirOutcomesUuid) {
  ASSERT_TRUE(db_->CreatePosSlip(ctx_, terminalSlip("s1", 1)));
  ASSERT_TRUE(db_->CreatePosSlip(ctx_, terminalSlip("s1", 2)));
  EXPECT_EQ(db_->GetPosSlipById(ctx_, "s1")->PosSlipOutcome.TypeOfSlip, 2);
  // One entry after two successful writes shows that the second replaced the first.
  EXPECT_EQ(ReadRaw({kSlips})->size(), 1u);
  EXPECT_EQ(reports_.Count(), 0u);
  EXPECT_FALSE(db_->CreatePosSlip(ctx_, terminalSlip("", 1)));
  EXPECT_EQ(reports_.Count(), 1u);
}

TEST_F(SlipsTest, TheTwoKindsLiveApartAndAbsenceIsReported) {
  DataStructures::MojeKarteSlip card;
  card.Uuid = "m1";
  card.Amount = 5'000'000;
  ASSERT_TRUE(db_->CreateMojeKarteSlip(ctx_, card));
  EXPECT_EQ(*db_->GetMojeKarteSlipById(ctx_, "m1"), card);
  EXPECT_TRUE(IsNotFound(db_->GetPosSlipById(ctx_, "m1").error()));
  EXPECT_TRUE(IsNotFound(db_->GetMojeKarteSlipById(ctx_, "never").error()));
  // One report for each of the two failed lookups above.
  EXPECT_EQ(reports_.Count(), 2u);
  // The key exists but its value is unfinished JSON, so the read must fail in decoding, not for
  // absence.
  PutRaw({kMojeKarteSlips}, "bad", "[");
  EXPECT_FALSE(db_->GetMojeKarteSlipById(ctx_, "bad"));
}

}  // namespace
}  // namespace BoltDB
