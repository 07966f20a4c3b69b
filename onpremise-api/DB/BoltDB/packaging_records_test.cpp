/*
 * Runs the packaging operations against the fixture's store and checks both what they answer and
 * what reaches the error tracker, which reports_ counts. Records are added through the public
 * calls, then listed, marked as sent or rewritten, and the listings show which of them are still
 * unsent. Raw reads and writes of the buckets are used where the stored form matters or where a
 * broken record has to be planted.
 */
#include <gtest/gtest.h>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"

namespace BoltDB::packaging_records_test {
namespace {

using DataStructures::IssuedBill;
using DataStructures::ReturnablePackagingOnBill;

constexpr const char* kIssued = "issued_returnable_packaging";
constexpr const char* kReturned = "returned_returnable_packaging";

// Fields not set here keep their defaults. The tests rely on that: a stamp that is not zero, or a
// payment list that is not null, must come from the operation under test.
ReturnablePackagingOnBill movement(const std::string& uuid, const std::string& bill, const std::string& type,
                                   bool sentToCloud) {
  ReturnablePackagingOnBill m;
  m.UUId = uuid;
  m.BillUUId = bill;
  m.Type = type;
  m.SentToCloud = sentToCloud;
  return m;
}

template <class T>
std::vector<std::string> uuidsOf(const platform::Result<platform::List<T>>& records) {
  std::vector<std::string> out;
  // A failed listing is recorded as a test failure here, so it cannot pass for an empty one where
  // the expected vector is empty.
  EXPECT_TRUE(records);
  if (records) {
    for (const auto& r : *records) out.push_back(r.UUId);
  }
  return out;
}

class PackagingRecordsTest : public ConfigurationStoreTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, as the set is then created in the store it has opened.
    ConfigurationStoreTest::SetUp();
    SetUpSet();
  }
  // The assertion ends only this helper, not the calling test, which runs on after a failed add.
  void Add(const ReturnablePackagingOnBill& m) { ASSERT_TRUE(db_->AddReturnablePackaging(ctx_, m)); }
};

TEST_F(PackagingRecordsTest, Configuration) {
  auto missing = db_->GetReturnablePackagingConfiguration(ctx_, kSet);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(IsNotFound(missing.error()));
  EXPECT_EQ(reports_.Count(), 0u);
  // The same missing record gives one report here and none above, because only the configuration
  // read leaves ErrNotFound out of its reports.
  EXPECT_TRUE(IsNotFound(db_->GetReturnablePackagingTypes(ctx_, kSet).error()));
  EXPECT_EQ(reports_.Count(), 1u);

  DataStructures::ReturnablePackagingConfiguration configuration;
  configuration.ReturnablePackagingEnabled = false;
  DataStructures::ReturnablePackagingType crate;
  crate.ReturnablePackagingName = "Crate";
  configuration.ReturnablePackagings = {crate};
  ASSERT_TRUE(db_->CreateReturnablePackagingConfiguration(ctx_, configuration, kSet));
  EXPECT_EQ(*db_->GetReturnablePackagingConfiguration(ctx_, kSet), configuration);
  auto types = db_->GetReturnablePackagingTypes(ctx_, kSet);
  ASSERT_TRUE(types);
  ASSERT_EQ(types->size(), 1u);
  EXPECT_EQ((*types)[0].ReturnablePackagingName, "Crate");
  EXPECT_TRUE(ReadRaw({kSet, "returnable_packaging_configuration"})->contains("returnable_packaging_configuration"));
  // No set of this name was created, and the write must not create it.
  EXPECT_FALSE(db_->CreateReturnablePackagingConfiguration(ctx_, configuration, "database_B"));
}

