/*
 * Drives Do against http_fake servers and checks the status, error, body and headers that come
 * back, and in places what the server received. Tests build their requests with small helpers and,
 * where the default reply is not enough, install a handler before calling Do. The refusal cases
 * need no server, because Validate stops them before anything is sent. The time-out and
 * interruption tests rely on reply delays far longer than the event that should end the exchange.
 */
#include "libs/platform/http/client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "testing/http_fake/http_fake.h"

namespace platform::http {
namespace {

using namespace std::chrono_literals;

Request request(std::string method, std::string url) {
  Request r;
  r.Method = std::move(method);
  r.Url = std::move(url);
  return r;
}

// Takes and returns the request by value, so calls can be nested and used inside a table of cases.
Request withHeader(Request r, std::string name, std::string value) {
  r.Headers.emplace_back(std::move(name), std::move(value));
  return r;
}

http_fake::Reply delayed(std::chrono::milliseconds d) {
  http_fake::Reply reply;
  reply.Delay = d;
  return reply;
}

TEST(HttpClient, AnswersOfEveryStatusAreResultsNotErrors) {
  http_fake::Server server;
  server.SetHandler([](const http_fake::Request&) {
    http_fake::Reply reply;
    reply.Status = 500;
    reply.Body = "boom";
    return reply;
  });
  Response r = Do(request("GET", server.Url() + "/x"));
  EXPECT_TRUE(r.Err.Empty()) << r.Err.Message();
  EXPECT_EQ(r.Status, 500);
  EXPECT_EQ(r.Body, "boom");
}

TEST(HttpClient, SendsMethodBodyAndHeadersAsGiven) {
  http_fake::Server server;
  // The empty value exercises libcurl's "Name;" form; written as "Empty: " the header would be
  // dropped.
  Request req = withHeader(withHeader(request("PUT", server.Url() + "/a?b=1"), "X-Trace", "t1"), "Empty", "");
  req.Body = "{\"x\":1}";
  Response r = Do(req);
  ASSERT_TRUE(r.Err.Empty()) << r.Err.Message();
  // Asserted rather than expected, because the next line indexes the first request.
  ASSERT_EQ(server.Requests().size(), 1u);
  const auto got = server.Requests()[0];
  EXPECT_EQ(got.Method, "PUT");
  EXPECT_EQ(got.Target, "/a?b=1");
  EXPECT_EQ(got.Body, "{\"x\":1}");
  EXPECT_EQ(got.Header("X-Trace"), "t1");
  EXPECT_TRUE(got.HasHeader("Empty"));
  // A body without a declared type goes out untyped, not as a form.
  EXPECT_FALSE(got.HasHeader("Content-Type"));
  EXPECT_FALSE(got.HasHeader("Expect"));
}

// The header fields are the final answer's; without following, a redirect is that answer.
TEST(HttpClient, AnswersCarryTheFinalAnswersHeadersAndRedirectsAreFollowedOnlyWhenAsked) {
  http_fake::Server server;
  // Captures the server by reference because the Location header needs its address.
  server.SetHandler([&](const http_fake::Request& r) {
    http_fake::Reply reply;
    if (r.Target == "/moved") {
      reply.Status = 302;
      reply.Headers = {{"Location", server.Url() + "/here"}, {"X-Hop", "first"}};
      return reply;
    }
    reply.Body = "arrived";
    reply.Headers = {{"X-Final", "yes"}, {"Content-Type", "text/plain"}};
    return reply;
  });
  // Collects every value of a name, so a duplicate or a field left over from an earlier hop shows
  // up as a difference.
  auto named = [](const Response& r, std::string_view name) {
    std::vector<std::string> values;
    for (const auto& [n, v] : r.Headers) {
      if (n == name) values.push_back(v);
    }
    return values;
  };

  Response followed = Do(request("GET", server.Url() + "/moved"));
  ASSERT_TRUE(followed.Err.Empty()) << followed.Err.Message();
  EXPECT_EQ(followed.Status, 200);
  EXPECT_EQ(followed.Body, "arrived");
  EXPECT_EQ(named(followed, "X-Final"), (std::vector<std::string>{"yes"}));
  EXPECT_EQ(named(followed, "Content-Type"), (std::vector<std::string>{"text/plain"}));
  // X-Hop belongs to the 302 answer. Its absence shows that the second status line cleared the
  // fields gathered so far.
  EXPECT_TRUE(named(followed, "X-Hop").empty());

  Request notFollowing = request("GET", server.Url() + "/moved");
  notFollowing.FollowRedirects = false;
  Response stopped = Do(notFollowing);
  ASSERT_TRUE(stopped.Err.Empty()) << stopped.Err.Message();
  EXPECT_EQ(stopped.Status, 302);
  EXPECT_EQ(named(stopped, "Location"), (std::vector<std::string>{server.Url() + "/here"}));
  // Two requests came from the followed redirect and one from the request that stopped at the 302.
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST(HttpClient, RefusesWhatCannotBeSentSafely) {
  // Each case breaks one rule of Validate, and want is the part of the message that identifies
  // that rule.
  const struct {
    Request req;
    std::string_view want;
  } cases[] = {
      {request("GE T", "http://127.0.0.1/"), "invalid method"},
      {request("GET", "noaddress/x"), "parse address"},
      {request("GET", "ftp://127.0.0.1/x"), "unsupported protocol scheme"},
      {withHeader(request("GET", "http://127.0.0.1/"), "X-A", "v\r\nInjected: 1"), "invalid header field value"},
      {withHeader(request("GET", "http://127.0.0.1/"), "Bad Name", "v"), "invalid header field name"},
  };
  for (const auto& c : cases) {
    Response r = Do(c.req);
    // Status 0 goes with a refusal before sending.
    EXPECT_EQ(r.Status, 0) << c.want;
    EXPECT_NE(r.Err.Message().find(c.want), std::string::npos) << r.Err.Message();
  }
}

TEST(HttpClient, UnreachablePeerGivesStatusZeroAndAnErrorWithoutThePath) {
  // Declared outside the block so that the port number outlives the server. The server is
  // destroyed before the request is made, so that nothing should be listening there.
  int port;
  {
    http_fake::Server gone;
    port = gone.Port();
  }
  Response r = Do(request("GET", "http://127.0.0.1:" + std::to_string(port) + "/cards/SECRET123"));
  EXPECT_EQ(r.Status, 0);
  ASSERT_FALSE(r.Err.Empty());
  EXPECT_EQ(r.Err.Message().find("SECRET123"), std::string::npos) << r.Err.Message();
  // The label must still name method and origin, which shows that only the path was left out.
  EXPECT_NE(r.Err.Message().find("GET http://127.0.0.1:" + std::to_string(port)), std::string::npos);
}

TEST(HttpClient, SlowPeerEndsWithTimeOut) {
  http_fake::Server server;
  // The reply would take 30 s against a Timeout of 200 ms, so the time-out has to come first.
  server.SetHandler([](const http_fake::Request&) { return delayed(30s); });
  Request req = request("GET", server.Url());
  req.Timeout = 200ms;
  Response r = Do(req);
  EXPECT_EQ(r.Status, 0);
  EXPECT_FALSE(r.Err.Empty());
}

TEST(HttpClient, InterruptionEndsTheExchangeWithTheCallersError) {
  http_fake::Server server;
  server.SetHandler([](const http_fake::Request&) { return delayed(30s); });
  const Error stop = Error::New("stop now");
  std::atomic<bool> interrupted{false};
  // Raises the flag only after the server has a request, so the interruption meets a running
  // transfer and not the check Do makes before sending. The flag is atomic because this thread
  // writes it while Do's thread reads it.
  std::thread trigger([&] {
    server.WaitForRequests(1);
    interrupted = true;
  });
  Request req = request("GET", server.Url());
  // Longer than the 30 s reply delay, so the time-out cannot be what ends the exchange.
  req.Timeout = 60s;
  req.Interrupted = [&] { return interrupted ? stop : Error(); };
  Response r = Do(req);
  // A thread that is still joinable when destroyed terminates the program, and this one refers to
  // locals of the test.
  trigger.join();
  EXPECT_EQ(r.Status, 0);
  // Is has to find the caller's error inside the wrapping that Do adds.
  EXPECT_TRUE(r.Err.Is(stop)) << r.Err.Message();
}

}  // namespace
}  // namespace platform::http
