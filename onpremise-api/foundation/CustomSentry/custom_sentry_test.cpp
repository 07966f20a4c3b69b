/*
 * Checks what an error report contains, which errors are reported and how repeats are limited. The
 * first tests call SetBreadcrumbs, IsSecretKey and RedactSecrets directly. The CustomSentryReports
 * fixture sends real reports to a local HTTP server, and events() flushes the client and parses
 * what arrived. The client and its scope are shared by the whole process, so the fixture points
 * the client at its server before each test and resets it afterwards.
 */
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <map>
#include <thread>
#include <vector>

#include "libs/platform/context/stop.h"
#include "libs/platform/sentry/client.h"
#include "testing/http_fake/http_fake.h"

namespace CustomSentry {
namespace {

using namespace std::chrono_literals;

platform::Context request(std::string endpoint) {
  return platform::Context().WithValue("endpoint", std::move(endpoint));
}

TEST(CustomSentry, BreadcrumbsComeFromTextValuesOnly) {
  platform::sentry::Scope scope;
  SetBreadcrumbs(request("/api/onpremise/v1/bills"), scope);
  ASSERT_EQ(scope.Breadcrumbs().size(), 1u);
  EXPECT_EQ(scope.Breadcrumbs()[0].Category, "Endpoint");
  EXPECT_EQ(scope.Breadcrumbs()[0].Type, "info");
  EXPECT_EQ(scope.Breadcrumbs()[0].Message, "/api/onpremise/v1/bills");
  EXPECT_EQ(scope.Endpoint(), "/api/onpremise/v1/bills");

  // The payload is present but holds an int, so the lookup for text finds nothing and no
  // breadcrumb is added.
  platform::sentry::Scope numbers;
  SetBreadcrumbs(platform::Context().WithValue("payload", 42), numbers);
  EXPECT_TRUE(numbers.Breadcrumbs().empty());

  platform::sentry::Scope none;
  SetBreadcrumbs(platform::Context(), none);
  EXPECT_TRUE(none.Breadcrumbs().empty());
  EXPECT_EQ(none.Endpoint(), "");
}

// "shipping", "product_mappings" and "show_pinpad_cash_change" all contain the letters "pin", and
// "keyboard" contains "key", so a plain substring search would fail here. "card_type" shows that
// "card" alone does not make a key secret.
TEST(CustomSentry, SecretKeys) {
  const struct {
    std::string_view key;
    bool secret;
  } cases[] = {
      {"pin", true},          {"access_pin", true},     {"AccessPIN", true},         {"PINCode", true},
      {"password", true},     {"NewPassword", true},    {"on_premise_token", true},  {"Token", true},
      {"rfid", true},         {"RFID_tag", true},       {"card_code", true},         {"cardCode", true},
      {"loyalty_card_number", true}, {"private_key", true}, {"device_key", true},    {"deviceKey", true},
      {"cvv", true},          {"show_pinpad_cash_change", false}, {"shipping", false}, {"product_mappings", false},
      {"name", false},        {"card_type", false},     {"amount", false},           {"keyboard", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSecretKey(c.key), c.secret) << c.key;
}

TEST(CustomSentry, RedactionReplacesSecretValuesAtAnyDepthAndKeepsTheLayout) {
  const struct {
    std::string_view in, want;
  } cases[] = {
      {"{\n  \"pin\": \"1234\",\n  \"name\": \"Ana\"\n}", "{\n  \"pin\": \"[redacted]\",\n  \"name\": \"Ana\"\n}"},
      {R"({"employee":{"Access_PIN":1234,"notes":["pin"]}})", R"({"employee":{"Access_PIN":"[redacted]","notes":["pin"]}})"},
      {R"([{"rfid":{"a":[1,{"b":"}"}]}},{"device_key":null}])", R"([{"rfid":"[redacted]"},{"device_key":"[redacted]"}])"},
      {R"({"\u0070in":"1234","card_number":"4111111111111111"})", R"({"\u0070in":"[redacted]","card_number":"[redacted]"})"},
      {R"({"note":"pin: 1234 \" , \"pin\":"})", R"({"note":"pin: 1234 \" , \"pin\":"})"},
      {"pin=1234&x=1", "[redacted]"},
      {"", "[redacted]"},
  };
  for (const auto& c : cases) EXPECT_EQ(RedactSecrets(c.in), c.want) << c.in;
}

class CustomSentryReports : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::sentry::Options o;
    // The port is known only once the server runs. server_ is a member, so it exists before SetUp
    // and outlives TearDown.
    o.Dsn = "http://key@127.0.0.1:" + std::to_string(server_.Port()) + "/3";
    ASSERT_TRUE(platform::sentry::Init(o));
    ::testing::internal::CaptureStdout();
  }
  void TearDown() override {
    ::testing::internal::GetCapturedStdout();
    // Default options carry no Dsn, so the client no longer points at this test's server once it
    // is gone.
    ASSERT_TRUE(platform::sentry::Init(platform::sentry::Options{}));
  }

  // Returns one parsed event for each request the server received. Call it before looking at
  // server_.Requests(), because its Flush waits for reports still on their way.
  std::vector<boost::json::object> events() {
    EXPECT_TRUE(platform::sentry::Flush(30s));
    std::vector<boost::json::object> out;
    for (const auto& req : server_.Requests()) {
      // The body is an envelope of two header lines followed by the event's JSON, so the event
      // starts after the second line break.
      const auto first = req.Body.find('\n');
      const auto second = req.Body.find('\n', first + 1);
      out.push_back(boost::json::parse(req.Body.substr(second + 1)).as_object());
    }
    return out;
  }

  http_fake::Server server_;
};

