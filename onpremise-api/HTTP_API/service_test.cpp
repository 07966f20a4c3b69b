// The service binary as the operator runs it: start-up, the stop on an interrupt, start-up failures, its
// console output.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <regex>

#include "libs/platform/json/codec.h"
#include "libs/platform/kv/env.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/HTTP_API/service_binary.h"
#include "onpremise-api/Logic/tabs/tab_records.h"
#include "testing/support/values.h"

namespace HTTP_API {
namespace {

// True once the process takes its interrupts itself; before it serves, that is start-up.
bool takesInterrupts(pid_t pid) {
  // The service names its interrupt watcher, which it starts once the interrupts are blocked for good; a
  // blocked mask alone may be a sanitizer's moment while it starts a thread, before the service runs.
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (int i = 0; i < 3000; ++i) {
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
      if (ReadFile((task.path() / "comm").string()) == "interrupts\n") return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST_F(ServiceBinaryTest, AnInterruptStopsTheServiceInOrder) {
  for (int signal : {SIGINT, SIGTERM}) {
    const std::string dbPath = dir_.File("bolt-" + std::to_string(signal) + ".db");
    Spawn(dbPath, "127.0.0.1:0");
    const std::uint16_t port = ServedPort();
    ASSERT_NE(port, 0) << NotServing() << "\n" << ReadFile(err_);
    const std::string address = "127.0.0.1:" + std::to_string(port);

    ASSERT_EQ(kill(pid_, signal), 0);
    kill(pid_, signal);  // a second interrupt changes nothing
    EXPECT_EQ(WaitExit(), 1) << "signal " << signal << "\n" << ReadFile(err_);
    // The start line with the address as configured, then the address bound.
    const std::string out = ReadFile(out_);
    const auto starting = out.find("Starting server on port 127.0.0.1:0\n");
    EXPECT_NE(starting, std::string::npos) << out;
    const auto listening = out.find("listening on " + address + "\n");
    EXPECT_NE(listening, std::string::npos) << out;
    EXPECT_GT(listening, starting) << out;
    EXPECT_EQ(Get(port, std::string(kAPIPath) + "/ping").status, 0u);

    // The store was closed: it opens again at once.
    ::setenv("DB_PATH", dbPath.c_str(), 1);
    auto reopened = BoltDB::BoltDB::New();
    ASSERT_TRUE(reopened) << reopened.error().Message();
    EXPECT_TRUE((*reopened)->Close());
  }
}

// An interrupt that comes before the service serves ends its start-up in order as well: status 1, the store
// closed.
TEST_F(ServiceBinaryTest, AnInterruptDuringStartUpEndsItInOrderToo) {
  for (int round = 0; round < 5; ++round) {
    const std::string dbPath = dir_.File("early-" + std::to_string(round) + ".db");
    Spawn(dbPath, "127.0.0.1:0");
    ASSERT_TRUE(takesInterrupts(pid_));
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitExit(), 1) << round << "\n" << ReadFile(err_);
    ::setenv("DB_PATH", dbPath.c_str(), 1);
    auto reopened = BoltDB::BoltDB::New();  // the store was closed, or never opened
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
      {"store can't be opened", dir_.File("missing/folder/bolt.db"), "127.0.0.1:0",
       "start-up failed: opening the store: "},
      {"address taken", dir_.File("taken.db"), takenAddress, "start-up failed: HTTP server: listen tcp " + takenAddress},
  };
  for (const auto& c : cases) {
    Spawn(c.dbPath, c.address, {"PERIODIC_CLOUD_SYNC_INTERVAL=5m"});
    EXPECT_EQ(WaitExit(), 1) << c.name;
    const std::string err = ReadFile(err_);
    EXPECT_NE(err.find(c.wantMessage), std::string::npos) << c.name << ": " << err;
    // The failure is said once: the echo of its report on standard output does not repeat the line.
    const auto begin = err.find("start-up failed: ");
    ASSERT_NE(begin, std::string::npos) << c.name << ": " << err;
    const std::string line = err.substr(begin, err.find('\n', begin) - begin);
    const std::string why = line.substr(line.find(": ", line.find(": ") + 2) + 2);
    const std::string console = ReadFile(out_) + err;
    std::size_t said = 0;
    for (auto at = console.find(why); at != std::string::npos; at = console.find(why, at + 1)) ++said;
    EXPECT_EQ(said, 1u) << c.name << ": " << console;
  }
  // What was printed before the failure is written out too, the start line among it, and a server that
  // could not listen never says it listens.
  const std::string out = ReadFile(out_);
  EXPECT_NE(out.find("syncing every 5 minutes (PERIODIC_CLOUD_SYNC_INTERVAL \"5m\")\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Starting server on port " + takenAddress + "\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("listening on"), std::string::npos) << out;
}

// True when a TCP connection to `address` (an IP address) and `port` is taken.
bool connects(const std::string& address, std::uint16_t port) {
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::socket socket(ioc);
  boost::system::error_code ec;
  socket.connect({boost::asio::ip::make_address(address), port}, ec);
  return !ec;
}

// The listening line comes once the socket is bound, with the port the kernel handed out for ":0" and,
// for every interface, each family that the socket takes.
TEST_F(ServiceBinaryTest, TheListeningLineNamesWhatWasBoundWithThePortTaken) {
  // What the machine offers: an IPv6 socket at all (the server then takes both families on one), and
  // the IPv6 loopback address.
  const auto canBind = [](const boost::asio::ip::tcp::endpoint& at) {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::acceptor probe(ioc);
    boost::system::error_code ec;
    probe.open(at.protocol(), ec);
    if (!ec) probe.bind(at, ec);
    return !ec;
  };
  const bool ipv6 = canBind({boost::asio::ip::address_v6::any(), 0});
  const bool ipv6Loopback = canBind({boost::asio::ip::address_v6::loopback(), 0});
  struct Case {
    std::string address;
    std::string line;    // the line's pattern; (P) is the port taken
    std::string client;  // an address the test reaches the port on
  } cases[] = {
      {"127.0.0.1:0", R"(listening on 127\.0\.0\.1:(P))", "127.0.0.1"},
      {"[::1]:0", R"(listening on \[::1\]:(P))", "::1"},
      {":0", ipv6 ? R"(listening on 0\.0\.0\.0:(P) and \[::\]:\1)" : R"(listening on 0\.0\.0\.0:(P))", "127.0.0.1"},
  };
  for (const auto& c : cases) {
    if (c.address.starts_with("[") && !ipv6Loopback) continue;
    Spawn(dir_.File("bolt.db"), c.address);
    std::string pattern = c.line;
    pattern.replace(pattern.find("(P)"), 3, "([1-9][0-9]*)");
    const std::regex wanted(pattern);
    std::string found;  // the port, copied: a match points into a line that goes
    int lines = 0;
    for (int i = 0; i < 3000 && lines == 0; ++i) {
      const std::string out = ReadFile(out_);
      std::istringstream in(out);
      for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("listening on")) continue;
        ++lines;
        EXPECT_TRUE(std::regex_match(line, wanted)) << c.address << ": " << line;
        std::smatch match;
        if (std::regex_match(line, match, wanted)) found = match[1].str();
      }
      if (lines == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(lines, 1) << c.address << "\n" << ReadFile(out_) << ReadFile(err_);
    // Before the bind, the start line names the address as it was configured.
    EXPECT_NE(ReadFile(out_).find("Starting server on port " + c.address + "\n"), std::string::npos)
        << ReadFile(out_);
    ASSERT_FALSE(found.empty()) << c.address;
    const auto port = static_cast<std::uint16_t>(std::stoi(found));
    EXPECT_TRUE(connects(c.client, port)) << c.address << " on port " << port;
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitExit(), 1) << c.address << "\n" << ReadFile(err_);
  }
}

// Request log lines go through the console's queue: a request costs no write call of its own, and every
// line is out, in order, when the service stops.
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
  // per line would be 500; the console's writer gathers what comes within a tenth of a second into one.
  EXPECT_LT(IO("syscw") - writesBefore, kRequests / 5);

  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitExit(), 1);
  const std::string out = ReadFile(out_);
  EXPECT_NE(("\n" + out).find("\nlistening on 127.0.0.1:"), std::string::npos) << out.substr(0, 300);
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

// A store with what adding an item needs: the cash register and its configuration, an employee, a
// product (without a price: it is added at 0).
const platform::ObjectId kCook = test_support::Id("0000000000000000000000e1");
const platform::ObjectId kCoffee = test_support::Id("0000000000000000000000f1");

// The events of the cash-register journal in the store file at `path`.
std::size_t journalEvents(const std::string& path) {
  auto env = platform::kv::Env::Open(path);
  EXPECT_TRUE(env) << env.error().Message();
  if (!env) return 0;
  std::size_t count = 0;
  EXPECT_TRUE((*env)->View([&](platform::kv::Txn& tx) -> platform::Result<void> {
    auto events = tx.GetBucket(BoltDB::kCashRegisterJournalEvents);
    if (!events) return {};
    return events->ForEach([&](std::string_view, std::string_view) { ++count; });
  }));
  EXPECT_TRUE((*env)->Close());
  return count;
}

// An interrupt right after a burst of edits: every edit that was answered has its journal event in the
// store the stop closed (opening a bill writes one, adding an item one).
TEST_F(ServiceBinaryTest, TheStopKeepsTheJournalEventOfEveryEditItAnswered) {
  const std::string path = dir_.File("bolt.db");
  {
    std::string set;
    auto store = OpenStore(path, set);
    ASSERT_TRUE(store);
    const platform::Context ctx;
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = test_support::Id("0000000000000000000000c1");
    DataStructures::Employee cook;
    cook.Id = kCook;
    cook.Name = "Cook";
    DataStructures::Product coffee;
    coffee.Id = kCoffee;
    coffee.Name = "Kava";
    ASSERT_TRUE(store->CreateCashRegister(ctx, set, cashRegister));
    ASSERT_TRUE(store->CreateCashRegisterConfig(ctx, DataStructures::CashRegisterConfig{}, set));
    ASSERT_TRUE(store->CreateEmployees(ctx, {cook}, set));
    ASSERT_TRUE(store->CreateProducts(ctx, {coffee}, set));
    ASSERT_TRUE(store->Close());
  }
  const std::uint16_t port = StartService();
  const auto call = [&](http::verb method, const std::string& target) {
    return Send(port, method, std::string(kAPIPath) + target, {{"User", kCook.Hex()}},
                method == http::verb::post ? "{}" : "");
  };
  constexpr int kBills = 8;
  constexpr int kAdds = 40;
  std::vector<std::string> bills;
  for (int i = 0; i < kBills; ++i) {
    auto opened = call(http::verb::get, "/bills/" + platform::ObjectId().Hex() + "/new");
    ASSERT_EQ(opened.status, 200u) << opened.body;
    Logic::OpenedBill answer;
    ASSERT_TRUE(platform::json::DecodeInto(opened.body, answer)) << opened.body;
    ASSERT_FALSE(answer.Bills.empty());
    bills.push_back(answer.Bills.back().UUId);
  }
  std::atomic<int> added{0};
  std::vector<std::thread> waiters;
  for (const std::string& bill : bills) {
    waiters.emplace_back([&, bill] {
      for (int i = 0; i < kAdds; ++i) {
        auto answer = call(http::verb::post, "/bills/" + bill + "/" + kCoffee.Hex());
        ASSERT_EQ(answer.status, 200u) << answer.body;
        ASSERT_EQ(answer.body.find("\"bill\":null"), std::string::npos) << answer.body;
        ++added;
      }
    });
  }
  for (auto& waiter : waiters) waiter.join();
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitExit(), 1) << ReadFile(err_);

  EXPECT_EQ(added, kBills * kAdds);
  EXPECT_EQ(journalEvents(path), static_cast<std::size_t>(kBills + added));
  EXPECT_EQ(ReadFile(out_).find("database not open"), std::string::npos) << ReadFile(out_);
}

}  // namespace
}  // namespace HTTP_API
