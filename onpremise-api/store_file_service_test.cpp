// The service binary on store files it did not leave in order: cut short, or present but empty.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "libs/platform/kv/env.h"
#include "libs/platform/kv/temp_dir.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "testing/support/values.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A loopback port that was free a moment ago.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// The status line of the answer to one request without a body; "" when nothing came.
std::string StatusLine(int port, const std::string& method, const std::string& target, const std::string& headers) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
                                "Content-Length: 0\r\nConnection: close\r\n\r\n";
    (void)write(fd, request.data(), request.size());
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return answer.substr(0, answer.find("\r\n"));
}

class StoreFileServiceTest : public ::testing::Test {
 protected:
  // Starts the service on the store file `dbPath`, listening on `address` (a port of the system's choice
  // by default), with no error-tracker or tracer address; its output goes to files.
  void Spawn(const std::string& dbPath, const std::string& address = "127.0.0.1:0") {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string_view entry(*e);
      if (!entry.starts_with("DB_PATH=") && !entry.starts_with("SERVER_PORT_TESTING=") &&
          !entry.starts_with("SENTRY_DSN=") && !entry.starts_with("ELASTIC_APM_SERVER_URL=")) {
        env.emplace_back(entry);
      }
    }
    env.push_back("DB_PATH=" + dbPath);
    env.push_back("SERVER_PORT_TESTING=" + address);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char* argv[] = {const_cast<char*>(ONPREMISE_API_BINARY), nullptr};
    const int rc = posix_spawn(&pid_, ONPREMISE_API_BINARY, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(rc, 0);
  }

  // The exit status, 128 + the signal for a process killed by one; -1 when it did not end within 30 s.
  int WaitExit() {
    for (int i = 0; i < 3000; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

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
    Spawn(dbPath);
    ASSERT_TRUE(WaitForOutput("Starting server on port")) << ReadFile(err_);
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    ASSERT_EQ(WaitExit(), 1) << ReadFile(err_);
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  platform::kv::TempDir dir_;
  std::string out_ = dir_.File("stdout.txt");
  std::string err_ = dir_.File("stderr.txt");
  pid_t pid_ = -1;
};

TEST_F(StoreFileServiceTest, AStoreFileCutShortStopsStartUpWithAClearMessage) {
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
    Spawn(path);
    EXPECT_EQ(WaitExit(), 1) << path << "\n" << ReadFile(err_);
    EXPECT_THAT(ReadFile(err_), HasSubstr("start-up failed: opening the store: " + path + " holds " +
                                          std::to_string(full / 2) + " bytes but its header needs at least " +
                                          std::to_string(full) + ": store file truncated\n"));
    EXPECT_EQ(fs::file_size(path), full / 2) << path << ": the refused file stays as it was";
  }
}

TEST_F(StoreFileServiceTest, AnEmptyStoreFileStartsANewInstallationAndSaysSo) {
  const std::string path = dir_.File("bolt.db");
  std::ofstream(path).close();
  Spawn(path);
  ASSERT_TRUE(WaitForOutput("Starting server on port")) << ReadFile(err_);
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

TEST_F(StoreFileServiceTest, AResetAnswersThenRemovesTheStoreAndEndsWithStatusZero) {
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

  const int port = FreePort();
  Spawn(path, "127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(WaitForOutput("Starting server on port")) << ReadFile(err_);
  std::string answer;
  for (int i = 0; i < 200 && answer.empty(); ++i) {
    answer = StatusLine(port, "GET", "/api/onpremise/v1/ping", "");
    if (answer.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(answer, "HTTP/1.1 200 OK");
  EXPECT_EQ(StatusLine(port, "POST", "/api/onpremise/v1/cash_registers/reset", ""),
            "HTTP/1.1 500 Internal Server Error");
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(StatusLine(port, "POST", "/api/onpremise/v1/cash_registers/reset", "User: " + employeeId.Hex() + "\r\n"),
            "HTTP/1.1 200 OK");
  EXPECT_EQ(WaitExit(), 0) << ReadFile(err_);
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