TEST_F(CustomSentryReports, ReportCarriesTagsEndpointAndRedactedPayload) {
  // The tag is set on the process-wide scope and not passed to CaptureError, so it reaches the
  // report only through the copy of that scope.
  platform::sentry::SetTag("CASH_REGISTER_NAME", "Blagajna 1");
  const platform::Context ctx =
      request("/api/onpremise/v1/employees/login")
          .WithValue("payload", std::string("{\n  \"pin\": \"pin-s3cr3t-value\",\n  \"cash_register\": \"b1\"\n}"));
  CaptureError(ctx, platform::Error::New("employee not found"));

  const auto got = events();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].at("tags").at("CASH_REGISTER_NAME").as_string(), "Blagajna 1");
  const auto& crumbs = got[0].at("breadcrumbs").at("values").as_array();
  ASSERT_EQ(crumbs.size(), 2u);
  EXPECT_EQ(crumbs[0].at("category").as_string(), "Endpoint");
  EXPECT_EQ(crumbs[1].at("category").as_string(), "Payload");
  EXPECT_EQ(crumbs[1].at("message").as_string(), "{\n  \"pin\": \"[redacted]\",\n  \"cash_register\": \"b1\"\n}");
  // Searches the whole raw request, so the secret would also be found outside the breadcrumb.
  EXPECT_EQ(server_.Requests()[0].Body.find("s3cr3t"), std::string::npos);
}

