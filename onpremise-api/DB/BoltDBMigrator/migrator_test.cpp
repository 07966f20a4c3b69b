/*
 * Checks the migrator against a real store file in a temporary directory. The fixture builds
 * definitions that log their version in ran_ when they succeed, so each test can compare what ran
 * with the text stored under "db_version". Tests that call Migrate more than once clear ran_ in
 * between, while the store keeps its record and so plays the part of a restart.
 */
#include "onpremise-api/DB/BoltDBMigrator/migrator.h"

#include <gtest/gtest.h>

#include "libs/platform/kv/temp_dir.h"

namespace BoltDBMigrator {
namespace {

using platform::Result;
using platform::kv::Txn;

class MigratorTest : public ::testing::Test {
 protected:
  void SetUp() override { env_ = std::move(*platform::kv::Env::Open(dir_.File("store.db"))); }

  void SetRecorded(std::string_view text) {
    ASSERT_TRUE(env_->Update([&](Txn& tx) -> Result<void> {
      return tx.CreateBucketIfNotExists("config")->Put("db_version", text);
    }));
  }
  // Gives an empty text when the bucket or the key is missing.
  std::string Recorded() {
    std::string out;
    EXPECT_TRUE(env_->View([&](Txn& tx) -> Result<void> {
      if (auto c = tx.GetBucket("config")) out = std::string(c->Get("db_version").value_or(""));
      return {};
    }));
    return out;
  }
  // Definitions that log their version when they run; `failing` fails.
  std::vector<Definition> Definitions(std::vector<double> versions, double failing = -1) {
    std::vector<Definition> out;
    for (double v : versions) {
      std::string description = "m";
      // Scaled by ten so that a half version stays distinct in the description: 2.5 gives "m25"
      // and 2 gives "m20".
      description += std::to_string(static_cast<int>(v * 10));
      out.push_back({v, description,
                     [this, v, failing](platform::kv::Env&, const std::string& text) -> Result<void> {
                       EXPECT_EQ(text, "");
                       // Checked before the push, so a failing migration leaves no trace in ran_.
                       // The default of -1 matches none of the versions used here.
                       if (v == failing) return platform::Fail("migration broke");
                       ran_.push_back(v);
                       return {};
                     }});
    }
    return out;
  }

  platform::kv::TempDir dir_;
  // Declared after dir_ and therefore destroyed before it, so the store is closed before its
  // directory goes.
  std::unique_ptr<platform::kv::Env> env_;
  std::vector<double> ran_;
};

TEST_F(MigratorTest, FreshStoreRunsEveryMigrationInVersionOrderAndRecordsThem) {
  // Handed over out of order, so the expected 1, 2, 2.5 shows that Migrate sorts.
  Migrator migrator(*env_, Definitions({2, 1, 2.5}));
  ASSERT_TRUE(migrator.Migrate());
  EXPECT_EQ(ran_, (std::vector<double>{1, 2, 2.5}));
  EXPECT_EQ(Recorded(),
            R"([{"Version":1,"Description":"m10"},{"Version":2,"Description":"m20"},)"
            R"({"Version":2.5,"Description":"m25"}])");
  ran_.clear();
  ASSERT_TRUE(Migrator(*env_, Definitions({1, 2, 2.5})).Migrate());
  EXPECT_TRUE(ran_.empty()) << "a second start runs nothing";
}

TEST_F(MigratorTest, OnlyVersionsAfterTheLastRecordedOneRun) {
  struct Case {
    const char* name;
    const char* recorded;
    std::vector<double> want;
  };
  const Case cases[] = {
      {"ends with 5", R"([{"Version":1,"Description":"a"},{"Version":5,"Description":"b"}])", {6, 7, 8}},
      {"last, not largest, counts", R"([{"Version":7,"Description":"a"},{"Version":3,"Description":"b"}])",
       {4, 5, 6, 7, 8}},
      {"empty array", "[]", {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& tc : cases) {
    // Replaces what the previous case left behind: its run appended up to version 8, after which
    // nothing would be pending.
    SetRecorded(tc.recorded);
    ran_.clear();
    ASSERT_TRUE(Migrator(*env_, Definitions({1, 2, 3, 4, 5, 6, 7, 8})).Migrate()) << tc.name;
    EXPECT_EQ(ran_, tc.want) << tc.name;
  }
}

TEST_F(MigratorTest, FailingMigrationStopsAndIsNotRecorded) {
  auto got = Migrator(*env_, Definitions({1, 2, 3}, 2)).Migrate();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Message(), "migration broke");
  // Version 2 failed before logging itself, and 3 was not tried because Migrate stops at the first
  // failure.
  EXPECT_EQ(ran_, std::vector<double>{1});
  EXPECT_EQ(Recorded(), R"([{"Version":1,"Description":"m10"}])");
  ran_.clear();
  ASSERT_TRUE(Migrator(*env_, Definitions({1, 2, 3})).Migrate());
  EXPECT_EQ(ran_, (std::vector<double>{2, 3})) << "the next start resumes with the failed one";
}

TEST_F(MigratorTest, UnusableInputFailsBeforeAnythingRuns) {
  auto empty = Migrator(*env_, {}).Migrate();
  EXPECT_TRUE(!empty && empty.error().Is(ErrMigrationEmpty));
  SetRecorded("{not json");
  auto broken = Migrator(*env_, Definitions({1})).Migrate();
  EXPECT_FALSE(broken);
  EXPECT_TRUE(ran_.empty());
  // The empty list does not matter here, since only Migrate checks it. The failure comes from the
  // broken text, which getVersion must not turn into 0.
  EXPECT_EQ(Migrator(*env_, {}).getVersion().has_value(), false);
}

}  // namespace
}  // namespace BoltDBMigrator
