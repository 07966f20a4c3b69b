// The service binary against clients that try to wear it down: connections that send nothing or send
// slowly, requests that would make it hold unbounded memory, bodies sent where no route takes them,
// header fields beyond what the server can hold.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "onpremise-api/HTTP_API/service_binary.h"
#include "testing/support/sanitizers.h"

namespace HTTP_API {
namespace {

const std::string kPing = std::string(kAPIPath) + "/ping";
const std::string kUnknown = std::string(kAPIPath) + "/no/such/route";

// A request's head: its request line without the version, and its fields each ending in CRLF.
std::string head(const std::string& line, const std::string& fields) {
  return line + " HTTP/1.1\r\nHost: test\r\n" + fields + "\r\n";
}

// A request with a body, sent as `chunks` times `bodyChunk` after the head, and the answer it gets.
struct BodyCase {
  std::string name;
  std::string head;
  std::string bodyChunk;
  std::size_t chunks;
  unsigned wantStatus;
};

// One request whose head and body a thread of its own writes while the answer is read, as a client that
// goes on sending after the server has answered would.
struct Exchange {
  RawAnswer answer;
  bool closedAfter = false;  // the server ended the connection after its answer
};

Exchange sendWhileReading(std::uint16_t port, const std::string& head, const std::string& bodyChunk = {},
                  std::size_t bodyChunks = 0, bool expectClose = true) {
  RawConnection connection(port);
  EXPECT_TRUE(connection.Connected());
  std::thread sender([&] {
    if (connection.Write(head)) connection.Write(bodyChunk, bodyChunks);
  });
  Exchange result;
  result.answer = connection.Read(std::chrono::seconds(20));
  // A refused connection lingers about a second before it closes; a kept-alive one stays open.
  result.closedAfter = connection.ClosedWithin(expectClose ? std::chrono::seconds(10) : std::chrono::milliseconds(300));
  connection.Cut();
  sender.join();
  return result;
}

TEST_F(ServiceBinaryTest, IdleAndSlowConnectionsLeaveOthersServed) {
  const std::size_t limit = RaiseDescriptorLimit();
  const std::uint16_t port = StartService();
  const long threadsBefore = Status("Threads");

  // 5000 connections when the descriptor limit allows it (each costs the test and the service one).
  const std::size_t count = std::min<std::size_t>(5000, limit > 300 ? limit - 200 : 100);
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (std::size_t i = 0; i < count; ++i) {
    auto connection = std::make_unique<RawConnection>(port);
    ASSERT_TRUE(connection->Connected()) << i;
    // Every tenth sends the start of a head and stops there.
    if (i % 10 == 0) {
      ASSERT_TRUE(connection->Write("GET " + kPing + " HTTP/1.1\r\nHost: te"));
    }
    idle.push_back(std::move(connection));
  }
  // The service has accepted them all.
  for (int i = 0; i < 2000 && OpenDescriptors() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GE(OpenDescriptors(), count);

  for (int i = 0; i < 3; ++i) {
    RawConnection client(port);
    ASSERT_TRUE(client.Write("GET " + kPing + " HTTP/1.1\r\nHost: test\r\n\r\n"));
    EXPECT_EQ(client.Read(std::chrono::seconds(10)).status, 200u) << "with " << count << " idle connections open";
  }
  // None of them holds a thread.
  EXPECT_LE(Status("Threads"), threadsBefore + 8) << "before: " << threadsBefore;

  // A connection that finishes its head after all is served.
  ASSERT_TRUE(idle[0]->Write("st\r\n\r\n"));
  EXPECT_EQ(idle[0]->Read().status, 200u);
}

TEST_F(ServiceBinaryTest, ChunkHeadersAndTrailersCantGrowTheProcess) {
  const std::uint16_t port = StartService();
  const std::string head = "GET " + kPing + " HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string filler(1 << 20, 'a');
  struct Case {
    std::string name;
    std::string start;  // then 128 MiB of filler, never ended
  } cases[] = {
      {"chunk extension", "1;ext="},
      {"trailer field", "1\r\nx\r\n0\r\nX-Trailer: "},
  };
  for (const auto& c : cases) {
    const long rssBefore = Status("VmRSS");
    auto result = sendWhileReading(port, head + c.start, filler, 128);
    EXPECT_TRUE(result.answer.status == 413 || result.answer.status == 400)
        << c.name << ": " << result.answer.status;
    EXPECT_TRUE(result.closedAfter) << c.name;
    // The session's buffer stops at the head limit (1 MiB); room for the threads' own arenas.
    EXPECT_LT(Status("VmRSS") - rssBefore, 32 * 1024) << c.name << " (kB)";
    EXPECT_EQ(Get(port, kPing).status, 200u) << c.name;
  }
}

TEST_F(ServiceBinaryTest, BodiesAreReadOnlyForRoutesThatExist) {
  const std::uint16_t port = StartService();
  const std::string chunk(1 << 20, 'a');
  const std::string hexChunk = "100000\r\n" + chunk + "\r\n";  // one chunk of 1 MiB
  const BodyCase cases[] = {
      {"unknown path, 64 MiB announced", head("POST " + kUnknown, "Content-Length: 67108864\r\n"), chunk, 64, 404},
      {"redirect, body announced", head("GET " + kPing + "/", "Content-Length: 1048576\r\n"), chunk, 1, 301},
      {"route, body over the limit announced", head("GET " + kPing, "Content-Length: 9437184\r\n"), chunk, 9, 413},
      {"route, chunked body over the limit", head("GET " + kPing, "Transfer-Encoding: chunked\r\n"), hexChunk, 9,
       413},
      {"route, small body", head("GET " + kPing, "Content-Length: 5\r\n"), "hello", 1, 200},
      {"route, chunked body within the limit", head("GET " + kPing, "Transfer-Encoding: chunked\r\n"),
       hexChunk + hexChunk + "0\r\n\r\n", 1, 200},
  };
  for (const auto& c : cases) {
    const long rssBefore = Status("VmRSS");
    // Refused bodies end the connection; a served one leaves it open for the next request.
    const bool wantClosed = c.wantStatus != 200;
    auto result = sendWhileReading(port, c.head, c.bodyChunk, c.chunks, wantClosed);
    EXPECT_EQ(result.answer.status, c.wantStatus) << c.name;
    EXPECT_EQ(result.closedAfter, wantClosed) << c.name;
    if (c.wantStatus != 200 && test_support::MeasuredHere("resident memory growth of a refused body")) {
      EXPECT_LT(Status("VmRSS") - rssBefore, 16 * 1024) << c.name << " (kB)";
    }
  }

  // A kept-alive connection goes on after a request with a body.
  RawConnection connection(port);
  ASSERT_TRUE(connection.Write(head("GET " + kPing, "Content-Length: 3\r\n") + "abc"));
  EXPECT_EQ(connection.Read().status, 200u);
  ASSERT_TRUE(connection.Write(head("GET " + kPing, "")));
  EXPECT_EQ(connection.Read().status, 200u);
}

// Many simple clients write their whole request before they read anything. A refused body must not
// leave such a client blocked in its write: the server takes what it sends for a moment and then
// resets the connection, and the answer, sent at once, is waiting for the client when its write ends.
TEST_F(ServiceBinaryTest, RefusedBodiesDontBlockClientsThatWriteBeforeReading) {
  const std::uint16_t port = StartService();
  const std::string chunk(1 << 20, 'a');
  const BodyCase cases[] = {
      {"unknown path, 60 MiB", head("POST " + kUnknown, "Content-Length: 62914560\r\n"), chunk, 60, 404},
      {"redirect, 60 MiB", head("GET " + kPing + "/", "Content-Length: 62914560\r\n"), chunk, 60, 301},
      {"route, 60 MiB over the limit", head("GET " + kPing, "Content-Length: 62914560\r\n"), chunk, 60, 413},
      {"route, chunked over the limit", head("GET " + kPing, "Transfer-Encoding: chunked\r\n"),
       "100000\r\n" + chunk + "\r\n", 60, 413},
      // Far more than the server drains before it gives up: only the reset ends this write.
      {"unknown path, a body without end", head("POST " + kUnknown, "Content-Length: 1099511627776\r\n"), chunk,
       std::size_t{1} << 20, 404},
  };
  for (const auto& c : cases) {
    RawConnection connection(port);
    ASSERT_TRUE(connection.Connected());
    auto written = std::async(std::launch::async,
                              [&] { return connection.Write(c.head) && connection.Write(c.bodyChunk, c.chunks); });
    // The client's patience; a write the server leaves blocked lasts a minute or more.
    const bool ended = written.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(ended) << c.name << ": the write is still blocked";
    if (!ended) connection.Cut();
    written.get();
    EXPECT_EQ(connection.Read(std::chrono::seconds(20)).status, c.wantStatus) << c.name;
    EXPECT_TRUE(connection.ClosedWithin(std::chrono::seconds(10))) << c.name;
    EXPECT_EQ(Get(port, kPing).status, 200u) << c.name;
  }
}

TEST_F(ServiceBinaryTest, HeaderFieldsBeyondTheTableAreRefusedWith431) {
  const std::uint16_t port = StartService();
  struct Case {
    std::string name;
    std::string fields;
  } cases[] = {
      {"one field of 70,000 bytes", "X-Big: " + std::string(70000, 'b') + "\r\n"},
      {"a field name of 70,000 bytes", std::string(70000, 'n') + ": v\r\n"},
      {"a head over 1 MiB", "X-A: " + std::string(60000, 'a') + "\r\n" + [] {
         std::string many;
         for (int i = 0; i < 20; ++i) many += "X-" + std::to_string(i) + ": " + std::string(60000, 'c') + "\r\n";
         return many;
       }()},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 3; ++i) {
      auto result = sendWhileReading(port, "GET " + kPing + " HTTP/1.1\r\nHost: test\r\n" + c.fields + "\r\n");
      EXPECT_EQ(result.answer.status, 431u) << c.name;
      EXPECT_TRUE(result.closedAfter) << c.name;
    }
  }
  EXPECT_EQ(Get(port, kPing).status, 200u);

  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitExit(), 1);
  // Refusals are answers, not faults: nothing was reported.
  EXPECT_EQ(ReadFile(out_).find("SENTRY"), std::string::npos) << ReadFile(out_);
}

// The head's limit (1 MiB) holds for the request line and the fields together. A request line that has
// not ended within it is a request target too long; once the request line has ended, it is the fields
// that are too large.
TEST_F(ServiceBinaryTest, ATargetBeyondTheHeadLimitIs414AndFieldsBeyondItAre431) {
  const std::uint16_t port = StartService();
  const std::string fields = "Host: test\r\n";
  struct Case {
    std::string name;
    std::size_t queryBytes;
    std::string fields;
    unsigned wantStatus;
  } cases[] = {
      {"a target of 1 MiB", 1 << 20, fields, 414},
      {"a target of 2 MiB", 2 << 20, fields, 414},
      {"a long target, then fields over the limit", 900 << 10, fields + "X-Big: " + std::string(60000, 'b') +
                                                                 "\r\nX-More: " + std::string(60000, 'b') +
                                                                 "\r\nX-Most: " + std::string(60000, 'b') + "\r\n",
       431},
      {"a long target within the limit", 900 << 10, fields, 200},
  };
  for (const auto& c : cases) {
    const std::string head =
        "GET " + kPing + "?q=" + std::string(c.queryBytes, 'q') + " HTTP/1.1\r\n" + c.fields + "\r\n";
    auto result = sendWhileReading(port, head, {}, 0, c.wantStatus != 200);
    EXPECT_EQ(result.answer.status, c.wantStatus) << c.name;
    EXPECT_EQ(result.closedAfter, c.wantStatus != 200) << c.name;
  }
  EXPECT_EQ(Get(port, kPing).status, 200u);
}

}  // namespace
}  // namespace HTTP_API
