/*
 * Tests the fake from two sides: with the project's tracer posting to it, and with hand-written
 * posts sent through the HTTP client. The tracer tests point the tracer at a local server, trace
 * one request, flush, and then look at what the server kept. The tracer's set-up outlives a single
 * test, so the fixture initialises it again after each one.
 */
#include "testing/fake_apm/fake_apm.h"

#include <gtest/gtest.h>

#include <map>

#include "libs/platform/http/client.h"
#include "libs/platform/tracing/tracer.h"

namespace fake_apm {
namespace {

using namespace std::chrono_literals;
namespace tracing = platform::tracing;

constexpr std::string_view kMetadata = R"({"metadata":{"service":{"name":"svc","agent":{"name":"a"}}}})";
constexpr std::string_view kTransaction =
    R"({"transaction":{"id":"t1","trace_id":"r1","name":"GET /","type":"request","timestamp":10,"duration":1.5,)"
    R"("span_count":{"started":1,"dropped":0}}})";
// Its parent and transaction are both "t1", the transaction above. The fake checks only that a
// parent is given, not that it exists.
constexpr std::string_view kSpan =
    R"({"span":{"id":"s1","trace_id":"r1","transaction_id":"t1","parent_id":"t1","name":"GetBill","type":"BoltDB",)"
    R"("timestamp":11,"duration":0.5}})";

class FakeApm : public ::testing::Test {
 protected:
  // The test's server is a local that is already destroyed by now, so the options naming its
  // address are replaced before the next test.
  void TearDown() override { ASSERT_TRUE(tracing::Init(tracing::Options{})); }

  void traceTo(const Server& server, platform::Duration sendTimeout = 10s) {
    tracing::Options o;
    o.ServerUrl = server.Url();
    o.ServiceVersion = "7.1";
    o.SendTimeout = sendTimeout;
    ASSERT_TRUE(tracing::Init(o));
  }

