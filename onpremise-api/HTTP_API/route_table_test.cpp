/*
 * Route declarations are registered on a real Router and then exercised with requests built in
 * memory, so no socket is involved. Fake operations take the place of the business logic, and
 * their results show which inputs arrived and in what order. The fixture supplies a router and a
 * logic root; serve() pushes one request through the router and returns its status and body. Each
 * serving test registers its routes first and then walks a table of cases. The last test leaves
 * routing out and asks AnswerFor directly how an error turns into a status and a text.
 */
#include "onpremise-api/HTTP_API/route_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "testing/support/reports.h"

namespace HTTP_API {
namespace {

using platform::Result;

// Serves both as a decoded request body and as a result. A key absent from the body leaves the
// member's default, so {"name":"Ana"} gives a count of 0, and an unknown key such as "x" is
// accepted.
struct Named {
  std::string name;
  std::int64_t count = 0;
  // Being a template, the body is instantiated only where it is used, when Named is a complete
  // type. The order of the fields is the order of the keys in the answer: name, then count.
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&Named::name>("name"), Field<&Named::count>("count"));
  }
};

// Shared at namespace scope because failWith returns it and the status table rows match against
// it, also when it is wrapped. The common table has no entry for it, so without a route case or
// default it ends as a 500.
const platform::Error ErrRefused = platform::Error::New("refused by the rules");

// Operations of a fake business logic: each echoes its inputs so that a test sees what reached it.
Result<std::string> echoIds(Logic::Root&, const platform::Context&, platform::ObjectId a, platform::ObjectId b) {
  // Keeps the argument order, so a route that declares b before a answers with the value of b
  // first.
  return a.Hex() + " " + b.Hex();
}
Result<std::int64_t> echoInt(Logic::Root&, const platform::Context&, std::int64_t n) { return n; }
// A void result becomes a 200 with an empty body. The text is ignored, so a failure on such a
// route can only come from parsing its input.
Result<void> nothing(Logic::Root&, const platform::Context&, std::string) { return {}; }
// Tells whether the route stored the payload in the context: with Payload::Tabs the body comes
// back re-indented with tabs after the "|", and without it the lookup gives null and "none" is
// printed.
Result<std::string> payloadOf(Logic::Root&, const platform::Context& ctx, Named body, platform::ObjectId) {
  const auto* payload = ctx.ValueAs<std::string>(usercontext::PayloadKey);
  return body.name + "|" + (payload ? *payload : std::string("none"));
}
// The path word picks the error, and any word not listed succeeds. "missing" and "bad" are
// wrapped, so a table entry matches them only if it looks through the wrapping; "refused" and
// "other" have no entry in the common table.
Result<Named> failWith(Logic::Root&, const platform::Context&, std::string which) {
  if (which == "missing") return platform::Fail(platform::Error::Wrap(InternalErrors::ErrNotFound, "reading bill"));
  if (which == "refused") return platform::Fail(ErrRefused);
  if (which == "bad") return platform::Fail(platform::Error::Wrap(ErrBadRequest, "no lines"));
  if (which == "other") return platform::Fail("store closed");
  return Named{which, 2};
}

// A root over a store of its own, which no operation of these tests touches.
class RouteTableTest : public BoltDB::ConfigurationStoreTest {
 protected:
  // The base class is set up first, so that its work is done before db_ is handed to the logic
  // root.
  void SetUp() override {
    ConfigurationStoreTest::SetUp();
    Logic::Collaborators with;
    with.db = db_;
    logic_ = std::make_shared<Logic::Root>(std::move(with));
  }

  struct Answer {
    unsigned status;
    std::string body;
  };
  // Runs the whole chain before returning, since Serve is synchronous. The 11 is Beast's notation
  // for HTTP/1.1. If no handler writes, the status read back is the initial 200.
  Answer serve(http::verb method, std::string target, std::string body = {}) {
    BeastRequest raw(method, target, 11);
    raw.body() = std::move(body);
    Request r(std::move(raw), "127.0.0.1", {});
    router_.Serve(r);
    return {r.StatusCode(), r.Response().body()};
  }

  std::shared_ptr<Logic::Root> logic_;
  // GoogleTest builds a new fixture object for each test, so several tests can register routes
  // under "/api" without colliding.
  Router router_;
  test_support::ReportCollector reports_;
};

