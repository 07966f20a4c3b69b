// The service binary as the operator runs it: start-up, the stop on an interrupt, start-up failures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "onpremise-api/HTTP_API/test_service.h"

extern char** environ;

namespace HTTP_API {
namespace {

// A port no one listens on now.
std::uint16_t freePort() {
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::acceptor probe(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return probe.local_endpoint().port();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ServiceBinaryTest : public ::testing::Test {
 protected:
  // Starts the service with the test's store path and listen address; its output goes to files.
  void Spawn(const std::string& dbPath, const std::string& address) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string_view kv(*e);
      if (kv.starts_with("DB_PATH=") || kv.starts_with("SERVER_PORT_TESTING=") || kv.starts_with("SENTRY_DSN=") ||
          kv.starts_with("ELASTIC_APM_SERVER_URL=")) {
        continue;
      }
      env.emplace_back(kv);
    }
    env.push_back("DB_PATH=" + dbPath);
    env.push_back("SERVER_PORT_TESTING=" + address);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_TRUE(out >= 0 && err >= 0);
    // Between fork and exec only async-signal-safe calls: the test process has threads.
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      char* argv[] = {const_cast<char*>(ONPREMISE_API_BINARY), nullptr};
      execve(ONPREMISE_API_BINARY, argv, envp.data());
      _exit(127);
    }
    close(out);
    close(err);
  }

  // The exit status; -1 when the process did not end within 30 s (it is then killed).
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

TEST_F(ServiceBinaryTest, AnInterruptStopsTheServiceInOrder) {
  for (int signal : {SIGINT, SIGTERM}) {
    const std::string dbPath = dir_.File("bolt-" + std::to_string(signal) + ".db");
    const std::uint16_t port = freePort();
    const std::string address = "127.0.0.1:" + std::to_string(port);
    Spawn(dbPath, address);
    Reply ping;
    for (int i = 0; i < 1000 && ping.status != 200; ++i) {
      ping = Get(port, std::string(kAPIPath) + "/ping");
      if (ping.status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(ping.status, 200u) << readFile(err_);

    ASSERT_EQ(kill(pid_, signal), 0);
    kill(pid_, signal);  // a second interrupt changes nothing
    EXPECT_EQ(WaitExit(), 1) << "signal " << signal << "\n" << readFile(err_);
    EXPECT_NE(readFile(out_).find("Starting server on port " + address + "\n"), std::string::npos);
    EXPECT_EQ(Get(port, std::string(kAPIPath) + "/ping").status, 0u);

    // The store was closed: it opens again at once.
    ::setenv("DB_PATH", dbPath.c_str(), 1);
    auto reopened = BoltDB::BoltDB::New();
    ASSERT_TRUE(reopened) << reopened.error().Message();
    EXPECT_TRUE((*reopened)->Close());
  }
}

TEST_F(ServiceBinaryTest, AFailedStartUpSaysWhyAndExitsNonZero) {
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::acceptor taken(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
  const std::string takenAddress = "127.0.0.1:" + std::to_string(taken.local_endpoint().port());
  struct Case {
    std::string name;
    std::string dbPath;
    std::string address;
    std::string wantMessage;
  } cases[] = {
      {"store can't be opened", dir_.File("missing/folder/bolt.db"), "127.0.0.1:" + std::to_string(freePort()),
       "start-up failed: opening the store: "},
      {"address taken", dir_.File("taken.db"), takenAddress, "start-up failed: HTTP server: listen tcp " + takenAddress},
  };
  for (const auto& c : cases) {
    Spawn(c.dbPath, c.address);
    EXPECT_EQ(WaitExit(), 1) << c.name;
    EXPECT_NE(readFile(err_).find(c.wantMessage), std::string::npos) << c.name << ": " << readFile(err_);
  }
}

}  // namespace
}  // namespace HTTP_API
