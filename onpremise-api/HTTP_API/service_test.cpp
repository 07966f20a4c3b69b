// The service binary as the operator runs it: start-up, the stop on an interrupt, start-up failures, its
// console output.
#include <gtest/gtest.h>

#include "onpremise-api/HTTP_API/service_binary.h"

namespace HTTP_API {
namespace {

TEST_F(ServiceBinaryTest, AnInterruptStopsTheServiceInOrder) {
  for (int signal : {SIGINT, SIGTERM}) {
    const std::string dbPath = dir_.File("bolt-" + std::to_string(signal) + ".db");
    const std::uint16_t port = FreePort();
    const std::string address = "127.0.0.1:" + std::to_string(port);
    Spawn(dbPath, address);
    Reply ping;
    for (int i = 0; i < 1000 && ping.status != 200; ++i) {
      ping = Get(port, std::string(kAPIPath) + "/ping");
      if (ping.status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(ping.status, 200u) << ReadFile(err_);

    ASSERT_EQ(kill(pid_, signal), 0);
    kill(pid_, signal);  // a second interrupt changes nothing
    EXPECT_EQ(WaitExit(), 1) << "signal " << signal << "\n" << ReadFile(err_);
    EXPECT_NE(ReadFile(out_).find("Starting server on port " + address + "\n"), std::string::npos);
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
      {"store can't be opened", dir_.File("missing/folder/bolt.db"), "127.0.0.1:" + std::to_string(FreePort()),
       "start-up failed: opening the store: "},
      {"address taken", dir_.File("taken.db"), takenAddress, "start-up failed: HTTP server: listen tcp " + takenAddress},
  };
  for (const auto& c : cases) {
    Spawn(c.dbPath, c.address);
    EXPECT_EQ(WaitExit(), 1) << c.name;
    EXPECT_NE(ReadFile(err_).find(c.wantMessage), std::string::npos) << c.name << ": " << ReadFile(err_);
  }
  // What was printed before the failure is written out too.
  EXPECT_NE(ReadFile(out_).find("Starting server on port " + takenAddress + "\n"), std::string::npos);
}

// Request log lines go through stdout's buffer: a request costs no write call of its own, and every line
// is out, in order, when the service stops.
TEST_F(ServiceBinaryTest, RequestLinesAreBufferedAndAllWrittenAtTheStop) {
  const std::uint16_t port = StartService();
  constexpr int kRequests = 500;
  RawConnection connection(port);
  ASSERT_TRUE(connection.Connected());
  const long writesBefore = IO("syscw");
  ASSERT_GE(writesBefore, 0);
  for (int i = 0; i < kRequests; ++i) {
    ASSERT_TRUE(connection.Write("GET " + std::string(kAPIPath) + "/ping?n=" + std::to_string(i) +
                                 " HTTP/1.1\r\nHost: test\r\n\r\n"));
    ASSERT_EQ(connection.Read().status, 200u) << i;
  }
  // Answers go out with sendmsg, which this counter leaves out; what is left is the console's writes. One
  // per line would be 500; the buffer is written out when full and four times a second.
  EXPECT_LT(IO("syscw") - writesBefore, kRequests / 5);

  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitExit(), 1);
  const std::string out = ReadFile(out_);
  EXPECT_NE(("\n" + out).find("\nStarting server on port "), std::string::npos) << out.substr(0, 300);
  std::istringstream lines(out);
  std::string line;
  int logged = 0, next = 0;
  while (std::getline(lines, line)) {
    if (!line.starts_with("[HTTP] ")) continue;
    ++logged;
    const auto at = line.find("/ping?n=");
    if (at == std::string::npos) continue;
    EXPECT_EQ(line.substr(at + 8, line.size() - at - 9), std::to_string(next)) << line;
    ++next;
  }
  EXPECT_EQ(next, kRequests);
  EXPECT_EQ(logged, kRequests + Pings());
}

}  // namespace
}  // namespace HTTP_API
