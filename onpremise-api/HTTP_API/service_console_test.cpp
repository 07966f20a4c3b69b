// The service binary's console as operators join it and as it fails them: standard output and standard
// error in one file, a pipe nobody reads, a pipe whose reader went away.
#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <thread>

#include "onpremise-api/HTTP_API/service_binary.h"

namespace HTTP_API {
namespace {

// The lines of `text`, split at line breaks.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Everything that comes out of a pipe's read end from Start on, read on a thread of its own.
class Drain {
 public:
  explicit Drain(int fd) : fd_(fd) {}
  ~Drain() { Join(); }
  void Start() {
    thread_ = std::thread([this] {
      char chunk[65536];
      for (ssize_t n; (n = ::read(fd_, chunk, sizeof chunk)) > 0;) {
        std::lock_guard lock(mu_);
        text_.append(chunk, static_cast<std::size_t>(n));
      }
    });
  }
  // True once what came holds `text` (within some 30 s).
  bool Came(std::string_view text) {
    for (int i = 0; i < 3000; ++i) {
      {
        std::lock_guard lock(mu_);
        if (text_.find(text) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Once every write end is closed: all that came.
  const std::string& Join() {
    if (thread_.joinable()) thread_.join();
    return text_;
  }

 private:
  int fd_;
  std::thread thread_;
  std::mutex mu_;
  std::string text_;  // GUARDED_BY(mu_) while the thread runs
};

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    read = ends[0];
    write = ends[1];
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void CloseWrite() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

class ServiceConsoleTest : public ServiceBinaryTest {
 protected:
  // Starts the service with its standard output into `out` and its standard error into err_; the port
  // once it serves, 0 when it did not start.
  std::uint16_t startWithOutputTo(Pipe& out) {
    const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(err, 0);
    SpawnWithOutput(dir_.File("bolt.db"), "127.0.0.1:0", out.write, err);
    out.CloseWrite();
    close(err);
    return ServedPort();
  }
};

// One file behind both descriptors, as `> log 2>&1` gives it: the request lines of long targets and the
// error lines of refused WebSocket upgrades, written at the same time, each stay whole.
TEST_F(ServiceConsoleTest, EveryLineIsWholeWithBothStreamsInOneFile) {
  const std::string log = dir_.File("joined.txt");
  const int joined = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(joined, 0);
  SpawnWithOutput(dir_.File("bolt.db"), "127.0.0.1:0", joined, joined);
  close(joined);
  const std::uint16_t port = ServedPort();
  ASSERT_NE(port, 0) << NotServing() << "\n" << ReadFile(log);

  constexpr int kEach = 100;
  const std::string pad(6000, 'x');
  std::thread longTargets([&] {
    RawConnection connection(port);
    for (int i = 0; i < kEach; ++i) {
      ASSERT_TRUE(connection.Write("GET " + std::string(kAPIPath) + "/ping?n=" + std::to_string(i) + "&p=" + pad +
                                   " HTTP/1.1\r\nHost: test\r\n\r\n"));
      ASSERT_EQ(connection.Read().status, 200u) << i;
    }
  });
  std::thread refusedUpgrades([&] {
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(Get(port, std::string(kAPIPath) + "/ws/sync_client").status, 400u);
  });
  longTargets.join();
  refusedUpgrades.join();
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitExit(), 1);

  const std::regex request("\\[HTTP\\] [-0-9/ :]+ \\| [0-9 ]{3} \\| +[0-9.]+ms \\| +[0-9.]+ \\| [A-Z]+ +\"/[^\"]*\"");
  const std::regex refusal("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} websocket: .*");
  const std::regex stop("stop: HTTP server [0-9.]+ s, scheduler [0-9.]+ s, command stream [0-9.]+ s, background work "
                        "[0-9.]+ s, store [0-9.]+ s, reports [0-9.]+ s; exiting with status 1");
  int longLines = 0, refusals = 0, stops = 0;
  for (const std::string& line : linesOf(ReadFile(log))) {
    if (std::regex_match(line, refusal)) {
      ++refusals;
      continue;
    }
    if (std::regex_match(line, stop)) {
      ++stops;
      continue;
    }
    if (line.starts_with("Starting server on port ") || line.starts_with("listening on ") ||
        line.starts_with("syncing every ") ||
        line.starts_with("[SENTRY CONSOLE] ")) {
      continue;
    }
    ASSERT_TRUE(std::regex_match(line, request)) << line.substr(0, 200);
    if (line.find("&p=") == std::string::npos) continue;
    EXPECT_NE(line.find("&p=" + pad + "\""), std::string::npos) << line.substr(0, 200);
    ++longLines;
  }
  EXPECT_EQ(longLines, kEach);
  EXPECT_EQ(refusals, kEach);
  EXPECT_EQ(stops, 1);
}

// An access line as the console writes it: status, client, method and target.
struct AccessLine {
  unsigned status = 0;
  std::string client, method, target;
  bool operator==(const AccessLine&) const = default;
};

std::vector<AccessLine> accessLinesOf(const std::string& text) {
  static const std::regex access(
      R"re(\[HTTP\] [-0-9/ :]+ \| ([0-9 ]{3}) \| +[0-9.]+ms \| +([0-9a-f.:]+) \| ([A-Z]*) +"(.*)")re");
  std::vector<AccessLine> found;
  for (const std::string& line : linesOf(text)) {
    std::smatch match;
    if (!line.starts_with("[HTTP] ")) continue;
    EXPECT_TRUE(std::regex_match(line, match, access)) << line.substr(0, 200);
    if (match.empty()) continue;
    found.push_back({static_cast<unsigned>(std::stoi(match[1].str())), match[2].str(), match[3].str(), match[4].str()});
  }
  return found;
}

// The server's own refusals answer before any route runs (or instead of reading a route's body); each
// has its one access line all the same, with the status sent and what was read of the request line.
TEST_F(ServiceConsoleTest, EveryRefusalOfTheServerHasItsAccessLine) {
  const std::uint16_t port = StartService();
  const std::string ping = std::string(kAPIPath) + "/ping";
  const auto request = [](const std::string& target, const std::string& fields) {
    return "GET " + target + " HTTP/1.1\r\n" + fields + "\r\n";
  };
  struct Case {
    std::string name;
    std::string sent;
    unsigned wantStatus;
    std::string wantMethod, wantTarget;  // empty: the request line never came whole
  } cases[] = {
      {"no Host", request(ping + "?case=host", ""), 400, "GET", ping + "?case=host"},
      {"a head that does not parse", "\x01\x02 nothing\r\n\r\n", 400, "", ""},
      {"a transfer coding it can't frame", request(ping + "?case=gzip", "Host: t\r\nTransfer-Encoding: gzip\r\n"),
       400, "GET", ping + "?case=gzip"},
      {"a chunk that does not parse",
       request(ping + "?case=chunk", "Host: t\r\nTransfer-Encoding: chunked\r\n") + "zz\r\n", 400, "GET",
       ping + "?case=chunk"},
      {"a body over the limit", request(ping + "?case=large", "Host: t\r\nContent-Length: 9437184\r\n"), 413, "GET",
       ping + "?case=large"},
      {"a target that does not end within the head limit", "GET /" + std::string((1 << 20) + 4096, 't'), 414, "", ""},
      {"a field too large", request(ping + "?case=field", "Host: t\r\nX-Big: " + std::string(70000, 'b') + "\r\n"),
       431, "GET", ping + "?case=field"},
  };
  for (const auto& c : cases) {
    RawConnection connection(port);
    ASSERT_TRUE(connection.Connected()) << c.name;
    // Written beside the read: the server answers a head over its limit before the client has sent it all.
    std::thread sender([&] { connection.Write(c.sent); });
    EXPECT_EQ(connection.Read(std::chrono::seconds(20)).status, c.wantStatus) << c.name;
    EXPECT_TRUE(connection.ClosedWithin(std::chrono::seconds(10))) << c.name;
    connection.Cut();
    sender.join();
  }
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitExit(), 1);

  const auto lines = accessLinesOf(ReadFile(out_));
  for (const auto& c : cases) {
    const AccessLine want{c.wantStatus, "127.0.0.1", c.wantMethod, c.wantTarget};
    EXPECT_EQ(std::count(lines.begin(), lines.end(), want), 1) << c.name << ReadFile(out_).substr(0, 3000);
  }
  // The pings of the start and nothing else.
  EXPECT_EQ(lines.size(), std::size(cases) + static_cast<std::size_t>(Pings()));
}

// A WebSocket upgrade's access line says the status that went over the wire: 101, not the 200 of a
// chain that wrote nothing.
TEST_F(ServiceConsoleTest, AWebSocketUpgradeIsLoggedWith101) {
  const std::uint16_t port = StartService();
  const std::string target = std::string(kAPIPath) + "/ws/sync_client";
  {
    RawConnection connection(port);
    ASSERT_TRUE(connection.Write("GET " + target +
                                 " HTTP/1.1\r\nHost: t\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n"));
    EXPECT_EQ(connection.Read().status, 101u);
  }
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitExit(), 1);
  const auto lines = accessLinesOf(ReadFile(out_));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), AccessLine{101, "127.0.0.1", "GET", target}), 1)
      << ReadFile(out_).substr(0, 3000);
}

