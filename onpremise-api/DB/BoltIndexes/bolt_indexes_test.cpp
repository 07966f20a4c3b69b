/*
 * Exercises the index functions on a real store in a temporary directory. SetUp creates the root
 * and one empty index, which the functions expect to find and do not create themselves. Changes go
 * through Write, one update transaction per call, and Group reads the outcome back in a separate
 * view, so the tests see committed data.
 */
#include "onpremise-api/DB/BoltIndexes/bolt_indexes.h"

#include <gtest/gtest.h>

#include "libs/platform/kv/env.h"
#include "libs/platform/kv/temp_dir.h"

namespace BoltIndexes {
namespace {

using platform::Result;
using platform::kv::Txn;
using Values = std::vector<std::string>;

constexpr std::string_view kIndex = "open_tabs_by_table_id_index";

class BoltIndexesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = std::move(*platform::kv::Env::Open(dir_.File("store.db")));
    ASSERT_TRUE(env_->Update([](Txn& tx) -> Result<void> {
      // Both levels are made here. The bucket result is then turned into a plain success or
      // failure, as the callback returns no value.
      auto index = tx.CreateBucket(kIndexesBucket)->CreateBucket(kIndex);
      if (!index) return platform::Fail(index.error());
      return {};
    }));
  }
  Result<void> Write(const std::function<Result<void>(Txn&)>& fn) { return env_->Update(fn); }
  // A missing group reads as an empty list, so an empty answer alone does not tell whether the
  // group exists.
  Values Group(std::string_view group) {
    Values out;
    EXPECT_TRUE(env_->View([&](Txn& tx) -> Result<void> {
      auto got = GetIndexesWithSubBucket(tx, kIndex, group);
      if (!got) return platform::Fail(got.error());
      out = *got;
      return {};
    }));
    return out;
  }

  platform::kv::TempDir dir_;
  // Destroyed before dir_, as the later member, so the store closes before its directory is
  // removed.
  std::unique_ptr<platform::kv::Env> env_;
};

TEST_F(BoltIndexesTest, EntriesAreAddedReplacedAndRemovedInKeyOrder) {
  ASSERT_TRUE(Write([](Txn& tx) -> Result<void> {
    // Key "b" is written twice and "a" in between: the second "b" replaces "1" with "3", and key
    // order puts the "2" of "a" first, giving 2, 3.
    for (auto [key, value] : {std::pair{"b", "1"}, {"a", "2"}, {"b", "3"}}) {
      if (auto r = CreateIndexWithSubBucket(tx, kIndex, "table", key, value); !r) return r;
    }
    return {};
  }));
  EXPECT_EQ(Group("table"), (Values{"2", "3"}));
  ASSERT_TRUE(Write([](Txn& tx) { return DeleteIndexWithSubBucket(tx, kIndex, "table", "a"); }));
  EXPECT_EQ(Group("table"), Values{"3"});
  EXPECT_EQ(Group("no such table"), Values{});
}

TEST_F(BoltIndexesTest, MissingBucketsGiveTheNamedOutcome) {
  struct Case {
    const char* name;
    std::function<Result<void>(Txn&)> call;
    std::optional<platform::Error> want;  // nothing: success
  };
  const std::vector<Case> cases = {
      {"remove entry of a missing group", [](Txn& tx) { return DeleteIndexWithSubBucket(tx, kIndex, "none", "k"); },
       std::nullopt},
      {"remove a missing group", [](Txn& tx) { return DeleteIndexSubBucket(tx, kIndex, "none"); },
       ErrBucketNotCreated},
      {"remove a group of a missing index", [](Txn& tx) { return DeleteIndexSubBucket(tx, "other", "none"); },
       std::nullopt},
      {"add to a missing index", [](Txn& tx) { return CreateIndexWithSubBucket(tx, "other", "g", "k", "v"); },
       ErrBucketNotFound},
      {"remove from a missing index", [](Txn& tx) { return DeleteIndexWithSubBucket(tx, "other", "g", "k"); },
       ErrBucketNotFound},
      {"empty a missing index", [](Txn& tx) { return DeleteAllIndexes(tx, "other"); }, std::nullopt},
  };
  for (const auto& tc : cases) {
    // Each case gets its own transaction, so an expected failure does not affect the next case.
    auto got = Write(tc.call);
    if (tc.want) {
      EXPECT_TRUE(!got && got.error().Is(*tc.want)) << tc.name;
    } else {
      // The streamed text is evaluated only when the expectation fails, so error() is not called
      // on a success.
      EXPECT_TRUE(got) << tc.name << ": " << got.error().Message();
    }
  }
  ASSERT_TRUE(env_->View([](Txn& tx) -> Result<void> {
    EXPECT_FALSE(tx.GetBucket(kIndexesBucket)->GetBucket("other")) << "emptying a missing index creates nothing";
    return {};
  }));
}

TEST_F(BoltIndexesTest, EmptyingAnIndexKeepsItExisting) {
  ASSERT_TRUE(Write([](Txn& tx) -> Result<void> {
    (void)CreateIndexWithSubBucket(tx, kIndex, "t1", "a", "a");
    (void)CreateIndexWithSubBucket(tx, kIndex, "t2", "b", "b");
    return DeleteAllIndexes(tx, kIndex);
  }));
  EXPECT_EQ(Group("t1"), Values{});
  // Adding again is the real proof that the index survived: Group would also be empty for a
  // dropped index, but this call would fail with ErrBucketNotFound.
  ASSERT_TRUE(Write([](Txn& tx) { return CreateIndexWithSubBucket(tx, kIndex, "t1", "c", "c"); }));
  EXPECT_EQ(Group("t1"), Values{"c"});
}

TEST_F(BoltIndexesTest, ReadingWithoutTheIndexesRootFails) {
  ASSERT_TRUE(Write([](Txn& tx) { return tx.DeleteBucket(kIndexesBucket); }));
  ASSERT_TRUE(env_->View([](Txn& tx) -> Result<void> {
    auto got = GetIndexesWithSubBucket(tx, kIndex, "t");
    EXPECT_TRUE(!got && got.error().Is(ErrBucketNotFound));
    // A read transaction is enough for this changing function, because it returns at the missing
    // root before it touches anything.
    EXPECT_TRUE(DeleteAllIndexes(tx, kIndex).error().Is(ErrBucketNotFound));
    return {};
  }));
}

}  // namespace
}  // namespace BoltIndexes
