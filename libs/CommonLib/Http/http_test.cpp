/*
 * Sends real requests through Http::Call to a fake server on this machine and compares status,
 * body, error and number of error reports. A test first starts the server and sets its handler
 * where the answer matters, then creates the report collector, and only then makes the call, so
 * that a report raised during the call is counted. The tests with contexts separate three ways a
 * call can be ended or not: a deadline, a cancellation and a stop. The canonical header spelling
 * is also checked alone, from a table.
 */
#include "libs/CommonLib/Http/http.h"

#include <gtest/gtest.h>

#include <thread>

#include "libs/platform/context/stop.h"
#include "testing/http_fake/http_fake.h"
#include "testing/support/reports.h"

namespace Http {
namespace {

using namespace std::chrono_literals;

// Counts the error reports made while it lives; the console echo is swallowed.
class Reports {
 public:
  // GoogleTest allows one stdout capture at a time, so two of these objects must not be alive
  // together.
  Reports() { ::testing::internal::CaptureStdout(); }
  ~Reports() { ::testing::internal::GetCapturedStdout(); }
  int Count() const { return static_cast<int>(collected_.Count()); }

 private:
  test_support::ReportCollector collected_;
};

http_fake::Reply reply(int status, std::string body, std::chrono::milliseconds delay = 0ms) {
  http_fake::Reply r;
  r.Status = status;
  r.Body = std::move(body);
  r.Delay = delay;
  return r;
}

TEST(HttpCall, ErrorStatusIsAnAnswerNotAnError) {
  http_fake::Server server;
  server.SetHandler([](const http_fake::Request&) { return reply(500, "{\"error\":\"down\"}"); });
  Reports reports;
  CallResult r = Call(platform::Context(), "GET", server.Url() + "/balance", std::nullopt);
  EXPECT_EQ(r.StatusCode, 500);
  EXPECT_EQ(r.Body, "{\"error\":\"down\"}");
  EXPECT_TRUE(r.Err.Empty());
  EXPECT_EQ(reports.Count(), 0);
}

TEST(HttpCall, HeaderNamesGoOutCanonicalWithTheirValues) {
  http_fake::Server server;
  Reports reports;
  CallResult r = Call(platform::Context(), "POST", server.Url() + "/charge", std::string("{\"amount\":1}"),
                      Header{{"content-type", "application/json"}, {"x-api-KEY", "k"}});
  ASSERT_TRUE(r.Err.Empty()) << r.Err.Message();
  ASSERT_EQ(server.Requests().size(), 1u);
  const auto req = server.Requests()[0];
  EXPECT_EQ(req.Method, "POST");
  EXPECT_EQ(req.Body, "{\"amount\":1}");
  // The name is compared byte for byte, so a header sent as "content-type" would leave the flag
  // false.
  bool sawContentType = false;
  for (const auto& [name, value] : req.Headers) {
    if (name == "Content-Type") sawContentType = value == "application/json";
  }
  EXPECT_TRUE(sawContentType);
  EXPECT_EQ(req.Header("X-Api-Key"), "k");
}

TEST(HttpCall, FailuresBeforeAnAnswerGiveStatusZeroAndOneReport) {
  int port;
  {
    // The server lives only long enough to yield a port number; once the scope closes, nothing is
    // expected to listen there.
    http_fake::Server gone;
    port = gone.Port();
  }
  const struct {
    std::string_view name, method;
    std::string url;
  } cases[] = {
      {"unreachable host", "GET", "http://127.0.0.1:" + std::to_string(port) + "/x"},
      {"address that does not parse", "GET", "noaddress/set_active_db_details"},
      {"method that is no token", "GE T", "http://127.0.0.1:1/"},
  };
  for (const auto& c : cases) {
    // A new collector per case keeps the expected count at 1 instead of adding up over the loop.
    Reports reports;
    CallResult r = Call(platform::Context(), c.method, c.url, std::nullopt);
    EXPECT_EQ(r.StatusCode, 0) << c.name;
    EXPECT_TRUE(r.Body.empty()) << c.name;
    EXPECT_FALSE(r.Err.Empty()) << c.name;
    EXPECT_EQ(reports.Count(), 1) << c.name;
  }
}

TEST(HttpCall, ContextDeadlineEndsASlowCall) {
  http_fake::Server server;
  server.SetHandler([](const http_fake::Request&) { return reply(200, "late", 60s); });
  Reports reports;
  // The 200 ms run out long before both the call's own 30 seconds and the handler's 60.
  auto [ctx, cancel] = platform::Context().WithTimeout(200ms);
  CallResult r = Call(ctx, "GET", server.Url(), std::nullopt);
  EXPECT_EQ(r.StatusCode, 0);
  EXPECT_TRUE(r.Err.Is(platform::ErrDeadlineExceeded)) << r.Err.Message();
  EXPECT_EQ(reports.Count(), 1);
}

TEST(HttpCall, CancelledContextSendsNothing) {
  http_fake::Server server;
  Reports reports;
  auto [ctx, cancel] = platform::Context().WithCancel();
  cancel();
  CallResult r = Call(ctx, "GET", server.Url(), std::nullopt);
  EXPECT_TRUE(r.Err.Is(platform::ErrCanceled));
  EXPECT_TRUE(server.Requests().empty());
}

// The calls made here move money: the caller's stop (the server's, for a request) lets one that is out
// come back with its answer.
TEST(HttpCall, TheCallersStopLetsACallThatIsOutFinish) {
  http_fake::Server server;
  server.SetHandler([](const http_fake::Request&) { return reply(200, "charged", 300ms); });
  Reports reports;
  auto [signal, stop] = platform::Context().WithCancel();
  // The signal is attached as a stop, not as a parent, so calling stop() does not cancel ctx.
  const platform::Context ctx = platform::WithStop(platform::Context(), signal);
  std::thread stopper([&, stop = stop] {
    // Waiting for the request places the stop inside the handler's 300 ms delay. If none arrives,
    // the assertion leaves only this lambda and the stop is not given.
    ASSERT_TRUE(server.WaitForRequests(1));
    stop();
  });
  CallResult r = Call(ctx, "POST", server.Url() + "/charge", std::string("{}"));
  // Joining first makes sure that stop() has run before StopCame is asked, and a thread must be
  // joined before it is destroyed.
  stopper.join();
  EXPECT_TRUE(platform::StopCame(ctx));
  EXPECT_EQ(r.StatusCode, 200) << r.Err.Message();
  EXPECT_EQ(r.Body, "charged");
  EXPECT_EQ(reports.Count(), 0);
}

TEST(HttpCall, CanonicalHeaderKey) {
  const struct {
    std::string_view in, want;
  } cases[] = {
      {"content-type", "Content-Type"}, {"X-API-KEY", "X-Api-Key"}, {"user", "User"},
      {"-x", "-X"},                     {"bad name", "bad name"},   {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CanonicalHeaderKey(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace Http
