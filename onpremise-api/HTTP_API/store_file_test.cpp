// The service binary on store files it did not leave in order (cut short, left short by a stop right after
// a commit, or present but empty), and the reset that removes its store file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "libs/platform/kv/env.h"
#include "libs/platform/kv/short_commit.h"
#include "onpremise-api/HTTP_API/service_binary.h"
#include "testing/support/values.h"

namespace HTTP_API {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class StoreFileTest : public ServiceBinaryTest {
 protected:
  // True once the service's standard output holds `text` (within 30 s) while it runs.
  bool WaitForOutput(const std::string& text) {
    for (int i = 0; i < 3000; ++i) {
      if (ReadFile(out_).find(text) != std::string::npos) return true;
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Starts the service, waits until it serves and stops it: the store file it leaves is its own.
  void RunOnce(const std::string& dbPath) {
    Spawn(dbPath, "127.0.0.1:0");
    ASSERT_TRUE(WaitForOutput("listening on 127.0.0.1:")) << ReadFile(err_);
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    ASSERT_EQ(WaitExit(), 1) << ReadFile(err_);
  }
};

TEST_F(StoreFileTest, AStoreFileCutShortStopsStartUpWithAClearMessage) {
  const std::string small = dir_.File("small.db");
  RunOnce(small);
  const std::string large = dir_.File("large.db");
  {
    auto env = platform::kv::Env::Open(large);
    ASSERT_TRUE(env) << env.error().Message();
    // Many commits: the pages of the newest tree, read first by any transaction, lie at the file's end.
    const std::string value(1000, 'v');
    for (int commit = 0; commit < 40; ++commit) {
      ASSERT_TRUE((*env)->Update([&](platform::kv::Txn& txn) -> platform::Result<void> {
        auto b = txn.CreateBucketIfNotExists("big");
        for (int i = 0; i < 500 && b; ++i) {
          if (auto put = b->Put(std::to_string(commit * 500 + i), value); !put) return put;
        }
        return {};
      }));
    }
  }

  for (const std::string& path : {small, large}) {
    const std::uint64_t full = fs::file_size(path);
    fs::resize_file(path, full / 2);
    Spawn(path, "127.0.0.1:0");
    EXPECT_EQ(WaitExit(), 1) << path << "\n" << ReadFile(err_);
    EXPECT_THAT(ReadFile(err_), HasSubstr("start-up failed: opening the store: " + path + " holds " +
                                          std::to_string(full / 2) + " bytes but its header needs at least " +
                                          std::to_string(full) + ": store file truncated\n"));
    EXPECT_EQ(fs::file_size(path), full / 2) << path << ": the refused file stays as it was";
  }
}

TEST_F(StoreFileTest, AStoreLeftShortByAStopRightAfterACommitStartsAndSaysSoOnce) {
  const std::string served = dir_.File("served.db");
  const std::string path = dir_.File("left.db");
  RunOnce(served);
  {
    auto env = platform::kv::Env::Open(served);
    ASSERT_TRUE(env) << env.error().Message();
    auto left = platform::kv::CommitUntilShort(**env, "probe", [&] { fs::copy_file(served, path); });
    ASSERT_TRUE(left) << left.error().Message();
  }
  const std::uint64_t size = fs::file_size(path);
  const std::uint64_t required = fs::file_size(served);
  ASSERT_LT(size, required);

  Spawn(path, "127.0.0.1:0");
  ASSERT_TRUE(WaitForOutput("listening on 127.0.0.1:")) << ReadFile(err_);
  EXPECT_THAT(ReadFile(out_), HasSubstr(": store file " + path + " held " + std::to_string(size) +
                                        " bytes, short of the " + std::to_string(required) +
                                        " its header counts, with every page in use within them: extended to " +
                                        std::to_string(required) + " bytes\n"));
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitExit(), 1) << ReadFile(err_);
  EXPECT_GE(fs::file_size(path), required);

  RunOnce(path);
  EXPECT_THAT(ReadFile(out_), ::testing::Not(HasSubstr(" held ")));
}

TEST_F(StoreFileTest, AnEmptyStoreFileStartsANewInstallationAndSaysSo) {
  const std::string path = dir_.File("bolt.db");
  std::ofstream(path).close();
  Spawn(path, "127.0.0.1:0");
  ASSERT_TRUE(WaitForOutput("listening on 127.0.0.1:")) << ReadFile(err_);
  EXPECT_THAT(ReadFile(out_), HasSubstr("[SENTRY CONSOLE] "));
  EXPECT_THAT(ReadFile(out_), HasSubstr(": store file " + path +
                                        " was empty (0 bytes): starting it as a new installation\n"));
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitExit(), 1) << ReadFile(err_);

  // It is a store now, and the next start says nothing about it.
  EXPECT_GT(fs::file_size(path), 0u);
  RunOnce(path);
  EXPECT_THAT(ReadFile(out_), ::testing::Not(HasSubstr("was empty")));
}

TEST_F(StoreFileTest, AResetAnswersThenRemovesTheStoreAndEndsWithStatusZero) {
  const std::string path = dir_.File("bolt.db");
  RunOnce(path);
  // An employee of the catalogue set in use, who may ask for the reset.
  const auto employeeId = test_support::Id("0000000000000000000000e1");
  {
    ::setenv("DB_PATH", path.c_str(), 1);
    auto store = BoltDB::BoltDB::New();
    ASSERT_TRUE(store) << store.error().Message();
    const platform::Context ctx;
    auto config = (*store)->GetDatabaseConfig(ctx);
    ASSERT_TRUE(config);
    ASSERT_TRUE((*store)->SetUpSchema(ctx, config->CurrentlyUsedDatabase));
    DataStructures::Employee employee;
    employee.Id = employeeId;
    ASSERT_TRUE((*store)->CreateEmployees(ctx, platform::List<DataStructures::Employee>{employee},
                                          config->CurrentlyUsedDatabase));
    ASSERT_TRUE((*store)->Close());
    ::unsetenv("DB_PATH");
  }

  // The reset removes the store file of the service that answers: it must be this test's.
  const std::uint16_t port = StartService();
  ASSERT_NE(port, 0);
  const std::string reset = std::string(kAPIPath) + "/cash_registers/reset";
  EXPECT_EQ(Send(port, http::verb::post, reset).status, 500u);
  EXPECT_TRUE(fs::exists(path));
  auto answer = Send(port, http::verb::post, reset, {{"User", employeeId.Hex()}});
  EXPECT_EQ(answer.status, 200u);
  EXPECT_EQ(answer.body, "");
  EXPECT_EQ(WaitExit(), 0) << ReadFile(err_);
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace HTTP_API
