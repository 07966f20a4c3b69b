// ConfigurationStoreTest: a started store (New and Init on a fresh file) for the tests of installation
// data and catalogue-set records, with one catalogue set set up as the refresh leaves it, and raw access
// to the file for planting values that the operations would never write.
//
// Thread safety: one test thread; the store itself may be used from many.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "libs/platform/context/context.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/DB/BoltDB/test_store.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace BoltDB {

class ConfigurationStoreTest : public StoreTest {
 protected:
  static inline const std::string kSet = "database_A";

  void SetUp() override {
    StoreTest::SetUp();
    Open();
    ASSERT_TRUE(db_->Init());
  }
  void TearDown() override {
    if (db_) (void)db_->Close();
    StoreTest::TearDown();
  }

  void Open() {
    auto db = BoltDB::New();
    ASSERT_TRUE(db) << db.error().Message();
    db_ = *db;
  }

  // The catalogue set `name` with all its sub-buckets.
  void SetUpSet(const std::string& name = kSet) { ASSERT_TRUE(db_->SetUpSchema(ctx_, name)); }

  // Puts `value` under `key` of the bucket at `path` directly, with the store closed meanwhile.
  void PutRaw(std::initializer_list<std::string_view> path, std::string_view key, std::string_view value) {
    ASSERT_TRUE(db_->Close());
    Write([&](platform::kv::Txn& tx) -> platform::Result<void> {
      std::optional<platform::kv::Bucket> b;
      for (auto name : path) {
        b = b ? b->GetBucket(name) : tx.GetBucket(name);
        if (!b) return platform::Fail("no bucket " + std::string(name));
      }
      return b->Put(key, value);
    });
    Open();
  }

  // The bucket at `path` as the file holds it, read with the store closed meanwhile.
  std::optional<Contents> ReadRaw(std::initializer_list<std::string_view> path) {
    EXPECT_TRUE(db_->Close());
    auto contents = Read(path);
    Open();
    return contents;
  }

  static bool IsNotFound(const platform::Error& e) { return e.Is(InternalErrors::ErrNotFound); }

  platform::Context ctx_;
  std::shared_ptr<BoltDB> db_;
};

}  // namespace BoltDB
