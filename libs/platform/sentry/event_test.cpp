#include "libs/platform/sentry/event.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

namespace platform::sentry {
namespace {

TEST(SentryDsn, ParsesIntoEnvelopeAddressAndKeys) {
  const struct {
    std::string_view text;
    std::string_view url, publicKey, secretKey;
  } cases[] = {
      {"https://abc@o1.ingest.example.io/42", "https://o1.ingest.example.io/api/42/envelope/", "abc", ""},
      {"http://abc:def@127.0.0.1:9000/42", "http://127.0.0.1:9000/api/42/envelope/", "abc", "def"},
      {"https://abc@host/sub/path/7/", "https://host/sub/path/api/7/envelope/", "abc", ""},
  };
  for (const auto& c : cases) {
    auto dsn = Dsn::Parse(c.text);
    ASSERT_TRUE(dsn) << c.text;
    EXPECT_EQ(dsn->EnvelopeUrl, c.url);
    EXPECT_EQ(dsn->PublicKey, c.publicKey);
    EXPECT_EQ(dsn->SecretKey, c.secretKey);
  }
}

TEST(SentryDsn, RefusesMalformedWithoutEchoingTheKey) {
  for (std::string_view text : {"nokey-here", "https://host/42", "https://topsecret@host/", "ftp://topsecret@host/1",
                                "https://topsecret@/1"}) {
    auto dsn = Dsn::Parse(text);
    ASSERT_FALSE(dsn) << text;
    EXPECT_EQ(dsn.error().Message().find("topsecret"), std::string::npos);
  }
}

TEST(SentryEvent, EnvelopeCarriesOneEventItemOfTheStatedLength) {
  Event e;
  e.EventId = "0123456789abcdef0123456789abcdef";
  e.Timestamp = Time::Unix(1700000000);
  e.Exception = {"reading bill: not found", "not found"};
  e.Release = "1.2.3";
  e.Data.SetTag("CASH_REGISTER_ID", "aa");
  e.Data.AddBreadcrumb({"info", "Endpoint", "/api/onpremise/v1/bills <x>", Time::Unix(1700000000)});

  const std::string env = Envelope(e, "sdk/1");
  const auto first = env.find('\n');
  const auto second = env.find('\n', first + 1);
  ASSERT_NE(second, std::string::npos);
  const auto header = boost::json::parse(env.substr(0, first)).as_object();
  EXPECT_EQ(header.at("event_id").as_string(), e.EventId);
  const auto item = boost::json::parse(env.substr(first + 1, second - first - 1)).as_object();
  EXPECT_EQ(item.at("type").as_string(), "event");
  const std::string payload = env.substr(second + 1, env.size() - second - 2);
  EXPECT_EQ(item.at("length").as_int64(), static_cast<std::int64_t>(payload.size()));

  const auto event = boost::json::parse(payload).as_object();
  EXPECT_EQ(event.at("level").as_string(), "error");
  EXPECT_EQ(event.at("release").as_string(), "1.2.3");
  EXPECT_EQ(event.at("timestamp").as_string(), "2023-11-14T22:13:20Z");
  const auto& values = event.at("exception").at("values").as_array();
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].at("value").as_string(), "not found");  // innermost cause first
  EXPECT_EQ(values[1].at("value").as_string(), "reading bill: not found");
  EXPECT_EQ(event.at("tags").at("CASH_REGISTER_ID").as_string(), "aa");
  const auto& crumbs = event.at("breadcrumbs").at("values").as_array();
  ASSERT_EQ(crumbs.size(), 1u);
  EXPECT_EQ(crumbs[0].at("category").as_string(), "Endpoint");
  EXPECT_EQ(crumbs[0].at("type").as_string(), "info");
  EXPECT_EQ(crumbs[0].at("message").as_string(), "/api/onpremise/v1/bills <x>");
}

TEST(SentryScope, KeepsTheNewestTwentyBreadcrumbs) {
  Scope s;
  for (int i = 0; i < 25; ++i) s.AddBreadcrumb({"info", "c", std::to_string(i), Time()});
  ASSERT_EQ(s.Breadcrumbs().size(), Scope::kMaxBreadcrumbs);
  EXPECT_EQ(s.Breadcrumbs().front().Message, "5");
  EXPECT_EQ(s.Breadcrumbs().back().Message, "24");
}

}  // namespace
}  // namespace platform::sentry
