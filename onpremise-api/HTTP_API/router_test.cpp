#include "onpremise-api/HTTP_API/router.h"

#include <gtest/gtest.h>

#include "onpremise-api/HTTP_API/server.h"

namespace HTTP_API {
namespace {

// A router with routes shaped like the API's: groups, parameters, a static segment beside a parameter,
// routes that end in '/'.
class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Group api = router.Root().NewGroup("/api/onpremise/v1");
    api.GET("/ping", {mark("ping")});
    api.GET("/employees/", {mark("employees")});
    api.POST("/buyers/search", {mark("buyers search")});
    Group bills = api.NewGroup("/bills");
    bills.GET("/:bill_uuid", {mark("bill")});
    bills.GET("/open", {mark("open bills")});
    bills.DELETE("/:bill_uuid/product/:product_uuid", {mark("delete line")});
    bills.GET("/open/:table_id/tables", {mark("open on table")});
    api.GET("/", {mark("refresh")});
  }

  static Handler mark(std::string name) {
    return [name](Request& r) { r.Data(200, "text/plain", name); };
  }

  // What the router answers for one request: the handler's name, "301 <location>", "404".
  std::string serve(http::verb method, std::string target) {
    Request r(BeastRequest(method, target, 11), "127.0.0.1", {});
    router.Serve(r);
    if (r.StatusCode() == 301 || r.StatusCode() == 307) {
      return std::to_string(r.StatusCode()) + " " + std::string(r.Response()[http::field::location]);
    }
    if (r.StatusCode() == 404) return "404";
    std::string out = r.Response().body();
    for (const auto& [k, v] : r.Params()) out += " " + k + "=" + v;
    return out;
  }

  Router router;
};

TEST_F(RouterTest, MatchesRedirectsAndRefuses) {
  struct Case {
    http::verb method;
    std::string target;
    std::string want;
  } cases[] = {
      {http::verb::get, "/api/onpremise/v1/ping", "ping"},
      {http::verb::get, "/api/onpremise/v1/ping?x=1", "ping"},
      {http::verb::get, "/api/onpremise/v1/", "refresh"},
      {http::verb::get, "/api/onpremise/v1", "301 /api/onpremise/v1/"},
      // A static segment wins over a parameter; the parameter takes what the static branch can't finish.
      {http::verb::get, "/api/onpremise/v1/bills/open", "open bills"},
      {http::verb::get, "/api/onpremise/v1/bills/abc-123", "bill bill_uuid=abc-123"},
      {http::verb::get, "/api/onpremise/v1/bills/open/t1/tables", "open on table table_id=t1"},
      {http::verb::delete_, "/api/onpremise/v1/bills/b1/product/p1", "delete line bill_uuid=b1 product_uuid=p1"},
      // Parameters are percent-decoded.
      {http::verb::get, "/api/onpremise/v1/bills/a%20b", "bill bill_uuid=a b"},
      // Trailing slash: 301 for GET, 307 otherwise, query kept.
      {http::verb::get, "/api/onpremise/v1/employees", "301 /api/onpremise/v1/employees/"},
      {http::verb::get, "/api/onpremise/v1/employees?all=1", "301 /api/onpremise/v1/employees/?all=1"},
      {http::verb::get, "/api/onpremise/v1/ping/", "301 /api/onpremise/v1/ping"},
      {http::verb::post, "/api/onpremise/v1/buyers/search/", "307 /api/onpremise/v1/buyers/search"},
      // No route, or a known path under another method: 404.
      {http::verb::get, "/api/onpremise/v1/nothing", "404"},
      {http::verb::post, "/api/onpremise/v1/ping", "404"},
      {http::verb::get, "/api/onpremise/v1/buyers/search", "404"},
      {http::verb::get, "/api/onpremise/v1/bills//product/p1", "404"},
      // An empty segment inside the path is a parameter; the empty last one of a trailing slash is not.
      {http::verb::delete_, "/api/onpremise/v1/bills//product/p1", "delete line bill_uuid= product_uuid=p1"},
      {http::verb::get, "/api/onpremise/v1/bills/", "404"},
      // "%2f" decodes to a slash, but a location built from the path as sent would lead nowhere.
      {http::verb::get, "/api/onpremise/v1/ping%2f", "404"},
      {http::verb::get, "/api/onpremise/v1/employees%2F", "employees"},
      {http::verb::get, "/", "404"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(serve(c.method, c.target), c.want) << c.target;
  }
}

TEST_F(RouterTest, EngineHandlersRunFirstAndAbortEndsTheChain) {
  Router r;
  std::string trail;
  r.Use([&](Request& q) {
    trail += "engine>";
    q.Next();
    trail += "<engine";
  });
  Group g = r.Root().NewGroup("/g", {[&](Request&) { trail += "group "; }});
  g.Use([&](Request& q) {
    trail += "refuse ";
    q.AbortWithError(403, "no");
  });
  g.GET("/x", {[&](Request&) { trail += "handler "; }});
  Request q(BeastRequest(http::verb::get, "/g/x", 11), "", {});
  r.Serve(q);
  EXPECT_EQ(trail, "engine>group refuse <engine");
  EXPECT_EQ(q.StatusCode(), 403u);
  EXPECT_EQ(q.Response().body(), R"({"error":"no"})");

  // A route registered before a group's Use does not get that handler.
  trail.clear();
  Router early;
  Group e = early.Root().NewGroup("/e");
  e.GET("/before", {[&](Request&) { trail += "before "; }});
  e.Use([&](Request& q2) { q2.AbortWithError(500, "late"); });
  Request b(BeastRequest(http::verb::get, "/e/before", 11), "", {});
  early.Serve(b);
  EXPECT_EQ(trail, "before ");
  EXPECT_EQ(b.StatusCode(), 200u);
}

TEST(ErrorObjectTest, EscapesTheMessage) {
  EXPECT_EQ(ErrorObject("user does not have permission"), R"({"error":"user does not have permission"})");
  EXPECT_EQ(ErrorObject("a \"b\" <c>"), R"({"error":"a \"b\" \u003cc\u003e"})");
}

TEST(ListenAddressTest, ParsesTheForms) {
  struct Case {
    std::string address;
    bool ok;
    bool anyAddress;
    std::uint16_t port;
  } cases[] = {
      {":8000", true, true, 8000},
      {":9000", true, true, 9000},
      {"", true, true, 80},
      {"127.0.0.1:0", true, false, 0},
      {"[::1]:8080", true, false, 8080},
      {"8000", false, false, 0},
      {":99999", false, false, 0},
      {":http", false, false, 0},
  };
  for (const auto& c : cases) {
    auto endpoint = ParseListenAddress(c.address);
    ASSERT_EQ(endpoint.has_value(), c.ok) << c.address;
    if (!c.ok) {
      EXPECT_NE(endpoint.error().Message().find(c.address), std::string::npos);
      continue;
    }
    EXPECT_EQ(endpoint->address().is_unspecified(), c.anyAddress) << c.address;
    EXPECT_EQ(endpoint->port(), c.port) << c.address;
  }
}

}  // namespace
}  // namespace HTTP_API