  // One request, a transaction with a span and a span inside that, ended and flushed.
  static void traceOneRequest() {
    {
      // The three objects go out of scope in reverse order, inner span first and transaction last.
      // The block closes before Flush so that all of them have ended by then.
      auto tx = tracing::StartTransaction(platform::Context(), "POST /bills/:bill_uuid", "request");
      tx.SetResult("HTTP 2xx");
      auto outer = tracing::StartSpan(tx.Ctx(), "AddItemToBill", "Logic");
      auto inner = tracing::StartSpan(outer.Ctx(), "GetBillById", "BoltDB");
    }
    ASSERT_TRUE(tracing::Flush(20s));
  }
};

TEST_F(FakeApm, KeepsEveryEventOfTheTracersPostLinkedAsSent) {
  Server server;
  traceTo(server);
  traceOneRequest();
  ASSERT_TRUE(server.WaitForEvents(3));

  std::map<std::string, Event> byName;
  // Looking events up by name keeps the test independent of the order in which they arrive.
  for (const auto& e : server.Events()) byName[e.Name] = e;
  ASSERT_EQ(byName.size(), 3u);
  const Event& tx = byName.at("POST /bills/:bill_uuid");
  const Event& outer = byName.at("AddItemToBill");
  const Event& inner = byName.at("GetBillById");
  EXPECT_TRUE(tx.Transaction);
  EXPECT_EQ(tx.Type, "request");
  EXPECT_EQ(tx.Result, "HTTP 2xx");
  // Both spans count, although the inner one's parent is the outer span and not the transaction.
  EXPECT_EQ(tx.SpansStarted, 2);
  EXPECT_FALSE(inner.Transaction);
  EXPECT_EQ(inner.Type, "BoltDB");
  EXPECT_EQ(inner.ParentId, outer.Id);
  EXPECT_EQ(outer.ParentId, tx.Id);
  EXPECT_EQ(inner.TransactionId, tx.Id);
  EXPECT_EQ(outer.TransactionId, tx.Id);
  EXPECT_EQ(inner.TraceId, tx.TraceId);
  EXPECT_GT(inner.Timestamp, 0);

  // The tracer may post the three in one batch or in several, each with its metadata first.
  ASSERT_FALSE(server.Metadatas().empty());
  for (const auto& metadata : server.Metadatas()) {
    EXPECT_EQ(metadata.ServiceName, "onpremise-api");
    EXPECT_EQ(metadata.ServiceVersion, "7.1");
    EXPECT_EQ(metadata.AgentName, "onpremise-native");
  }
  // Three events are kept, so one is left from position 2 and none from position 3.
  EXPECT_EQ(server.EventsSince(2).size(), 1u);
  EXPECT_TRUE(server.EventsSince(3).empty());
}

TEST_F(FakeApm, AnswersPostsAsAnIntakeDoes) {
  const std::string good = std::string(kMetadata) + "\n" + std::string(kTransaction) + "\n" + std::string(kSpan) + "\n";
  // The defaults describe a post with the right method, path and content type, so a case names
  // only what it changes, plus its body and the expected results.
  struct Case {
    const char* name;
    std::string method = "POST";
    std::string path = std::string(kIntakePath);
    std::string contentType = "application/x-ndjson";
    std::string encoding = {};
    std::string body = {};
    int status;
    std::size_t kept;
  };
  // In the case with bad lines, three are refused: the text that is not JSON, the span without
  // parent_id and the second metadata line. The transaction and the last span are still kept,
  // hence status 400 with 2 events.
  const Case cases[] = {
      {.name = "well formed", .body = good, .status = 202, .kept = 2},
      {.name = "query and charset", .path = std::string(kIntakePath) + "?verbose",
       .contentType = "application/x-ndjson; charset=utf-8", .body = good, .status = 202, .kept = 2},
      {.name = "other path", .path = "/intake/v1/events", .body = good, .status = 404, .kept = 0},
      {.name = "not a post", .method = "PUT", .body = good, .status = 405, .kept = 0},
      {.name = "json, not ndjson", .contentType = "application/json", .body = good, .status = 400, .kept = 0},
      {.name = "compressed", .encoding = "gzip", .body = good, .status = 400, .kept = 0},
      {.name = "no metadata first", .body = std::string(kTransaction) + "\n" + std::string(kMetadata),
       .status = 400, .kept = 0},
      {.name = "empty", .body = "", .status = 400, .kept = 0},
      {.name = "bad lines among good ones",
       .body = std::string(kMetadata) + "\n" + std::string(kTransaction) + "\nnot json\n" +
               R"({"span":{"id":"s2","trace_id":"r1","name":"x","type":"BoltDB","duration":1}})" + "\n" +
               std::string(kMetadata) + "\n" + std::string(kSpan),
       .status = 400, .kept = 2},
      {.name = "kinds it does not keep",
       .body = std::string(kMetadata) + "\n" + R"({"error":{"id":"e1"}})" + "\n" + R"({"metricset":{"samples":{}}})",
       .status = 202, .kept = 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case makes the event count that of this post alone.
    Server server;
    platform::http::Request request;
    request.Method = c.method;
    request.Url = server.Url() + c.path;
    request.Body = c.body;
    request.Headers = {{"Content-Type", c.contentType}};
    // An empty encoding means that the header is not sent at all.
    if (!c.encoding.empty()) request.Headers.emplace_back("Content-Encoding", c.encoding);
    const auto response = platform::http::Do(request);
    EXPECT_EQ(response.Status, c.status) << response.Body;
    EXPECT_EQ(server.EventCount(), c.kept);
    if (c.status == 202) {
      EXPECT_EQ(response.Body, "");
    }
    if (c.status == 400) {
      EXPECT_NE(response.Body.find("\"errors\""), std::string::npos) << response.Body;
    }
  }
}

TEST_F(FakeApm, FailingOrStallingItKeepsNothingUntilItAcceptsAgain) {
  Server server;
  // The short time-out lets the tracer give up stalled posts well within the 20 seconds that Flush
  // is allowed; the default of 10 seconds would slow the test.
  traceTo(server, 300ms);
  server.SetMode(Mode::Fail);
  traceOneRequest();
  // Refused requests are recorded too, which proves that the tracer did post. The number is kept
  // as a base for the stall check, since the test does not fix how many posts a flush makes.
  const std::size_t failed = server.Requests().size();
  EXPECT_GT(failed, 0u);
  EXPECT_EQ(server.EventCount(), 0u);

  server.SetMode(Mode::Stall);
  // Flush returns once the tracer gave the stalled posts up.
  traceOneRequest();
  // More requests than before show that the stalled posts reached the server, so the zero below
  // does not come from a silent tracer.
  EXPECT_GT(server.Requests().size(), failed);
  EXPECT_EQ(server.EventCount(), 0u);

  server.SetMode(Mode::Accept);
  traceOneRequest();
  EXPECT_TRUE(server.WaitForEvents(3));
  // Exactly three: events from the failed and stalled rounds do not turn up once the server
  // accepts again.
  EXPECT_EQ(server.EventCount(), 3u);
}

}  // namespace
}  // namespace fake_apm
