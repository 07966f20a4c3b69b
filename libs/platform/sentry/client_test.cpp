#include "libs/platform/sentry/client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <optional>
#include <string>

#include "libs/platform/sentry/capture.h"
#include "testing/http_fake/http_fake.h"
#include "testing/support/environment.h"

namespace platform::sentry {
namespace {

using namespace std::chrono_literals;

// The event payload of an envelope: its third line.
boost::json::object payloadOf(const std::string& envelope) {
  const auto first = envelope.find('\n');
  const auto second = envelope.find('\n', first + 1);
  return boost::json::parse(envelope.substr(second + 1)).as_object();
}

class SentryClient : public ::testing::Test {
 protected:
  void TearDown() override { ASSERT_TRUE(Init(Options{})); }

  void initFor(const http_fake::Server& server, Options o = {}) {
    o.Dsn = "http://pubkey:seckey@127.0.0.1:" + std::to_string(server.Port()) + "/17";
    o.Release = "9.9";
    o.Environment = "test";
    ASSERT_TRUE(Init(o));
  }
};

TEST_F(SentryClient, EventArrivesAsEnvelopeWithTagsAndBreadcrumbs) {
  http_fake::Server server;
  initFor(server);
  SetTag("CLIENT_NAME", "Bar Luka");
  Scope scope = CurrentScope();
  scope.AddBreadcrumb({"info", "Endpoint", "/api/onpremise/v1/bills", Time::Now()});
  CaptureException(Error::Wrap(Error::New("disk full"), "saving bill"), scope);
  ASSERT_TRUE(Flush(20s));

  ASSERT_EQ(server.Requests().size(), 1u);
  const auto req = server.Requests()[0];
  EXPECT_EQ(req.Method, "POST");
  EXPECT_EQ(req.Target, "/api/17/envelope/");
  EXPECT_EQ(req.Header("Content-Type"), "application/x-sentry-envelope");
  EXPECT_THAT(req.Header("X-Sentry-Auth"), ::testing::HasSubstr("sentry_key=pubkey"));
  const auto event = payloadOf(req.Body);
  EXPECT_EQ(event.at("release").as_string(), "9.9");
  EXPECT_EQ(event.at("environment").as_string(), "test");
  EXPECT_EQ(event.at("tags").at("CLIENT_NAME").as_string(), "Bar Luka");
  EXPECT_EQ(event.at("exception").at("values").as_array().back().at("value").as_string(), "saving bill: disk full");
  const auto& crumbs = event.at("breadcrumbs").at("values").as_array();
  ASSERT_EQ(crumbs.size(), 1u);
  EXPECT_EQ(crumbs[0].at("message").as_string(), "/api/onpremise/v1/bills");
  // The report's breadcrumbs stay with the report.
  EXPECT_TRUE(CurrentScope().Breadcrumbs().empty());
}

// VERSION and ENVIRONMENT are read as the service's other settings are (test_support's cases).
TEST_F(SentryClient, ReleaseAndEnvironmentComeFromTheVariablesPresentEvenEmpty) {
  for (const auto& c : test_support::kVersionAndEnvironmentCases) {
    const std::string name = c.Name();
    http_fake::Server server;
    const test_support::EnvironmentVariable version("VERSION", c.version), environment("ENVIRONMENT", c.environment),
        dsn("SENTRY_DSN", "http://pubkey:seckey@127.0.0.1:" + std::to_string(server.Port()) + "/17");
    ASSERT_TRUE(Init(OptionsFromEnvironment())) << name;
    CaptureException(Error::New("disk full"));
    ASSERT_TRUE(Flush(20s)) << name;
    ASSERT_EQ(server.Requests().size(), 1u) << name;
    const auto event = payloadOf(server.Requests()[0].Body);
    const auto* release = event.if_contains("release");
    const auto* environmentField = event.if_contains("environment");
    EXPECT_EQ(release ? std::optional<std::string>(release->as_string()) : std::nullopt, c.wantVersion) << name;
    EXPECT_EQ(environmentField ? std::optional<std::string>(environmentField->as_string()) : std::nullopt,
              c.wantEnvironment)
        << name;
  }
}

TEST_F(SentryClient, WithoutAddressNothingIsSentButTheConsoleEchoes) {
  http_fake::Server server;
  ASSERT_TRUE(Init(Options{}));
  ::testing::internal::CaptureStdout();
  CaptureException(Error::New("cannot open store"));
  CaptureMessage("started", Level::Info, CurrentScope());
  CaptureMessage("quiet", Level::Warning, CurrentScope());
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Flush(1s));
  EXPECT_THAT(out, ::testing::MatchesRegex("\\[SENTRY CONSOLE\\] [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}: "
                                           "cannot open store\n"
                                           "\\[SENTRY CONSOLE\\] [-0-9: ]+: started\n"));
  EXPECT_TRUE(server.Requests().empty());
}

// A caller that says a failure itself holds the echoes of its step: the failure's echo goes, the others
// come out when the hold ends; every report is sent all the same.
TEST_F(SentryClient, HeldEchoesLeaveOutTheFailureTheCallerSaysItself) {
  http_fake::Server server;
  initFor(server);
  ::testing::internal::CaptureStdout();
  std::string whileHeld;
  {
    HeldEchoes held;
    CaptureException(Error::New("catalogue cache cold"));
    CaptureException(Error::New("listen tcp :8000: bind: Address already in use"));
    whileHeld = ::testing::internal::GetCapturedStdout();
    ::testing::internal::CaptureStdout();
    held.Drop(Error::New("listen tcp :8000: bind: Address already in use"));
  }
  CaptureException(Error::New("after"));
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(Flush(20s));
  EXPECT_EQ(whileHeld, "");
  EXPECT_THAT(out, ::testing::MatchesRegex("\\[SENTRY CONSOLE\\] [-0-9: ]+: catalogue cache cold\n"
                                           "\\[SENTRY CONSOLE\\] [-0-9: ]+: after\n"));
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(SentryClient, MalformedAddressIsRefused) {
  Options o;
  o.Dsn = "not a dsn";
  EXPECT_FALSE(Init(o));
}

TEST_F(SentryClient, StuckTrackerNeverBlocksTheCaller) {
  http_fake::Server server;
  server.SetHandler([](const http_fake::Request&) {
    http_fake::Reply r;
    r.Delay = 60s;
    return r;
  });
  Options o;
  o.QueueSize = 3;
  o.SendTimeout = 60s;
  initFor(server, o);
  ::testing::internal::CaptureStdout();
  // Distinct messages, so that the queue and not the repeat limit bounds what is sent.
  for (int i = 0; i < 200; ++i) CaptureException(Error::New("burst " + std::to_string(i)));
  ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(Flush(50ms));
  ASSERT_TRUE(server.WaitForRequests(1));
  server.Stop();  // the send in progress fails; the queue holds at most three more
  EXPECT_TRUE(Flush(20s));
  EXPECT_LE(server.Requests().size(), 1u + o.QueueSize);
}

TEST_F(SentryClient, HookSeesEveryException) {
  int seen = 0;
  auto previous = SetCaptureHookForTesting([&](const Error&) { ++seen; });
  ::testing::internal::CaptureStdout();
  CaptureException(Error::New("a"));
  CaptureException(Error::New("b"), Scope());
  ::testing::internal::GetCapturedStdout();
  SetCaptureHookForTesting(previous);
  EXPECT_EQ(seen, 2);
}

TEST_F(SentryClient, RepeatsBeyondTheLimitAreNeitherSentNorEchoed) {
  http_fake::Server server;
  initFor(server);
  int seen = 0;
  auto previous = SetCaptureHookForTesting([&](const Error&) { ++seen; });
  const std::uint64_t droppedBefore = DroppedRepeats();
  Scope products = CurrentScope();
  products.SetEndpoint("/api/onpremise/v1/products");
  Scope rooms = CurrentScope();
  rooms.SetEndpoint("/api/onpremise/v1/rooms");
  ::testing::internal::CaptureStdout();
  for (int i = 0; i < 8; ++i) CaptureException(Error::New("not found"), products);
  for (int i = 0; i < 2; ++i) CaptureException(Error::New("not found"), rooms);
  for (int i = 0; i < 7; ++i) CaptureMessage("websocket message: not JSON", Level::Info, CurrentScope());
  const std::string out = ::testing::internal::GetCapturedStdout();
  SetCaptureHookForTesting(previous);
  ASSERT_TRUE(Flush(20s));

  EXPECT_EQ(seen, 8 + 2);  // the hook sees what the code reports
  EXPECT_EQ(server.Requests().size(), 5u + 2u + 5u);
  EXPECT_EQ(DroppedRepeats() - droppedBefore, 3u + 2u);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(out.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), 5u + 1u + 2u + 5u);
  // The first drop is told at once; the next ones wait for a minute to pass.
  EXPECT_THAT(lines[5], ::testing::EndsWith(": 1 repeated error report dropped (at most 5 of one message and "
                                            "endpoint per minute are reported)"));
  for (std::size_t i : {0u, 4u, 6u, 7u}) EXPECT_THAT(lines[i], ::testing::EndsWith(": not found")) << i;
  EXPECT_THAT(lines.back(), ::testing::EndsWith(": websocket message: not JSON"));
}

TEST_F(SentryClient, InitGivesEveryReportItsWholeAllowanceAgain) {
  ASSERT_TRUE(Init(Options{}));
  const std::uint64_t before = DroppedRepeats();
  ::testing::internal::CaptureStdout();
  for (int i = 0; i < 6; ++i) CaptureException(Error::New("again"));
  EXPECT_EQ(DroppedRepeats() - before, 1u);
  ASSERT_TRUE(Init(Options{}));
  for (int i = 0; i < 5; ++i) CaptureException(Error::New("again"));
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(DroppedRepeats() - before, 1u);
}

}  // namespace
}  // namespace platform::sentry
