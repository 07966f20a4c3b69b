// Test fixture of the service binary as the operator runs it: the built binary started with a store
// path and a listen address of the test's, its console output in files, what the kernel says about the
// process (/proc), and a raw client that sends bytes exactly as the test writes them. A service the test
// leaves running is stopped in order at its end (SIGTERM, then its exit status is checked), never killed
// unless it outlives the stop.
//
// The service a test talks to is the one it started: StartService has it listen on a port the kernel hands
// it (127.0.0.1:0) and takes the port from the process's own listening socket (/proc), never a port that
// was free a moment before, which another test's service may take first. A test that gives an address of
// its own waits with Serves, which also counts only the process's own socket. A service that does not
// start fails the test with its exit status and its error output.
//
// A service never outlives the test process: it is tied to the test's thread (testing/support/
// child_process.h) and gets SIGKILL when that ends without the stop (a crash, a sanitizer's halt, a
// kill), and it inherits no descriptor of the test's but its standard output and error.
//
// Thread safety: the fixture belongs to the test thread, which is also the thread the service is tied to:
// start it from there, not from a thread of the test's own. A RawConnection may be written from one thread
// while another reads it.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "onpremise-api/HTTP_API/test_service.h"
#include "testing/support/child_process.h"

namespace HTTP_API {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Raises this process's soft descriptor limit to the hard one; returns the limit now in force.
inline std::size_t RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  getrlimit(RLIMIT_NOFILE, &limit);
  return static_cast<std::size_t>(limit.rlim_cur);
}

// An answer as read off the wire.
struct RawAnswer {
  unsigned status = 0;  // 0: none
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

// A plain blocking TCP connection to 127.0.0.1.
class RawConnection {
 public:
  explicit RawConnection(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return fd_ >= 0; }

  // Writes `data` `times` times over; false as soon as the peer takes no more.
  bool Write(std::string_view data, std::size_t times = 1) {
    for (std::size_t i = 0; i < times; ++i) {
      std::string_view left = data;
      while (!left.empty()) {
        const ssize_t n = ::send(fd_, left.data(), left.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        left.remove_prefix(static_cast<std::size_t>(n));
      }
    }
    return true;
  }

  // Ends the connection at once; a Write or Read blocked on another thread returns.
  void Cut() { ::shutdown(fd_, SHUT_RDWR); }

  // The next answer (status line, header fields, a body of Content-Length bytes); status 0 when none
  // came whole within `timeout`.
  RawAnswer Read(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::size_t end = std::string::npos;
    while ((end = received_.find("\r\n\r\n")) == std::string::npos) {
      if (!receive(until)) return {};
    }
    RawAnswer answer;
    std::istringstream head(received_.substr(0, end));
    std::string line;
    std::getline(head, line);
    if (line.size() < 12 || !line.starts_with("HTTP/1.")) return {};
    answer.status = static_cast<unsigned>(std::stoi(line.substr(9, 3)));
    while (std::getline(head, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      answer.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    received_.erase(0, end + 4);
    const std::size_t length =
        answer.headers.contains("content-length") ? std::stoul(answer.headers["content-length"]) : 0;
    while (received_.size() < length) {
      if (!receive(until)) return {};
    }
    answer.body = received_.substr(0, length);
    received_.erase(0, length);
    return answer;
  }

  // What the server sends from now until it ends the connection; empty when it did not end it within
  // `timeout`.
  std::string ReadToEnd(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
      if (left <= 0) return {};
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, left) <= 0) continue;
      char chunk[16384];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return std::exchange(received_, {});
      received_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // True when the server ends the connection within `timeout` (what it still sends is dropped).
  bool ClosedWithin(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
      if (left <= 0) return false;
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, left) <= 0) continue;
      char scratch[4096];
      if (::recv(fd_, scratch, sizeof scratch, 0) <= 0) return true;
    }
  }

 private:
  bool receive(std::chrono::steady_clock::time_point until) {
    const int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
    if (left <= 0) return false;
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, left) <= 0) return false;
    char chunk[16384];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    received_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  std::string received_;
};

class ServiceBinaryTest : public ::testing::Test {
 protected:
  // Starts the service with the test's store path and listen address; its output goes to files.
  // `extraEnv` ("NAME=value") is added to the environment, in place of what the test process has under
  // those names.
  void Spawn(const std::string& dbPath, const std::string& address, const std::vector<std::string>& extraEnv = {}) {
    const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_TRUE(out >= 0 && err >= 0);
    SpawnWithOutput(dbPath, address, out, err, extraEnv);
    close(out);
    close(err);
  }

  // As Spawn, with the service's standard output and standard error on descriptors of the test's (the
  // same one for both, a pipe, ...); they stay the test's to close.
  void SpawnWithOutput(const std::string& dbPath, const std::string& address, int out, int err,
                       const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> settings{"DB_PATH=" + dbPath, "SERVER_PORT_TESTING=" + address};
    settings.insert(settings.end(), extraEnv.begin(), extraEnv.end());
    auto environment = test_support::EnvironmentWith(settings, {"SENTRY_DSN", "ELASTIC_APM_SERVER_URL"});
    auto launched =
        test_support::Launch(ONPREMISE_API_BINARY, {ONPREMISE_API_BINARY}, std::move(environment), out, err);
    ASSERT_TRUE(launched) << launched.error().Message();
    pid_ = *launched;
  }

