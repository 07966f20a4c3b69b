#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "testing/support/values.h"

namespace BoltDB {
namespace {

using DataStructures::FURSCertificate;
using DataStructures::OnPremiseData;
using DataStructures::ServerTime;
using platform::ObjectId;
using platform::Time;
using test_support::At;
using test_support::Id;

class IdentityTest : public ConfigurationStoreTest {
 protected:
  std::string StoredIdentity() { return ReadRaw({kConfig})->at(std::string(kOnPremiseDataKey)); }
};

TEST_F(IdentityTest, ChangesSetTheirFieldsAndKeepTheRest) {
  const auto fresh = db_->GetOnPremiseData(ctx_);
  ASSERT_TRUE(fresh);

  ASSERT_TRUE(db_->UpdateOnpremiseName(ctx_, "Bar <&> Grill"));
  auto named = *db_->GetOnPremiseData(ctx_);
  EXPECT_EQ(named.OnPremiseName, "Bar <&> Grill");
  EXPECT_TRUE(named.Registered);
  EXPECT_EQ(named.OnPremiseUUID, fresh->OnPremiseUUID);
  EXPECT_EQ(named.Id, fresh->Id);
  EXPECT_NE(StoredIdentity().find(R"("errors":[])"), std::string::npos);

  ASSERT_TRUE(db_->UpdateOnpremiseJwtToken(ctx_, "token-1", true));
  ASSERT_TRUE(db_->UpdateOnpremiseJwtToken(ctx_, "token-2", false));
  ASSERT_TRUE(db_->UpdateOnpremiseErrors(ctx_, {"missing vat groups"}));
  ASSERT_TRUE(db_->UpdateOnpremiseReassignedFirstDownload(ctx_));
  auto changed = *db_->GetOnPremiseData(ctx_);
  EXPECT_EQ(changed.OnPremiseToken, "token-2");
  EXPECT_TRUE(changed.Adopted);
  EXPECT_FALSE(changed.Reassigned) << "the one flag that can turn back";
  EXPECT_EQ(changed.Errors, platform::List<std::string>{"missing vat groups"});
  EXPECT_TRUE(changed.DownloadedReassignedData);
  EXPECT_FALSE(changed.SuccessfulFirstDownload);
  EXPECT_EQ(changed.OnPremiseName, "Bar <&> Grill");

  // However the caller builds the empty list, it is stored as [].
  ASSERT_TRUE(db_->UpdateOnpremiseFirstDownload(ctx_, platform::List<std::string>{}));
  EXPECT_TRUE(db_->GetOnPremiseData(ctx_)->SuccessfulFirstDownload);
  EXPECT_NE(StoredIdentity().find(R"("errors":[])"), std::string::npos);
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(IdentityTest, ChangesOfAMissingIdentityFailAndWriteNothing) {
  ASSERT_TRUE(db_->DeleteOnPremiseData(ctx_));
  const std::vector<std::function<platform::Result<void>()>> changes = {
      [&] { return db_->UpdateOnpremiseName(ctx_, "x"); },
      [&] { return db_->UpdateOnpremiseErrors(ctx_, {"e"}); },
      [&] { return db_->UpdateOnpremiseFirstDownload(ctx_, {}); },
      [&] { return db_->UpdateOnpremiseReassignedFirstDownload(ctx_); },
      [&] { return db_->UpdateOnpremiseJwtToken(ctx_, "t", true); },
      [&]() -> platform::Result<void> {
        auto read = db_->GetOnPremiseData(ctx_);
        if (!read) return platform::Fail(read.error());
        return {};
      },
  };
  for (const auto& change : changes) {
    auto r = change();
    ASSERT_FALSE(r);
    EXPECT_TRUE(IsNotFound(r.error()));
  }
  EXPECT_FALSE(ReadRaw({kConfig})->contains(std::string(kOnPremiseDataKey)));
  EXPECT_EQ(reports_.Count(), changes.size());

  OnPremiseData replacement;
  replacement.Id = ObjectId::New();
  replacement.OnPremiseToken = "secret";
  ASSERT_TRUE(db_->CreateOnPremiseData(ctx_, replacement));
  EXPECT_EQ(*db_->GetOnPremiseData(ctx_), replacement);
}

TEST_F(IdentityTest, ConcurrentChangesKeepEachOthersFields) {
  std::vector<std::thread> threads;
  for (int round = 0; round < 20; ++round) {
    threads.emplace_back([&] { ASSERT_TRUE(db_->UpdateOnpremiseName(ctx_, "name")); });
    threads.emplace_back([&] { ASSERT_TRUE(db_->UpdateOnpremiseJwtToken(ctx_, "token", true)); });
    threads.emplace_back([&] { ASSERT_TRUE(db_->UpdateOnpremiseFirstDownload(ctx_, {"e"})); });
    threads.emplace_back([&] { ASSERT_TRUE(db_->UpdateOnpremiseReassignedFirstDownload(ctx_)); });
  }
  for (auto& t : threads) t.join();
  auto identity = *db_->GetOnPremiseData(ctx_);
  EXPECT_TRUE(identity.Registered && identity.Adopted && identity.Reassigned && identity.SuccessfulFirstDownload &&
              identity.DownloadedReassignedData);
  EXPECT_EQ(identity.OnPremiseName, "name");
  EXPECT_EQ(identity.OnPremiseToken, "token");
}

TEST_F(IdentityTest, SyncMarksAreJsonScalarsInConfig) {
  auto noTime = db_->GetCashRegisterLastSyncTime(ctx_);
  auto noId = db_->GetCashRegisterLastSyncId(ctx_);
  ASSERT_FALSE(noTime);
  ASSERT_FALSE(noId);
  EXPECT_TRUE(IsNotFound(noTime.error()));
  EXPECT_TRUE(IsNotFound(noId.error()));
  EXPECT_EQ(reports_.Count(), 2u);

  const auto time = At("2024-06-30T23:59:59.5+02:00");
  const auto id = Id("65a1b2c3d4e5f60718293a4b");
  ASSERT_TRUE(db_->UpdateCashRegisterLastSyncTime(ctx_, time));
  ASSERT_TRUE(db_->UpdateCashRegisterLastSyncId(ctx_, id));
  auto gotTime = db_->GetCashRegisterLastSyncTime(ctx_);
  ASSERT_TRUE(gotTime);
  EXPECT_EQ(*gotTime, time);
  EXPECT_EQ(gotTime->Format(), "2024-06-30T23:59:59.5+02:00") << "the zone is kept";
  EXPECT_EQ(*db_->GetCashRegisterLastSyncId(ctx_), id);

  auto config = ReadRaw({kConfig});
  EXPECT_EQ(config->at("cash_register_last_sync"), R"("2024-06-30T23:59:59.5+02:00")");
  EXPECT_EQ(config->at("cash_register_last_sync_id"), R"("65a1b2c3d4e5f60718293a4b")");
}

TEST_F(IdentityTest, ServerTimeLivesInItsRootBucket) {
  // Before the first refresh the bucket does not exist: nothing can be read or written.
  auto before = db_->GetServerTimeDiff(ctx_);
  ASSERT_FALSE(before);
  EXPECT_EQ(before.error().Message(), "not found");
  ServerTime serverTime{At("2024-01-01T10:00:01Z"), At("2024-01-01T10:00:00Z"), 1000};
  auto early = db_->SetServerTime(ctx_, serverTime);
  EXPECT_TRUE(!early && IsNotFound(early.error()));

  SetUpSet();
  auto unset = db_->GetServerTimeDiff(ctx_);
  EXPECT_TRUE(!unset && IsNotFound(unset.error()));
  ASSERT_TRUE(db_->SetServerTime(ctx_, serverTime));
  serverTime.Difference = 250;
  ASSERT_TRUE(db_->SetServerTime(ctx_, serverTime));
  EXPECT_EQ(*db_->GetServerTimeDiff(ctx_), 250);
  EXPECT_EQ(ReadRaw({kServerTime})->size(), 1u);
}

TEST_F(IdentityTest, CertificateBelongsToItsSet) {
  FURSCertificate certificate{ObjectId::New(), "-----BEGIN PRIVATE KEY-----", At("2027-01-01T00:00:00Z")};
  auto missingSet = db_->CreateCertificate(ctx_, kSet, certificate);
  EXPECT_TRUE(!missingSet && IsNotFound(missingSet.error()));
  SetUpSet("database_A");
  SetUpSet("database_B");
  ASSERT_TRUE(db_->CreateCertificate(ctx_, "database_A", certificate));
  EXPECT_EQ(*db_->GetCertificate(ctx_, "database_A"), certificate);
  auto other = db_->GetCertificate(ctx_, "database_B");
  EXPECT_TRUE(!other && IsNotFound(other.error()));
  EXPECT_EQ(ReadRaw({"database_A", kFursCertificates})->count("furs_certificate"), 1u);
  for (const auto& report : reports_.Messages()) EXPECT_EQ(report.find("PRIVATE KEY"), std::string::npos);
}

}  // namespace
}  // namespace BoltDB