// The trail records the order in which handlers run. "/early" is registered after "context" and
// "group" but before "perm", so it gets "context group own early"; "/late" follows "perm" and gets
// it too. "/after" lies outside the group and sees neither "group" nor "perm".
TEST_F(RouteTableTest, GroupMiddlewareReachesOnlyTheRoutesRegisteredAfterIt) {
  std::string trail;
  // The handlers stay in router_ and refer to the local trail, so no request may be served once
  // this test body has returned.
  auto mark = [&](std::string name) {
    return [&trail, name](Request& r) {
      trail += name + " ";
      r.Next();
    };
  };
  auto answer = [&](std::string name) { return Custom([&trail, name](Request&) { trail += name; }); };
  Group api = router_.Root().NewGroup("/api");
  RegisterIndex(api, {
                         Route{http::verb::get, "/ping", {}, answer("ping")},
                         Use{mark("context")},
                         RouteGroup{"/printout",
                                    {mark("group")},
                                    {Route{http::verb::get, "/early", {mark("own")}, answer("early")},
                                     Use{mark("perm")},
                                     Route{http::verb::get, "/late", {}, answer("late")}}},
                         Route{http::verb::get, "/after", {}, answer("after")},
                     });
  struct Case {
    std::string target;
    std::string want;
  } cases[] = {
      {"/api/ping", "ping"},
      {"/api/printout/early", "context group own early"},
      {"/api/printout/late", "context group perm late"},
      {"/api/after", "context after"},
  };
  for (const auto& c : cases) {
    // The trail only grows while a request runs, so it must start empty for each row.
    trail.clear();
    serve(http::verb::get, c.target);
    EXPECT_EQ(trail, c.want) << c.target;
  }
}

TEST_F(RouteTableTest, AParameterThatThePathDoesNotNameFailsAtRegistration) {
  // The statement runs in a child process, which is why the router is built inside it: the fatal
  // exit must not end the test run. The pattern names bill_uuid while the input asks for bill_id,
  // and the message has to contain both the joined pattern and the unknown name.
  EXPECT_DEATH(
      {
        Router router;
        Group api = router.Root().NewGroup("/api");
        RegisterIndex(api, {RouteGroup{"/bills",
                                       {},
                                       {Route{http::verb::get, "/:bill_uuid/new", {},
                                              Call(logic_, nothing, {}, Text{"bill_id"})}}}});
      },
      "/api/bills/:bill_uuid/new.*\"bill_id\"");
}

TEST_F(RouteTableTest, InputsAreParsedInPathOrderBeforeTheBody) {
  Group api = router_.Root().NewGroup("/api");
  RegisterIndex(
      api, {
               // Declared in another order than the path names them: the path's order decides which failure
               // answers.
               Route{http::verb::get, "/ids/:a/:b", {}, Call(logic_, echoIds, {}, Id{"b"}, Id{"a"})},
               Route{http::verb::get, "/int/:n", {}, Call(logic_, echoInt, {}, Int{"n"})},
               Route{http::verb::post, "/details/:bill_uuid/print", {},
                     Call(logic_, nothing, {}, Text{"bill_uuid", "bill_uuid required"})},
               Route{http::verb::post, "/payload/:table_id", {},
                     Call(logic_, payloadOf, {}, Body<Named>{Payload::Tabs}, Id{"table_id", 500, true})},
               Route{http::verb::post, "/quiet/:table_id", {},
                     Call(logic_, payloadOf, {}, Body<Named>{}, Id{"table_id"})},
           });
  const std::string idA = "65a1b2c3d4e5f60718293a4b", idB = "000000000000000000000001";
  // As long as idA but ending in 'g', so it fails on a digit, while "0123" fails on its length.
  // The two messages differ, which shows which parameter was judged first: the one for a answers,
  // although the route declares b first.
  const std::string badHex = "65a1b2c3d4e5f60718293a4g";
  // The integer rows probe the edges of the parser: a sign is accepted and "+7" comes back as 7, a
  // fraction is a syntax error, and 9223372036854775808 is one more than the largest std::int64_t.
  struct Case {
    http::verb method;
    std::string target;
    std::string body;
    Answer want;
  } cases[] = {
      {http::verb::get, "/api/ids/" + idA + "/" + idB, "", {200, "\"" + idB + " " + idA + "\""}},
      {http::verb::get, "/api/ids/0123/" + badHex, "", {400, R"({"error":"the provided hex string is not a valid ObjectID"})"}},
      {http::verb::get, "/api/ids/" + badHex + "/0123", "", {400, R"({"error":"encoding/hex: invalid byte: U+0067 'g'"})"}},
      {http::verb::get, "/api/int/-100", "", {200, "-100"}},
      {http::verb::get, "/api/int/+7", "", {200, "7"}},
      {http::verb::get, "/api/int/2.5", "", {400, R"({"error":"strconv.ParseInt: parsing \"2.5\": invalid syntax"})"}},
      {http::verb::get, "/api/int/9223372036854775808", "",
       {400, R"({"error":"strconv.ParseInt: parsing \"9223372036854775808\": value out of range"})"}},
      // An empty segment reaches the route and is refused by name, before any call.
      {http::verb::post, "/api/details//print", "", {400, R"({"error":"bill_uuid required"})"}},
      {http::verb::post, "/api/details/b1/print", "", {200, ""}},
      // The path parameter fails first, with the route's own status, even when the body is bad too.
      {http::verb::post, "/api/payload/abc", "{not json", {500, R"({"error":"the provided hex string is not a valid ObjectID"})"}},
      {http::verb::post, "/api/payload/" + idA, "{not json", {400, ""}},
      {http::verb::post, "/api/payload/" + idA, R"({"name":"Ana","x":1})", {200, "\"Ana|{\\n\\t\\\"name\\\": \\\"Ana\\\",\\n\\t\\\"count\\\": 0\\n}\""}},
      {http::verb::post, "/api/quiet/" + idA, R"({"name":"Ana"})", {200, "\"Ana|none\""}},
  };
  for (const auto& c : cases) {
    // Reports add up across requests, so the count below would otherwise include those of earlier
    // rows.
    reports_.Clear();
    auto got = serve(c.method, c.target, c.body);
    EXPECT_EQ(got.status, c.want.status) << c.target;
    // A 400 row with an empty expected body stands for a decoder failure: only the presence of an
    // error object is checked, not the decoder's wording. A 200 row with an empty body is still
    // compared exactly.
    if (c.want.body.empty() && c.want.status == 400) {
      EXPECT_NE(got.body.find("\"error\""), std::string::npos) << c.target << ": " << got.body;
    } else {
      EXPECT_EQ(got.body, c.want.body) << c.target;
    }
    // Only the route that asks for it reports a bad parameter.
    EXPECT_EQ(reports_.Count(), c.target == "/api/payload/abc" ? 1u : 0u) << c.target;
  }
}