// What fails once its work's stop has come is the stop's doing: only the report made before the stop goes.
// What the stop made of a request's work (a peer call it cancelled, work it refused) is not reported; any
// other failure of that work is, before the stop and after it, in the request and in what it left running.
TEST_F(CustomSentryReports, OnlyTheFailuresTheStopCausedAreLeftOutOfTheReports) {
  auto [signal, stop] = platform::Context().WithCancel();
  const platform::Context ctx = platform::WithStop(request("/api/onpremise/v1/finish_orders"), signal);
  // Wrapped here and again in each use, so the cancellation must be recognised through several
  // layers.
  const platform::Error peerCancelled = platform::Error::Wrap(platform::ErrCallCanceled, "rpc error: code = Canceled");
  // The same kind of failure as the first row below, but reported, because the stop has not come
  // yet.
  CaptureError(ctx, platform::Error::Wrap(peerCancelled, "before the stop, cancelled"));
  stop();
  struct Case {
    platform::Context ctx;
    platform::Error err;
  };
  // The first four rows are the stop's doing and must stay out; the detached context shows that
  // background work still knows of the stop. The last two are ordinary failures and must be
  // reported even though the stop has come.
  const Case cases[] = {
      {ctx, platform::Error::Wrap(peerCancelled, "sending the bill")},
      {ctx.Detached(), platform::Error::Wrap(peerCancelled, "push in the background")},
      {ctx, platform::Error::Wrap(platform::ErrCanceled, "waiting for the lock")},
      {ctx, platform::ErrStopping},
      {ctx, platform::Error::New("after the stop, the store failed")},
      {ctx.Detached(), platform::Error::New("after the stop, in the background, the store failed")},
  };
  for (const auto& c : cases) CaptureError(c.ctx, c.err);

  const auto got = events();
  // One report from before the stop and two from after it.
  ASSERT_EQ(got.size(), 3u);
  const auto& bodies = server_.Requests();
  auto reported = [&](std::string_view text) {
    return std::any_of(bodies.begin(), bodies.end(), [&](const auto& r) { return r.Body.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(reported("before the stop, cancelled"));
  EXPECT_TRUE(reported("after the stop, the store failed"));
  EXPECT_TRUE(reported("in the background, the store failed"));
}

TEST_F(CustomSentryReports, ConcurrentReportsKeepTheirOwnBreadcrumbs) {
  constexpr int kReports = 16;
  std::vector<std::thread> threads;
  for (int i = 0; i < kReports; ++i) {
    // Captures i by value; a reference would see the loop change it while the thread runs.
    threads.emplace_back([i] {
      const std::string n = std::to_string(i);
      CaptureError(request("/bills/" + n), platform::Error::New("failure " + n));
    });
  }
  for (auto& t : threads) t.join();

  const auto got = events();
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kReports));
  // Reports may arrive in any order, so each event is checked against its own message, not its
  // position.
  for (const auto& event : got) {
    const std::string message(event.at("exception").at("values").as_array().back().at("value").as_string());
    const auto& crumbs = event.at("breadcrumbs").at("values").as_array();
    ASSERT_EQ(crumbs.size(), 1u) << message;
    // "/bills/" has seven characters, so substr(7) leaves the number: "/bills/12" gives "12",
    // which must match "failure 12".
    EXPECT_EQ("failure " + std::string(crumbs[0].at("message").as_string()).substr(7), message);
  }
  // The breadcrumbs went to the copies, so the shared scope still has none.
  EXPECT_TRUE(platform::sentry::CurrentScope().Breadcrumbs().empty());
}

TEST_F(CustomSentryReports, RepeatsAreLimitedPerEndpoint) {
  // The counter belongs to the whole process and may already be above zero, so only the difference
  // is checked.
  const std::uint64_t droppedBefore = platform::sentry::DroppedRepeats();
  for (int i = 0; i < 7; ++i) CaptureError(request("/api/onpremise/v1/products"), platform::Error::New("not found"));
  for (int i = 0; i < 2; ++i) CaptureError(request("/api/onpremise/v1/rooms"), platform::Error::New("not found"));

  std::map<std::string, int> perEndpoint;
  for (const auto& event : events()) {
    ++perEndpoint[std::string(event.at("breadcrumbs").at("values").as_array()[0].at("message").as_string())];
  }
  // Of the seven equal errors on products five pass and two are dropped. Both on rooms pass
  // despite the same text, because the limit counts each endpoint separately.
  EXPECT_EQ(perEndpoint, (std::map<std::string, int>{{"/api/onpremise/v1/products", 5}, {"/api/onpremise/v1/rooms", 2}}));
  EXPECT_EQ(platform::sentry::DroppedRepeats() - droppedBefore, 2u);
}

}  // namespace
}  // namespace CustomSentry