TEST_F(PackagingRecordsTest, MovementsAndTheirSentMarks) {
  Add(movement("m3", "bill", kIssued, false));
  Add(movement("m1", "bill", kReturned, true));
  Add(movement("m2", "other", kIssued, false));
  // Added as m3, m1, m2 but listed in key order, without m1, which was added as sent. The listing
  // by bill below does include m1, since it ignores the mark.
  EXPECT_EQ(uuidsOf(db_->GetAllReturnablePackagings(ctx_)), (std::vector<std::string>{"m2", "m3"}));
  EXPECT_EQ(uuidsOf(db_->GetReturnablePackagingByBillUuid(ctx_, "bill")), (std::vector<std::string>{"m1", "m3"}));

  auto marked = db_->UpdateReturnablePackagingSendToCloud(ctx_, "m3");
  ASSERT_TRUE(marked);
  EXPECT_TRUE(marked->SentToCloud);
  EXPECT_FALSE(marked->LastEditTimestamp.IsZero());
  ASSERT_TRUE(db_->UpdateReturnablePackagingSendToCloud(ctx_, "m2"));
  EXPECT_EQ(uuidsOf(db_->GetAllReturnablePackagings(ctx_)), std::vector<std::string>{});

  // Adding under an existing UUID replaces.
  Add(movement("m2", "other", kIssued, false));
  EXPECT_EQ(uuidsOf(db_->GetAllReturnablePackagings(ctx_)), std::vector<std::string>{"m2"});
  EXPECT_EQ(reports_.Count(), 0u);
  // The raw bucket is compared before and after, to show that marking an unknown UUID writes
  // nothing.
  const auto before = ReadRaw({kReturnablePackaging});
  EXPECT_TRUE(IsNotFound(db_->UpdateReturnablePackagingSendToCloud(ctx_, "none").error()));
  EXPECT_EQ(reports_.Count(), 1u);
  EXPECT_EQ(ReadRaw({kReturnablePackaging}), before);
}

TEST_F(PackagingRecordsTest, PaymentsRewrittenByBillAndExactType) {
  Add(movement("a", "bill", kIssued, true));
  Add(movement("b", "bill", kReturned, true));
  Add(movement("c", "bill2", kIssued, true));
  DataStructures::PaymentTypeOnBill cash;
  cash.Name = "Cash";
  ASSERT_TRUE(db_->UpdateReturnablePackagingByBillUUID(ctx_, kIssued, "bill", {cash}));
  // Differs from the stored type only in case, so it succeeds without touching c. That is why a
  // alone is unsent afterwards.
  ASSERT_TRUE(db_->UpdateReturnablePackagingByBillUUID(ctx_, "ISSUED_returnable_packaging", "bill2", {cash}));
  EXPECT_EQ(uuidsOf(db_->GetAllReturnablePackagings(ctx_)), std::vector<std::string>{"a"});
  auto bill = *db_->GetReturnablePackagingByBillUuid(ctx_, "bill");
  // In key order the first entry is a, which was rewritten, and the second is b, whose other type
  // kept it out.
  EXPECT_EQ(bill[0].PaymentType.size(), 1u);
  EXPECT_FALSE(bill[0].LastEditTimestamp.IsZero());
  EXPECT_TRUE(bill[1].PaymentType.IsNull());
  // A bill without movements is a success, not ErrNotFound, because the bucket itself exists.
  ASSERT_TRUE(db_->UpdateReturnablePackagingByBillUUID(ctx_, kIssued, "no-such-bill", {cash}));
}

TEST_F(PackagingRecordsTest, PackagingBillsLiveApartFromIssuedBills) {
  IssuedBill bill;
  bill.UUId = "pb";
  ASSERT_TRUE(db_->AddReturnablePackagingIssuedBill(ctx_, bill));
  EXPECT_EQ(uuidsOf(db_->GetAllReturnablePackagingIssuedBills(ctx_)), std::vector<std::string>{"pb"});
  EXPECT_EQ(*db_->GetIssuedBillsCount(ctx_), 0);
  EXPECT_TRUE(IsNotFound(db_->GetIssuedBillById(ctx_, "pb").error()));
  auto marked = db_->UpdateReturnablePackagingIssuedBillSendToCloud(ctx_, "pb");
  ASSERT_TRUE(marked);
  EXPECT_TRUE(marked->SendToCloud);
  EXPECT_EQ(uuidsOf(db_->GetAllReturnablePackagingIssuedBills(ctx_)), std::vector<std::string>{});
  EXPECT_TRUE(IsNotFound(db_->UpdateReturnablePackagingIssuedBillSendToCloud(ctx_, "none").error()));
  // A single value that does not decode fails the whole listing instead of being skipped.
  PutRaw({kReturnablePackagingIssuedBills}, "zz", "not json");
  EXPECT_FALSE(db_->GetAllReturnablePackagingIssuedBills(ctx_));
}

}  // namespace
}  // namespace BoltDB::packaging_records_test