  // Starts the service on a port the kernel hands it, with the store at dir_.File("bolt.db") (a fresh one
  // unless the test made it), and waits until it serves; returns the port, 0 when it did not start (the
  // test has failed then, with the service's error output). `Pings()` counts the requests this had
  // answered.
  std::uint16_t StartService(const std::vector<std::string>& extraEnv = {}) {
    Spawn(dir_.File("bolt.db"), "127.0.0.1:0", extraEnv);
    const std::uint16_t port = ServedPort();
    EXPECT_NE(port, 0) << "the service did not start: " << NotServing() << "\n" << ReadFile(err_);
    return port;
  }
  // Waits until the service started last serves: GET /ping answers 200 on a port where that process itself
  // holds a listening socket. The port; 0 when the process ended first or did not serve within some 60 s,
  // which NotServing() then says. Counted in Pings().
  std::uint16_t ServedPort() { return waitServing(0); }
  // The same on `port`, the one the test gave it: true once it serves there.
  bool Serves(std::uint16_t port) { return waitServing(port) != 0; }
  // Why the last wait above gave up; empty when it did not.
  const std::string& NotServing() const { return notServing_; }
  int Pings() const { return pings_; }

  // The exit status; -1 when the process did not end `within` (it is left running: the test's end kills it).
  int WaitExit(std::chrono::seconds within = std::chrono::seconds(30)) {
    for (int i = 0; i < within.count() * 100; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  // The store file at `path` (made and initialised when new) with its catalogue set in use set up, for a
  // test to fill before the service opens it; `set` names that set. Close it before the service starts.
  std::shared_ptr<BoltDB::BoltDB> OpenStore(const std::string& path, std::string& set) {
    ::setenv("DB_PATH", path.c_str(), 1);
    auto opened = BoltDB::BoltDB::New();
    EXPECT_TRUE(opened) << opened.error().Message();
    if (!opened) return nullptr;
    EXPECT_TRUE((*opened)->Init());
    const platform::Context ctx;
    auto config = (*opened)->GetDatabaseConfig(ctx);
    EXPECT_TRUE(config);
    if (!config) return nullptr;
    set = config->CurrentlyUsedDatabase;
    EXPECT_TRUE((*opened)->SetUpSchema(ctx, set));
    return *opened;
  }

  // A number from the process's /proc/<pid>/status ("Threads", "VmRSS" in kB); -1 when absent.
  long Status(std::string_view key) const {
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid_) + "/status"));
    std::string line;
    while (std::getline(status, line)) {
      if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':') {
        return std::stol(line.substr(key.size() + 1));
      }
    }
    return -1;
  }

  // A counter from /proc/<pid>/io ("syscw": write calls made so far).
  long IO(std::string_view key) const {
    std::istringstream io(ReadFile("/proc/" + std::to_string(pid_) + "/io"));
    std::string line;
    while (std::getline(io, line)) {
      if (line.starts_with(std::string(key) + ":")) return std::stol(line.substr(key.size() + 1));
    }
    return -1;
  }

  std::size_t OpenDescriptors() const {
    std::error_code ec;
    std::size_t n = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid_) + "/fd", ec), end; !ec && it != end;
         it.increment(ec)) {
      ++n;
    }
    return n;
  }

  // A service still running at the test's end is stopped as the operator stops it, and must end as the
  // stop promises (status 1). Under AddressSanitizer that stop ends with the leak check, whose finding is
  // an exit status of its own; a process that outlives WaitExit is killed.
  void TearDown() override {
    if (pid_ <= 0) return;
    if (kill(pid_, SIGTERM) == 0) {
      EXPECT_EQ(WaitExit(), 1) << "the stop at the test's end\n" << ReadFile(err_);
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  platform::kv::TempDir dir_;
  std::string out_ = dir_.File("stdout.txt");
  std::string err_ = dir_.File("stderr.txt");
  pid_t pid_ = -1;

 private:
  std::uint16_t waitServing(std::uint16_t wanted) {
    notServing_.clear();
    if (pid_ <= 0) return (notServing_ = "it was not started", 0);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      // Looked at, not reaped: WaitExit and TearDown still find its exit status.
      siginfo_t ended{};
      if (waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid_) {
        notServing_ = (ended.si_code == CLD_EXITED ? "it exited with status " : "it was ended by signal ") +
                      std::to_string(ended.si_status) + " before it served";
        return 0;
      }
      for (std::uint16_t port : test_support::ListeningPorts(pid_)) {
        if (wanted != 0 && port != wanted) continue;
        const Reply ping = Get(port, std::string(kAPIPath) + "/ping");
        if (ping.status != 0) ++pings_;
        if (ping.status == 200) return port;
      }
      if (std::chrono::steady_clock::now() > giveUp) {
        notServing_ = "it did not serve within 60 s";
        return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  int pings_ = 0;
  std::string notServing_;
};

}  // namespace HTTP_API