// One operation sits behind two routes that differ only in their Failures. "missing" gives 404
// with its own text on the first, but 422 with the route's replacement text on the second, where a
// case names that error.
TEST_F(RouteTableTest, TheOperationsResultBecomesTheAnswer) {
  Group api = router_.Root().NewGroup("/api");
  RegisterIndex(api, {
                         Route{http::verb::get, "/common/:which", {}, Call(logic_, failWith, {}, Text{"which"})},
                         Route{http::verb::get, "/route/:which", {},
                               Call(logic_, failWith,
                                    Failures{422, {{InternalErrors::ErrNotFound, 422, "Miza neobstaja"}}},
                                    Text{"which"})},
                     });
  struct Case {
    std::string target;
    Answer want;
  } cases[] = {
      {"/api/common/ok", {200, R"({"name":"ok","count":2})"}},
      {"/api/common/missing", {404, R"({"error":"reading bill: not found"})"}},
      {"/api/common/bad", {400, R"({"error":"no lines: bad request"})"}},
      {"/api/common/refused", {500, R"({"error":"refused by the rules"})"}},
      {"/api/route/missing", {422, R"({"error":"Miza neobstaja"})"}},
      // The route's default outranks the common table.
      {"/api/route/bad", {422, R"({"error":"no lines: bad request"})"}},
      {"/api/route/other", {422, R"({"error":"store closed"})"}},
  };
  for (const auto& c : cases) {
    auto got = serve(http::verb::get, c.target);
    EXPECT_EQ(got.status, c.want.status) << c.target;
    EXPECT_EQ(got.body, c.want.body) << c.target;
  }
}

TEST(StatusTableTest, RouteCasesThenDefaultThenCommonTable) {
  const auto notFound = platform::Error::Wrap(InternalErrors::ErrNotFound, "bill");
  const auto refused = platform::Error::Wrap(ErrRefused, "add item");
  const auto badInput = platform::Error::Wrap(ErrBadRequest, "quantity");
  const auto plain = platform::Error::New("disk full");
  // Failures holds the default status first, with 0 meaning none, and then the cases, tried in
  // order. For "cases only", the ErrRefused case does not match, 0 offers no default, and the
  // common table gives 400. A case without a text keeps the error's full message, wrapping
  // included.
  struct Case {
    std::string name;
    platform::Error err;
    Failures failures;
    unsigned status;
    std::string text;
  } cases[] = {
      {"common not found", notFound, {}, 404, "bill: not found"},
      {"common bad input", badInput, {}, 400, "quantity: bad request"},
      {"nothing matches", plain, {}, 500, "disk full"},
      {"route default", notFound, {422}, 422, "bill: not found"},
      {"case with text", notFound, {500, {{InternalErrors::ErrNotFound, 422, "produkt ne obstaja"}}}, 422,
       "produkt ne obstaja"},
      {"case with own text", refused, {500, {{ErrRefused, 400}}}, 400, "add item: refused by the rules"},
      {"first case wins", notFound, {0, {{InternalErrors::ErrNotFound, 200}, {InternalErrors::ErrNotFound, 422}}}, 200,
       "bill: not found"},
      {"cases only, common table after", badInput, {0, {{ErrRefused, 422}}}, 400, "quantity: bad request"},
  };
  for (const auto& c : cases) {
    const auto got = AnswerFor(c.err, c.failures);
    EXPECT_EQ(got.Status, c.status) << c.name;
    EXPECT_EQ(got.Text, c.text) << c.name;
  }
}

}  // namespace
}  // namespace HTTP_API
