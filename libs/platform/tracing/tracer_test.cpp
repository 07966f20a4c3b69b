/*
 * Runs the tracer against a fake HTTP server inside the test and checks the JSON it posts. The
 * tests with a server follow one path: Init with the server's address, start and end spans, Flush,
 * then parse the request bodies the server kept. Flush has to come before the bodies are read,
 * because a separate thread does the posting. The tracer is state shared by the whole process, so
 * the fixture switches it off after each test.
 */
#include "libs/platform/tracing/tracer.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "testing/http_fake/http_fake.h"
#include "testing/support/environment.h"

namespace platform::tracing {
namespace {

using namespace std::chrono_literals;

class Tracer : public ::testing::Test {
 protected:
  // Default Options have an empty ServerUrl, which turns the tracer off. Without this the next
  // test would start with a live tracer aimed at a server that ended with the previous test body.
  void TearDown() override { ASSERT_TRUE(Init(Options{})); }

  void initFor(const http_fake::Server& server) {
    Options o;
    // The trailing slash is deliberate input: the intake path must still come out as
    // "/intake/v2/events", without a doubled slash.
    o.ServerUrl = server.Url() + "/";
    o.ServiceVersion = "1.0";
    ASSERT_TRUE(Init(o));
  }

  // Every line of every intake post, parsed.
  static std::vector<boost::json::object> linesOf(const http_fake::Server& server) {
    std::vector<boost::json::object> out;
    // Finished spans may be spread over several posts, so the lines of all requests are pooled in
    // arrival order.
    for (const auto& req : server.Requests()) {
      std::istringstream in(req.Body);
      for (std::string line; std::getline(in, line);) {
        if (!line.empty()) out.push_back(boost::json::parse(line).as_object());
      }
    }
    return out;
  }
};

TEST_F(Tracer, OffItRecordsNothingAndPassesTheContextOn) {
  // The key stands for a caller's own value; it must survive both starts even though no span is
  // added to the context.
  const ContextKey key("k");
  const Context ctx = Context().WithValue(key, 7);
  ActiveSpan tx = StartTransaction(ctx, "GET /bills", "request");
  ActiveSpan span = StartSpan(tx.Ctx(), "GetBill", "BoltDB");
  EXPECT_FALSE(tx.Recording());
  EXPECT_FALSE(span.Recording());
  EXPECT_EQ(span.Ctx().Span(), nullptr);
  ASSERT_NE(span.Ctx().ValueAs<int>(key), nullptr);
}

TEST_F(Tracer, TransactionAndNestedSpansReachTheIntakeApi) {
  http_fake::Server server;
  initFor(server);
  std::string txId, outerId;
  {
    // The block ends the spans through their destructors in reverse order: inner, outer, then the
    // transaction. The ids are copied out because the ActiveSpans are gone when the JSON is
    // checked.
    ActiveSpan tx = StartTransaction(Context(), "POST /bills/:bill_uuid", "request");
    tx.SetResult("HTTP 2xx");
    txId = tx.Ctx().Span()->Id();
    ActiveSpan outer = StartSpan(tx.Ctx(), "AddItemToBill", "Logic");
    outerId = outer.Ctx().Span()->Id();
    ActiveSpan inner = StartSpan(outer.Ctx(), "GetBill", "BoltDB");
    EXPECT_TRUE(inner.Recording());
  }
  ASSERT_TRUE(Flush(20s));
  ASSERT_FALSE(server.Requests().empty());
  EXPECT_EQ(server.Requests()[0].Target, "/intake/v2/events");
  EXPECT_EQ(server.Requests()[0].Header("Content-Type"), "application/x-ndjson");

  std::map<std::string, boost::json::object> byName;
  std::string traceId;
  for (const auto& line : linesOf(server)) {
    if (line.contains("metadata")) {
      EXPECT_EQ(line.at("metadata").at("service").at("name").as_string(), "onpremise-api");
      continue;
    }
    const auto& body = line.contains("transaction") ? line.at("transaction").as_object() : line.at("span").as_object();
    // Keying by name works because the three names differ; a repeated name would overwrite its
    // entry and fail the size check.
    byName[std::string(body.at("name").as_string())] = body;
  }
  ASSERT_EQ(byName.size(), 3u);
  const auto& tx = byName.at("POST /bills/:bill_uuid");
  EXPECT_EQ(tx.at("id").as_string(), txId);
  EXPECT_EQ(tx.at("result").as_string(), "HTTP 2xx");
  // Both spans count, since a nested span is charged to the transaction and not to its parent
  // span.
  EXPECT_EQ(tx.at("span_count").at("started").as_int64(), 2);
  const auto& outer = byName.at("AddItemToBill");
  EXPECT_EQ(outer.at("parent_id").as_string(), txId);
  const auto& inner = byName.at("GetBill");
  EXPECT_EQ(inner.at("type").as_string(), "BoltDB");
  EXPECT_EQ(inner.at("parent_id").as_string(), outerId);
  EXPECT_EQ(inner.at("transaction_id").as_string(), txId);
  EXPECT_EQ(inner.at("trace_id").as_string(), tx.at("trace_id").as_string());
  // to_number accepts an integer or a floating-point value, so a duration written as 0 passes too.
  EXPECT_GE(inner.at("duration").to_number<double>(), 0.0);
}

// VERSION and ENVIRONMENT are read as the service's other settings are (test_support's cases).
TEST_F(Tracer, MetadataNamesVersionAndEnvironmentPresentEvenEmpty) {
  for (const auto& c : test_support::kVersionAndEnvironmentCases) {
    const std::string name = c.Name();
    http_fake::Server server;
    // The variables must be set before OptionsFromEnvironment reads them, and each case points the
    // tracer at its own new server.
    const test_support::EnvironmentVariable version("VERSION", c.version), environment("ENVIRONMENT", c.environment),
        address("ELASTIC_APM_SERVER_URL", server.Url() + "/");
    ASSERT_TRUE(Init(OptionsFromEnvironment())) << name;
    StartTransaction(Context(), "sync round", "scheduler").End();
    ASSERT_TRUE(Flush(20s)) << name;
    std::optional<boost::json::object> service;
    for (const auto& line : linesOf(server)) {
      if (line.contains("metadata")) service = line.at("metadata").at("service").as_object();
    }
    ASSERT_TRUE(service) << name;
    // An absent key becomes nullopt, which keeps a field left out of the metadata distinct from
    // one sent as an empty string.
    const auto field = [&](const char* key) -> std::optional<std::string> {
      if (const auto* value = service->if_contains(key)) return std::string(value->as_string());
      return std::nullopt;
    };
    EXPECT_EQ(field("version"), c.wantVersion) << name;
    EXPECT_EQ(field("environment"), c.wantEnvironment) << name;
  }
}

TEST_F(Tracer, SpansOutsideATransactionAndBeyondTheLimitAreNotRecorded) {
  http_fake::Server server;
  initFor(server);
  EXPECT_FALSE(StartSpan(Context(), "GetBill", "BoltDB").Recording());

  ActiveSpan tx = StartTransaction(Context(), "sync round", "scheduler");
  std::size_t recorded = 0;
  // Each span ends within its own iteration, so the limit counts spans started and not spans open
  // at once: of 510 starts, 500 are recorded and 10 dropped.
  for (std::size_t i = 0; i < kMaxSpansPerTransaction + 10; ++i) {
    if (StartSpan(tx.Ctx(), "GetBill", "BoltDB").Recording()) ++recorded;
  }
  EXPECT_EQ(recorded, kMaxSpansPerTransaction);
  // Ended by hand because tx lives until the test returns, and Flush waits only for finished
  // spans.
  tx.End();
  ASSERT_TRUE(Flush(20s));
  for (const auto& line : linesOf(server)) {
    if (line.contains("transaction")) {
      EXPECT_EQ(line.at("transaction").at("span_count").at("dropped").as_int64(), 10);
    }
  }
}

TEST_F(Tracer, RefusesAnAddressThatIsNotHttp) {
  Options o;
  o.ServerUrl = "apm-server:8200";
  EXPECT_FALSE(Init(o));
  EXPECT_FALSE(Enabled());
}

}  // namespace
}  // namespace platform::tracing