// Standard output a pipe that nobody reads: every request is answered all the same. Once the pipe is read
// again, the lines come in order, each gap followed by the count of the lines lost in it.
TEST_F(ServiceConsoleTest, ALogNobodyReadsHoldsUpNoRequestAndSaysWhatItLost) {
  Pipe out;
  const std::uint16_t port = startWithOutputTo(out);
  ASSERT_NE(port, 0) << NotServing() << "\n" << ReadFile(err_);

  // Some 6 MB of request lines: more than the pipe and the log hold together.
  constexpr int kRequests = 3000;
  const std::string pad(2000, 'x');
  RawConnection connection(port);
  for (int i = 0; i < kRequests; ++i) {
    ASSERT_TRUE(connection.Write("GET " + std::string(kAPIPath) + "/ping?n=" + std::to_string(i) + "&p=" + pad +
                                 " HTTP/1.1\r\nHost: test\r\n\r\n"));
    ASSERT_EQ(connection.Read().status, 200u) << i;
  }
  Drain drain(out.read);
  drain.Start();
  ASSERT_TRUE(drain.Came(" log lines lost\n"));  // the log moves again
  ASSERT_TRUE(connection.Write("GET " + std::string(kAPIPath) + "/ping?n=after HTTP/1.1\r\nHost: test\r\n\r\n"));
  ASSERT_EQ(connection.Read().status, 200u);
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitExit(), 1);

  int next = 0;
  long said = 0;
  bool after = false;
  for (const std::string& line : linesOf(drain.Join())) {
    if (long lost = 0; std::sscanf(line.c_str(), "%ld log lines lost", &lost) == 1) {
      said += lost;
      next += static_cast<int>(lost);
      continue;
    }
    const auto at = line.find("/ping?n=");
    if (at == std::string::npos) continue;
    const std::string number = line.substr(at + 8, line.find_first_of("&\"", at + 8) - at - 8);
    if (number == "after") {
      after = true;
      continue;
    }
    EXPECT_EQ(number, std::to_string(next)) << line.substr(0, 200);
    EXPECT_NE(line.find("&p=" + pad + "\""), std::string::npos) << line.substr(0, 200);
    ++next;
  }
  EXPECT_GT(said, 0);
  EXPECT_EQ(next, kRequests);
  EXPECT_TRUE(after);
}

// Standard output a pipe whose reader went away: the service keeps serving, says once on standard error
// that its log went away, and stops in order.
TEST_F(ServiceConsoleTest, ALogWhoseReaderWentAwayIsSaidOnceAndTheServiceGoesOn) {
  Pipe out;
  const std::uint16_t port = startWithOutputTo(out);
  ASSERT_NE(port, 0) << NotServing() << "\n" << ReadFile(err_);
  out.CloseRead();

  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 20; ++i) ASSERT_EQ(Get(port, std::string(kAPIPath) + "/ping").status, 200u) << round;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the log's writer meets the gone reader
  }
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitExit(), 1) << ReadFile(err_);
  const auto lines = linesOf(ReadFile(err_));
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "log: standard output went away (Broken pipe); its lines are lost from now on"),
            1)
      << ReadFile(err_);
}

}  // namespace
}  // namespace HTTP_API
