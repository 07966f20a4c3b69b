// StoreTest: the fixture of the store's tests. A store file in a fresh temporary folder named by
// DB_PATH, the error reports made during the test (test_support::ReportCollector), and direct access to
// the file's buckets (for building older stores by hand and checking what operations left behind; the
// store must be closed).
//
// Thread safety: one test thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

#include "libs/platform/kv/env.h"
#include "libs/platform/kv/temp_dir.h"
#include "testing/support/reports.h"

namespace BoltDB {

class StoreTest : public ::testing::Test {
 protected:
  using Contents = std::map<std::string, std::string>;

  void SetUp() override { ::setenv("DB_PATH", path_.c_str(), 1); }

  // The keys and values of the bucket at `path` (root bucket first); nothing when it is missing.
  std::optional<Contents> Read(std::initializer_list<std::string_view> path) {
    auto env = platform::kv::Env::Open(path_);
    EXPECT_TRUE(env) << (env ? "" : env.error().Message());
    std::optional<Contents> out;
    EXPECT_TRUE((*env)->View([&](platform::kv::Txn& tx) -> platform::Result<void> {
      std::optional<platform::kv::Bucket> b;
      for (auto name : path) {
        b = b ? b->GetBucket(name) : tx.GetBucket(name);
        if (!b) return {};
      }
      out.emplace();
      return b->ForEach([&](std::string_view k, std::string_view v) { (*out)[std::string(k)] = std::string(v); });
    }));
    return out;
  }

  void Write(const std::function<platform::Result<void>(platform::kv::Txn&)>& fn) {
    auto env = platform::kv::Env::Open(path_);
    ASSERT_TRUE(env);
    auto r = (*env)->Update(fn);
    ASSERT_TRUE(r) << r.error().Message();
  }

  platform::kv::TempDir dir_;
  std::string path_ = dir_.File("bolt.db");
  test_support::ReportCollector reports_;
};

}  // namespace BoltDB
