/*
 * Checks the tags through the process-wide scope, with a BoltDB store opened afresh for each test.
 * The fixture first gives each tag a marker value, so comparing all eight shows what was written
 * as well as what was left alone. Download puts the store into the state in which Set can pass its
 * checks, and the same store object serves Set as both schema and configuration.
 */
#include "onpremise-api/services/SentryTags/sentry_tags.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "libs/platform/sentry/client.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/DB/BoltDB/test_store.h"
#include "testing/support/values.h"

namespace SentryTags {
namespace {

using Tags = std::map<std::string, std::string>;

const char* const kTagNames[] = {"CASH_REGISTER_ID", "CASH_REGISTER_NAME", "CLIENT_ID",  "CLIENT_TAX_NUMBER",
                                 "CLIENT_NAME",      "CLIENT_ALIAS",       "PRINTER_ID", "IS_TAX_PAYER"};

// The eight tags as the process-wide scope holds them now.
Tags CurrentTags() {
  Tags out;
  const auto scope = platform::sentry::CurrentScope();
  const auto& all = scope.Tags();
  for (const char* name : kTagNames) {
    // A tag missing from the scope is left out rather than stored as "", so a comparison with a
    // full map of eight fails on it.
    if (auto it = all.find(name); it != all.end()) out[name] = it->second;
  }
  return out;
}

DataStructures::CashRegisterWithBusinessUnit Register() {
  DataStructures::CashRegisterWithBusinessUnit r;
  r.Id = test_support::Id("64a000000000000000000001");
  r.CashRegisterId = "BLAG1";
  r.ClientId = test_support::Id("64b000000000000000000002");
  r.ClientTaxNumber = 12345678;
  r.ClientName = "Gostilna d.o.o.";
  r.Client.Alias = "gostilna";
  r.PrinterId = test_support::Id("64c000000000000000000003");
  r.IsTaxPayer = false;
  return r;
}

// These are the values of Register() as text: ids in hex, the tax number in decimal, the flag as a
// word. A change to one must be made in the other.
const Tags kRegisterTags = {
    {"CASH_REGISTER_ID", "64a000000000000000000001"}, {"CASH_REGISTER_NAME", "BLAG1"},
    {"CLIENT_ID", "64b000000000000000000002"},        {"CLIENT_TAX_NUMBER", "12345678"},
    {"CLIENT_NAME", "Gostilna d.o.o."},               {"CLIENT_ALIAS", "gostilna"},
    {"PRINTER_ID", "64c000000000000000000003"},       {"IS_TAX_PAYER", "false"},
};

class SentryTagsTest : public BoltDB::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The scope is process-wide: mark every tag so that a tag left alone shows.
    for (const char* name : kTagNames) platform::sentry::SetTag(name, "untouched");
    auto db = BoltDB::BoltDB::New();
    ASSERT_TRUE(db);
    db_ = *db;
    ASSERT_TRUE(db_->Init());
  }
  void TearDown() override {
    (void)db_->Close();
    // The store is closed before the base fixture is torn down, the reverse of the order in SetUp.
    StoreTest::TearDown();
  }

  // A store after the first download, holding `cashRegister` in its current set.
  void Download(const DataStructures::CashRegisterWithBusinessUnit& cashRegister) {
    auto sets = db_->GetDatabaseConfig(ctx_);
    ASSERT_TRUE(sets);
    ASSERT_TRUE(db_->SetUpSchema(ctx_, sets->CurrentlyUsedDatabase));
    // The register goes into the set the configuration names as current, because that is where Set
    // looks for it.
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, sets->CurrentlyUsedDatabase, cashRegister));
    // Without this mark Set returns before it reads any register.
    ASSERT_TRUE(db_->UpdateOnpremiseFirstDownload(ctx_, {}));
  }

  static Tags Untouched() {
    Tags out;
    for (const char* name : kTagNames) out[name] = "untouched";
    return out;
  }

  platform::Context ctx_;
  std::shared_ptr<BoltDB::BoltDB> db_;
};

TEST_F(SentryTagsTest, RegisterDataBecomesTheEightTags) {
  SetCashRegisterData(Register());
  EXPECT_EQ(CurrentTags(), kRegisterTags);
  // Only two fields differ from the first call, so the comparison also shows that the other six
  // tags keep their values.
  auto changed = Register();
  changed.IsTaxPayer = true;
  changed.ClientName = "Nova";
  SetCashRegisterData(changed);
  auto want = kRegisterTags;
  want["IS_TAX_PAYER"] = "true";
  want["CLIENT_NAME"] = "Nova";
  EXPECT_EQ(CurrentTags(), want) << "later reports carry the new values";
}

TEST_F(SentryTagsTest, SetTagsFromTheStoredRegister) {
  Download(Register());
  Set(*db_, *db_);
  EXPECT_EQ(CurrentTags(), kRegisterTags);
}

TEST_F(SentryTagsTest, SetLeavesTheTagsAloneWithoutADownloadedRegister) {
  // Fresh installation: nothing downloaded yet.
  Set(*db_, *db_);
  EXPECT_EQ(CurrentTags(), Untouched());

  // A register without an id.
  Download(DataStructures::CashRegisterWithBusinessUnit{});
  // The first-download mark is set by now, so the check for a missing mark no longer explains why
  // the tags stay alone.
  Set(*db_, *db_);
  EXPECT_EQ(CurrentTags(), Untouched());

  // A download marked done but no register in the current set.
  auto sets = db_->GetDatabaseConfig(ctx_);
  ASSERT_TRUE(db_->DropDatabase(ctx_, sets->CurrentlyUsedDatabase));
  Set(*db_, *db_);
  EXPECT_EQ(CurrentTags(), Untouched());
}

}  // namespace
}  // namespace SentryTags
