// The HTTP API against the real server on a loopback port: the frame every route shares.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <sstream>
#include <stdexcept>

#include "libs/platform/context/stop.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/HTTP_API/service_binary.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace HTTP_API {
namespace {

// Held as a std::string so that the tests can append a path with `+`, both for request targets and
// for the endpoint texts they expect back.
const std::string kAPI(kAPIPath);

// What the request context holds, as text.
Handler whoAmI() {
  // Answers what the middleware before it left in the context. ValueAs gives a pointer, null when
  // the key is absent, and the text then shows "-". An absent value thus differs from an empty
  // one, as in "register=- locale=".
  return [](Request& r) {
    const auto* registerId = r.Ctx().ValueAs<platform::ObjectId>(usercontext::CashRegisterIdCtxKey);
    const auto* endpoint = r.Ctx().ValueAs<std::string>(usercontext::EndpointKey);
    r.Data(200, "text/plain",
           "user=" + usercontext::GetUserId(r.Ctx()).Hex() + " register=" + (registerId ? registerId->Hex() : "-") +
               " locale=" + usercontext::GetLocaleCode(r.Ctx()) + " endpoint=" + (endpoint ? *endpoint : "-"));
  };
}

// Makes a cash register with a fresh id per call and stores nothing: a test has to pass it to
// StoreCashRegister before requests can see it. Its Language "en" is what the context test expects
// back as "locale=en".
DataStructures::CashRegisterWithBusinessUnit cashRegister() {
  DataStructures::CashRegisterWithBusinessUnit cr;
  cr.Id = platform::ObjectId::New();
  cr.Language = "en";
  cr.Timezone = "Europe/Ljubljana";
  return cr;
}

// Makes an employee whose permission group holds exactly the given codes. The ids are fresh per
// call, so several employees can be stored side by side in one test, and `{}` gives one that has
// no permission.
DataStructures::Employee employee(std::initializer_list<std::int64_t> permissions) {
  DataStructures::Employee e;
  e.Id = platform::ObjectId::New();
  e.Name = "Ana";
  e.EmployeePermissionGroup.Id = platform::ObjectId::New();
  e.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>(permissions);
  return e;
}

TEST_F(ServiceTest, PingAnswersWithoutCashRegisterOrUser) {
  Start();
  auto reply = Get(port_, kAPI + "/ping");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, "");
  // The request-context middleware is not on "/ping": no store read, nothing reported.
  EXPECT_TRUE(Reports().empty());
}

TEST_F(ServiceTest, RedirectsAndNotFoundThroughTheServer) {
  Start();  // GET "/employees/" is a route of the API
  // Get does not follow the redirect, so the test sees the 301 and its target. The target is
  // requested separately below, to show that the redirect leads to a route that answers.
  auto redirected = Get(port_, kAPI + "/employees");
  EXPECT_EQ(redirected.status, 301u);
  EXPECT_EQ(redirected.location, kAPI + "/employees/");
  // "/ping" exists for GET, so the same path with a trailing slash would be a redirect there.
  // Under POST there is nothing to redirect to, and the answer must be 404.
  auto posted = Send(port_, http::verb::post, kAPI + "/ping/");
  EXPECT_EQ(posted.status, 404u);  // no POST "/ping" at all
  EXPECT_EQ(Get(port_, kAPI + "/employees/").status, 200u);
  EXPECT_EQ(Get(port_, kAPI + "/nothing").status, 404u);
}

TEST_F(ServiceTest, RequestContextCarriesUserAndCashRegister) {
  Start([](Group& api) { api.GET("/whoami", {whoAmI()}); });
  // A default-constructed id is what the context reports as the user when the request names none,
  // so its hex text stands for "no user" in the expected bodies.
  const std::string nil = platform::ObjectId().Hex();
  const std::string user = platform::ObjectId::New().Hex();

  // Before the installation has its cash register the route still runs, with nothing in the context.
  auto before = Get(port_, kAPI + "/whoami", {{"User", user}});
  EXPECT_EQ(before.status, 200u);
  EXPECT_EQ(before.body, "user=" + nil + " register=- locale= endpoint=" + kAPI + "/whoami");

  auto cr = cashRegister();
  // Stored while the server is already running: the requests below must find the register without
  // a restart, though the one before was answered without it.
  StoreCashRegister(cr);
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string wantUser;
  } cases[] = {
      {{}, nil},
      {{{"User", ""}}, nil},
      {{{"User", "not-an-id"}}, nil},
      {{{"User", user}}, user},
  };
  for (const auto& c : cases) {
    // The query "?x=1" is part of the target but must not show up in the endpoint, which is
    // expected to end in "/whoami". A missing, empty or malformed User header still gets 200 here,
    // as this route checks no permission.
    auto reply = Get(port_, kAPI + "/whoami?x=1", c.headers);
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.body, "user=" + c.wantUser + " register=" + cr.Id.Hex() + " locale=en endpoint=" + kAPI + "/whoami");
  }
}

// A client that announces its body with "Expect: 100-continue" sends it only after the interim answer;
// a request that is refused anyway gets the refusal instead, its body is never asked for, and the
// connection ends.
TEST_F(ServiceTest, ExpectContinueIsAnsweredBeforeTheBodyOrRefused) {
  Options options;
  // A small limit lets the cases sit right on both sides of it: an announced length of 1000 gets
  // "100 Continue", one of 1001 gets 413 without the body being asked for.
  options.Server.bodyLimit = 1000;
  Start([](Group& api) { api.POST("/echo", {[](Request& r) { r.Data(200, "text/plain", r.Body()); }}); },
        options);
  // Each entry in `fields` brings its own line end, and the last "\r\n" is the blank line that
  // ends the head. With empty fields the result is the request line, the Host line and the blank
  // line.
  const auto head = [](const std::string& line, const std::string& fields) {
    return line + " HTTP/1.1\r\nHost: test\r\n" + fields + "\r\n";
  };
  const std::string echo = "POST " + kAPI + "/echo";
  const std::string atLimit(1000, 'x');
  struct Case {
    std::string name;
    std::string head;
    std::string body;  // sent after "100 Continue"
    unsigned wantStatus;
    // Also decides what happens to the connection: with true it must serve another request after
    // the answer, with false it must be closed.
    bool wantContinue;
    std::string wantBody;
  } cases[] = {
      {"route, length at the limit", head(echo, "Expect: 100-continue\r\nContent-Length: 1000\r\n"), atLimit, 200,
       true, atLimit},
      {"route, chunked", head(echo, "Expect: 100-Continue\r\nTransfer-Encoding: chunked\r\n"),
       "5\r\nhello\r\n0\r\n\r\n", 200, true, "hello"},
      {"length over the limit", head(echo, "Expect: 100-continue\r\nContent-Length: 1001\r\n"), "", 413, false, ""},
      {"unknown path", head("POST " + kAPI + "/nothing", "Expect: 100-continue\r\nContent-Length: 5\r\n"), "",
       404, false, ""},
      {"known path, another method", head("PUT " + kAPI + "/echo", "Expect: 100-continue\r\nContent-Length: 5\r\n"),
       "", 404, false, ""},
      {"redirect", head(echo + "/", "Expect: 100-continue\r\nContent-Length: 5\r\n"), "", 307, false, ""},
  };
  for (const auto& c : cases) {
    RawConnection connection(port_);
    // The head goes out alone. The server has to answer it without having seen a byte of the body,
    // as a client that sent "Expect: 100-continue" would wait for.
    ASSERT_TRUE(connection.Write(c.head)) << c.name;
    auto first = connection.Read();
    if (!c.wantContinue) {
      EXPECT_EQ(first.status, c.wantStatus) << c.name;
      // The server has to close here: it can't tell whether the client will still send the
      // announced body, and on an open connection those bytes would be read as the next request.
      EXPECT_TRUE(connection.ClosedWithin(std::chrono::seconds(10))) << c.name;
      continue;
    }
    EXPECT_EQ(first.status, 100u) << c.name;
    ASSERT_TRUE(connection.Write(c.body)) << c.name;
    auto answer = connection.Read();
    EXPECT_EQ(answer.status, c.wantStatus) << c.name;
    EXPECT_EQ(answer.body, c.wantBody) << c.name;
    // The connection goes on as after any request.
    ASSERT_TRUE(connection.Write(head(echo, "Content-Length: 2\r\n") + "ok")) << c.name;
    EXPECT_EQ(connection.Read().body, "ok") << c.name;
  }
}

// A path no route has is no fault of the request's framing: its 404 is plain text like the server's
// refusals, and the connection goes on, a body it announced read and dropped (the next request on the
// connection is served, not taken from that body). A body it can't take within the limit is not read,
// and the connection ends after the 404.
TEST_F(ServiceTest, NotFoundIsPlainTextAndKeepsTheConnectionUnlessItsBodyIsOverTheLimit) {
  Options options;
  options.Server.bodyLimit = 1000;
  Start([](Group& api) { api.POST("/echo", {[](Request& r) { r.Data(200, "text/plain", r.Body()); }}); }, options);
  const auto head = [](const std::string& line, const std::string& fields) {
    return line + " HTTP/1.1\r\nHost: test\r\n" + fields + "\r\n";
  };
  const std::string unknown = kAPI + "/nothing";
  // What the body holds would be a request of its own, if it were read as one.
  const std::string hidden = "GET " + kAPI + "/nothing HTTP/1.1\r\nHost: test\r\n\r\n";
  // A chunk's size line is written in hexadecimal, unlike Content-Length, which is decimal. A body
  // of 60 bytes would be announced as "3c" in the one and "60" in the other.
  std::stringstream hex;
  hex << std::hex << hidden.size();
  // One byte over the limit of 1000. The chunked case announces it as "3e9", which is 3*256 +
  // 14*16 + 9 = 1001, so the body passes the limit within its first chunk.
  const std::string overLimit(1001, 'x');
  struct Case {
    std::string name;
    std::string request;
    bool wantKept;
  } cases[] = {
      {"no body", head("GET " + unknown, ""), true},
      {"a body of a length", head("POST " + unknown, "Content-Length: " + std::to_string(hidden.size()) + "\r\n") + hidden,
       true},
      {"a chunked body", head("POST " + unknown, "Transfer-Encoding: chunked\r\n") + hex.str() + "\r\n" + hidden +
                             "\r\n0\r\n\r\n",
       true},
      {"a known path under another method, with a body",
       head("PUT " + kAPI + "/echo", "Content-Length: " + std::to_string(hidden.size()) + "\r\n") + hidden, true},
      {"a length over the limit", head("POST " + unknown, "Content-Length: 1001\r\n") + overLimit, false},
      {"a chunked body over the limit",
       head("POST " + unknown, "Transfer-Encoding: chunked\r\n") + "3e9\r\n" + overLimit + "\r\n0\r\n\r\n", false},
  };
  for (const auto& c : cases) {
    RawConnection connection(port_);
    // Head and body go out together, without waiting for an answer, so the body's bytes are
    // already on their way when the server decides on the 404.
    ASSERT_TRUE(connection.Write(c.request)) << c.name;
    auto answer = connection.Read();
    EXPECT_EQ(answer.status, 404u) << c.name;
    EXPECT_EQ(answer.headers["content-type"], kPlainTextContentType) << c.name;
    EXPECT_EQ(answer.body, "404 page not found") << c.name;
    if (!c.wantKept) {
      EXPECT_EQ(answer.headers["connection"], "close") << c.name;
      EXPECT_TRUE(connection.ClosedWithin(std::chrono::seconds(10))) << c.name;
      continue;
    }
    // HTTP/1.1 keeps a connection open unless told otherwise, so an answer that keeps it carries
    // no Connection field. The cases that end it must say "close".
    EXPECT_FALSE(answer.headers.contains("connection")) << c.name;
    // Shows that the body was dropped to its exact end. Had the server taken `hidden` for a
    // request, the next answer read would be that request's 404 and not the echo of "ok"; had it
    // dropped too much, this request would be damaged.
    ASSERT_TRUE(connection.Write(head("POST " + kAPI + "/echo", "Content-Length: 2\r\n") + "ok")) << c.name;
    auto next = connection.Read();
    EXPECT_EQ(next.status, 200u) << c.name;
    EXPECT_EQ(next.body, "ok") << c.name;
  }
}

// A body whose framing the server does not understand would be read as no body at all, and what it
// holds (here a request of its own) as the next request on the connection. Each such request gets one
// 400 and the connection ends; the hidden request is never served. One "chunked" in any case is read.
TEST_F(ServiceTest, OnlyAChunkedTransferCodingIsTakenAndAnyOtherEndsTheConnection) {
  // Atomic because the handler counts on a worker thread while the test reads on its own.
  std::atomic<int> hiddenServed{0};
  Start([&](Group& api) {
    api.POST("/echo", {[](Request& r) { r.Data(200, "text/plain", r.Body()); }});
    api.GET("/hidden", {[&](Request& r) {
              ++hiddenServed;
              r.Status(200);
            }});
  });
  // Names a route that exists and counts its calls, so a body wrongly read as a request leaves a
  // trace even if its answer were missed.
  const std::string hidden = "GET " + kAPI + "/hidden HTTP/1.1\r\nHost: test\r\n\r\n";
  const std::string length = "Content-Length: " + std::to_string(hidden.size()) + "\r\n";
  std::stringstream size;
  size << std::hex << hidden.size();
  // One chunk that holds the whole hidden request, then the zero-size chunk and the blank line
  // that end the body. Cases whose fields end in "chunked" or mix it with a length send this form;
  // the others send the bare request.
  const std::string chunked = size.str() + "\r\n" + hidden + "\r\n0\r\n\r\n";
  struct Case {
    std::string name;
    std::string version;
    std::string fields;
    std::string body;
    unsigned wantStatus;  // 200: the body is echoed and the connection goes on
  } cases[] = {
      {"gzip", "1.1", "Transfer-Encoding: gzip\r\n", hidden, 400},
      {"identity", "1.1", "Transfer-Encoding: identity\r\n", hidden, 400},
      {"chunked, then gzip", "1.1", "Transfer-Encoding: chunked, gzip\r\n", hidden, 400},
      {"gzip, then chunked", "1.1", "Transfer-Encoding: gzip, chunked\r\n", chunked, 400},
      {"chunked twice in one field", "1.1", "Transfer-Encoding: chunked, chunked\r\n", chunked, 400},
      {"empty", "1.1", "Transfer-Encoding: \r\n", hidden, 400},
      {"two fields, chunked first", "1.1", "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n", hidden, 400},
      {"two fields, chunked last", "1.1", "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", chunked, 400},
      {"two chunked fields", "1.1", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", chunked, 400},
      {"gzip beside a length", "1.1", "Transfer-Encoding: gzip\r\n" + length, hidden, 400},
      {"chunked, then a length", "1.1", "Transfer-Encoding: chunked\r\n" + length, chunked, 400},
      {"a length, then chunked", "1.1", length + "Transfer-Encoding: chunked\r\n", chunked, 400},
      {"chunked from an HTTP/1.0 client", "1.0", "Transfer-Encoding: chunked\r\n", chunked, 400},
      {"chunked", "1.1", "Transfer-Encoding: chunked\r\n", chunked, 200},
      {"chunked in capitals", "1.1", "Transfer-Encoding: CHUNKED\r\n", chunked, 200},
      {"a length alone", "1.1", length, hidden, 200},
  };
  for (const auto& c : cases) {
    RawConnection connection(port_);
    ASSERT_TRUE(connection.Write("POST " + kAPI + "/echo HTTP/" + c.version + "\r\nHost: test\r\n" + c.fields +
                                 "\r\n" + c.body))
        << c.name;
    auto answer = connection.Read();
    EXPECT_EQ(answer.status, c.wantStatus) << c.name;
    if (c.wantStatus == 200) {
      // The chunked cases and the plain length expect the same echo: the handler gets the body
      // without size lines or chunk ends.
      EXPECT_EQ(answer.body, hidden) << c.name;
      continue;
    }
    // Status 0 means that no answer was read. Anything else would be a second answer on the
    // connection, which could come only from the body having been taken for a request.
    EXPECT_EQ(connection.Read(std::chrono::seconds(3)).status, 0u) << c.name << ": a second answer";
    EXPECT_TRUE(connection.ClosedWithin(std::chrono::seconds(10))) << c.name;
  }
  // Checked after all cases, the accepted ones included: there the hidden request is a body to
  // echo and must not be served either.
  EXPECT_EQ(hiddenServed.load(), 0);
}

// Host: one field with a host and an optional port; an HTTP/1.1 request must have it, an HTTP/1.0 one
// may go without. A refused request ends its connection.
TEST_F(ServiceTest, RequestsWithoutOneValidHostAreRefused) {
  Start();
  struct Case {
    std::string version;
    std::string fields;
    unsigned wantStatus;
  } cases[] = {
      {"1.1", "", 400},
      {"1.1", "Host: test\r\nHost: test\r\n", 400},
      {"1.1", "Host: test\r\nHost: other\r\n", 400},
      {"1.1", "Host: a b\r\n", 400},
      {"1.1", "Host: ana@test\r\n", 400},
      {"1.1", "Host: test:80x\r\n", 400},
      {"1.1", "Host: test/ping\r\n", 400},
      {"1.1", "Host: [::1\r\n", 400},
      {"1.0", "Host: test\r\nHost: test\r\n", 400},
      {"1.0", "Host: a b\r\n", 400},
      {"1.1", "Host: test\r\n", 200},
      {"1.1", "Host: 127.0.0.1:8000\r\n", 200},
      {"1.1", "Host: [::1]:8000\r\n", 200},
      {"1.1", "Host: caf%C3%A9.example\r\n", 200},
      {"1.1", "Host:\r\n", 200},  // a target without authority
      {"1.0", "", 200},
  };
  for (const auto& c : cases) {
    // The cases have no name of their own, so version and fields identify a failing one.
    const std::string name = "HTTP/" + c.version + " with \"" + c.fields + "\"";
    RawConnection connection(port_);
    // `fields` is the complete header here, with no Host added by the test. With empty fields the
    // request is its request line followed at once by the blank line, which HTTP/1.1 refuses and
    // HTTP/1.0 accepts.
    ASSERT_TRUE(connection.Write("GET " + kAPI + "/ping HTTP/" + c.version + "\r\n" + c.fields + "\r\n")) << name;
    EXPECT_EQ(connection.Read().status, c.wantStatus) << name;
    // Whether an accepted request keeps its connection is left unchecked, because the cases mix
    // both versions and an HTTP/1.0 client that doesn't ask for keep-alive gets none.
    if (c.wantStatus != 200) {
      EXPECT_TRUE(connection.ClosedWithin(std::chrono::seconds(10))) << name;
    }
  }
}

TEST_F(ServiceTest, PermissionAnswers) {
  Start([this](Group& api) {
    // The two checks run in order, and a request has to pass both to reach the handler. The
    // employee with code 7 alone passes the first and is stopped by the second.
    api.GET("/guarded", {http_->checkPermissions(7), http_->checkPermissions(9), [](Request& r) { r.Status(200); }});
  });
  StoreCashRegister(cashRegister());
  auto allowed = employee({1, 7, 9});
  auto partly = employee({7});
  auto none = employee({});
  StoreEmployee(allowed);
  StoreEmployee(partly);
  StoreEmployee(none);

  // Every refusal carries the same body, so the status alone tells the cases apart: 500 when the
  // header leads to no stored employee, 403 when the employee is found but lacks a code.
  const std::string refused = R"({"error":"user does not have permission"})";
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> headers;
    unsigned wantStatus;
    std::string wantBody;
  } cases[] = {
      {"no header", {}, 500, refused},
      {"empty header", {{"User", ""}}, 500, refused},
      {"malformed id", {{"User", "zz"}}, 500, refused},
      {"unknown employee", {{"User", platform::ObjectId::New().Hex()}}, 500, refused},
      {"lacks every code", {{"User", none.Id.Hex()}}, 403, refused},
      {"lacks the second code", {{"User", partly.Id.Hex()}}, 403, refused},
      {"holds both codes", {{"User", allowed.Id.Hex()}}, 200, ""},
  };
  for (const auto& c : cases) {
    auto reply = Get(port_, kAPI + "/guarded", c.headers);
    EXPECT_EQ(reply.status, c.wantStatus) << c.name;
    EXPECT_EQ(reply.body, c.wantBody) << c.name;
    if (c.wantStatus != 200) {
      EXPECT_EQ(reply.contentType, kJSONContentType) << c.name;
    }
  }
}

TEST_F(ServiceTest, SyncLockedRequestsRunOneAtATimeWhileOthersGoOn) {
  std::promise<void> firstEntered, releaseFirst;
  auto release = releaseFirst.get_future().share();
  // `inside` counts the handlers now past the lock and `maxInside` keeps the highest count seen.
  // Two handlers running together would make it 2.
  std::atomic<int> inside{0}, maxInside{0}, entered{0};
  Start([&, this](Group& api) {
    api.GET("/locked/:name", {http_->LockParallelExecution(), [&](Request& r) {
                                int now = ++inside;
                                maxInside = std::max(maxInside.load(), now);
                                // Just the first request in announces itself and waits. A second
                                // set_value on the same promise would throw, and a second wait
                                // would add nothing to the test.
                                if (++entered == 1) {
                                  firstEntered.set_value();
                                  release.wait();
                                }
                                --inside;
                                r.Data(200, "text/plain", r.Param("name"));
                              }});
    api.GET("/free", {[](Request& r) { r.Status(200); }});
  });

  auto first = std::async(std::launch::async, [&] { return Get(port_, kAPI + "/locked/first"); });
  // The second request must start after the first one holds the lock, or it could get in first and
  // be the one that blocks.
  firstEntered.get_future().wait();
  auto second = std::async(std::launch::async, [&] { return Get(port_, kAPI + "/locked/second"); });
  // A route without the lock is served while the lock is held and another request waits for it.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Get(port_, kAPI + "/free").status, 200u);
  // The five requests above gave the second one time to arrive, yet its handler has not run: it is
  // held back by the lock, not by a lack of worker threads.
  EXPECT_EQ(entered.load(), 1);

  releaseFirst.set_value();
  EXPECT_EQ(first.get().body, "first");
  EXPECT_EQ(second.get().body, "second");
  EXPECT_EQ(entered.load(), 2);
  EXPECT_EQ(maxInside.load(), 1);
}

TEST_F(ServiceTest, SyncLockHandedOverAtTheWriteLetsTheNextHolderInAndIsNotReleasedAgainAtTheEnd) {
  // These promises fix the order: the early route writes and hands the lock over, the holder gets
  // in, the early route ends, and only then does the third request try the lock.
  std::promise<void> earlyReleased, earlyGo, holderIn, thirdIn;
  auto earlyMayEnd = earlyGo.get_future().share();
  auto thirdEntered = thirdIn.get_future().share();
  std::atomic<int> inside{0}, maxInside{0};
  Start([&, this](Group& api) {
    api.POST("/early/:bill_uuid", {http_->LockParallelExecutionHandingOver(), [&](Request& r) {
                                     DataStructures::OrderBill bill;
                                     bill.UUId = r.Param("bill_uuid");
                                     // The lock is handed over by this write, not by the handler's
                                     // return. The signal after it therefore comes at a point
                                     // where the lock is free while the request is still running.
                                     auto written = logic_->Area<Logic::OneWrite>().inOneWrite(
                                         r.Ctx(),
                                         [&](const platform::Context& ctx) { return store_->CreateBill(ctx, bill); });
                                     EXPECT_TRUE(written) << written.error().Message();
                                     earlyReleased.set_value();
                                     earlyMayEnd.wait();
                                     r.Status(200);
                                   }});
    api.GET("/locked/:name", {http_->LockParallelExecution(), [&](Request& r) {
                                int now = ++inside;
                                maxInside = std::max(maxInside.load(), now);
                                // Both requests use the same route, and the name in the path picks
                                // the role. The holder stays inside to leave a gap for a wrong
                                // entry; the third request reports that it got in.
                                if (r.Param("name") == "holder") {
                                  EXPECT_TRUE(store_->GetBillById(ctx_, "b1")) << "the handed-over write is done";
                                  holderIn.set_value();
                                  // Long enough for a lock wrongly released to let the third one in.
                                  (void)thirdEntered.wait_for(std::chrono::milliseconds(300));
                                } else {
                                  thirdIn.set_value();
                                }
                                --inside;
                                r.Status(200);
                              }});
  });

  auto early = std::async(std::launch::async, [&] { return Send(port_, http::verb::post, kAPI + "/early/b1"); });
  earlyReleased.get_future().wait();
  // Handed over while its request still runs: the next holder gets in, and finds the write done.
  auto holder = std::async(std::launch::async, [&] { return Get(port_, kAPI + "/locked/holder"); });
  holderIn.get_future().wait();
  // The early route's end must not release the lock the holder now has.
  earlyGo.set_value();
  // Waits for the early request to end completely before the third one is sent. A release wrongly
  // made at its end would then let the third one in during the holder's wait of 300 ms.
  EXPECT_EQ(early.get().status, 200u);
  auto third = std::async(std::launch::async, [&] { return Get(port_, kAPI + "/locked/third"); });
  EXPECT_EQ(holder.get().status, 200u);
  EXPECT_EQ(third.get().status, 200u);
  // The early route does not count itself in `inside`, so its overlap with the holder is allowed.
  // A 2 could come only from the holder and the third request being in together.
  EXPECT_EQ(maxInside.load(), 1);
}

TEST_F(ServiceTest, SyncLockIsReleasedAfterAnErrorOrAFault) {
  Start([this](Group& api) {
    api.POST("/refuse", {http_->LockParallelExecution(), [](Request& r) { r.AbortWithError(422, "refused"); }});
    api.POST("/fault", {http_->LockParallelExecution(), [](Request&) -> void { throw std::runtime_error("boom"); }});
    api.POST("/fine", {http_->LockParallelExecution(), [](Request& r) { r.Status(200); }});
  });
  auto refused = Send(port_, http::verb::post, kAPI + "/refuse");
  EXPECT_EQ(refused.status, 422u);
  EXPECT_EQ(refused.body, R"({"error":"refused"})");

  // A fault answers 500 with the error object, is reported, and does not keep the lock.
  auto faulted = Send(port_, http::verb::post, kAPI + "/fault");
  EXPECT_EQ(faulted.status, 500u);
  EXPECT_EQ(faulted.body, R"({"error":"boom"})");
  EXPECT_EQ(faulted.contentType, kJSONContentType);
  auto reports = Reports();
  // Looks for the exception's text in any report, so other reports beside it don't matter.
  EXPECT_TRUE(std::any_of(reports.begin(), reports.end(),
                          [](const std::string& m) { return m.find("boom") != std::string::npos; }));

  // A lock kept by either request before would leave this one waiting. The limit of five seconds
  // turns that into a failed status check.
  auto fine = Send(port_, http::verb::post, kAPI + "/fine", {}, {}, std::chrono::seconds(5));
  EXPECT_EQ(fine.status, 200u);
}

class StopTest : public ServiceTest {
 protected:
  // Counts the reports by a piece of their text. If that message is reworded, this has to change
  // with it, or the tests that expect 0 would pass whatever happens.
  int shutdownReports() {
    auto reports = Reports();
    return static_cast<int>(std::count_if(reports.begin(), reports.end(), [](const std::string& m) {
      return m.find("server shutdown") != std::string::npos;
    }));
  }
};

TEST_F(StopTest, LetsRequestsInProgressFinishAndRefusesNewOnes) {
  std::promise<void> entered, proceed;
  auto go = proceed.get_future().share();
  Start([&](Group& api) {
    api.GET("/slow", {[&](Request& r) {
              entered.set_value();
              go.wait();
              r.Data(200, "text/plain", "done");
            }});
  });
  auto slow = std::async(std::launch::async, [&] { return Get(port_, kAPI + "/slow"); });
  entered.get_future().wait();
  // Stop blocks until the request in progress ends, and that request waits for `proceed`, which
  // this thread sets. Called here directly, it would hold up its own release until the shutdown
  // time-out.
  auto stopping = std::async(std::launch::async, [&] { http_->Stop(); });
  // The stop waits for the request in progress.
  EXPECT_EQ(stopping.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  proceed.set_value();
  stopping.get();
  auto reply = slow.get();
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, "done");
  // The request came in before the stop, but its answer is written during it and must tell the
  // client not to reuse the connection.
  EXPECT_FALSE(reply.keepAlive);
  EXPECT_EQ(Get(port_, kAPI + "/ping").status, 0u);  // no longer accepting
  EXPECT_EQ(shutdownReports(), 0);
}

TEST_F(StopTest, ReportsRequestsThatOutlastTheDeadline) {
  std::promise<void> entered, proceed;
  auto go = proceed.get_future().share();
  Options options;
  options.ShutdownTimeout = std::chrono::milliseconds(100);
  Start(
      [&](Group& api) {
        api.GET("/stuck", {[&](Request& r) {
                  entered.set_value();
                  go.wait();
                  r.Status(200);
                }});
      },
      options);
  auto stuck = std::async(std::launch::async, [&] { return Get(port_, kAPI + "/stuck"); });
  entered.get_future().wait();
  // Returns although the handler is still blocked, since nothing sets `proceed` before it: the 100
  // ms run out and the stop gives up waiting, which is what it reports.
  http_->Stop();
  EXPECT_EQ(shutdownReports(), 1);
  // The handler must be let go before the test ends: it uses `entered` and `go` by reference, and
  // `stuck` would otherwise wait for an answer that can't come.
  proceed.set_value();
  stuck.get();
}

// What a request waits on at a peer ends at the start of the stop, while its context stays live for the
// store writes it still makes: the request is answered with what it did, within the shutdown time-out.
TEST_F(StopTest, EndsWhatARequestWaitsOnAtAPeerAndTheRequestIsAnswered) {
  std::promise<void> entered;
  Start([&](Group& api) {
    api.GET("/waiting", {[&](Request& r) {
              // A context of its own, not derived from the request's, so that it can end through
              // `end` alone. The request's context can then be checked separately for still being
              // live.
              auto [ended, end] = platform::Context().WithCancel();
              const platform::PeerWaitEnd ends = platform::OnPeerWaitEnd(r.Ctx(), [end = end] { end(); });
              // Signalled after the callback is registered, so the stop can't start before there
              // is something for it to end.
              entered.set_value();
              // True only if the wait was ended within 20 seconds and the stop is visible in the
              // request's context. If nothing ends the wait, the handler answers "other" and the
              // test fails without hanging.
              const bool endedByTheStop = ended.WaitDone(std::chrono::seconds(20)) && platform::StopCame(r.Ctx());
              r.Data(200, "text/plain", endedByTheStop && !r.Ctx().Done() ? "done, the peer given up" : "other");
            }});
  });
  auto waiting = std::async(std::launch::async, [&] { return Get(port_, kAPI + "/waiting"); });
  entered.get_future().wait();
  http_->Stop();
  auto reply = waiting.get();
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, "done, the peer given up");
  EXPECT_EQ(shutdownReports(), 0);
}

// A refused request ends its session like any other: the session leaves the registry, so the stop still
// reaches the connections that come after it.
TEST_F(StopTest, ReachesConnectionsOpenedAfterRefusedRequests) {
  Start();
  // Left without its closing blank line, so that the loop can add the oversized field and the last
  // request can end the head as it is.
  const std::string ping = "GET " + kAPI + "/ping HTTP/1.1\r\nHost: test\r\n";
  for (int i = 0; i < 20; ++i) {
    RawConnection refused(port_);
    // The field of 70000 bytes is far below the default `headerLimit` of 1 << 20 = 1048576, so the
    // 431 comes from the size of a single field and not from that of the whole head.
    ASSERT_TRUE(refused.Write(ping + "X-Big: " + std::string(70000, 'b') + "\r\n\r\n"));
    EXPECT_EQ(refused.Read().status, 431u);
    EXPECT_TRUE(refused.ClosedWithin(std::chrono::seconds(5)));
  }
  // After its answer this connection is idle and waits for a next request, the state in which the
  // stop has to find it through the registry and close it.
  RawConnection waiting(port_);
  ASSERT_TRUE(waiting.Write(ping + "\r\n"));
  EXPECT_EQ(waiting.Read().status, 200u);

  http_->Stop();
  EXPECT_TRUE(waiting.ClosedWithin(std::chrono::seconds(5)));
  EXPECT_EQ(shutdownReports(), 0);
  // The streamed text is evaluated only when the check fails, so Reports().front() is not called
  // on an empty list.
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

TEST_F(ServiceTest, RequestsAfterTheStoreClosedGetAnError) {
  Start([this](Group& api) {
    api.GET("/register", {[this](Request& r) {
              auto cr = logic_->Area<Logic::RegisterSettings>().GetCashRegister(r.Ctx());
              if (!cr) return r.AbortWithError(500, cr.error().Message());
              r.Status(200);
            }});
  });
  StoreCashRegister(cashRegister());
  EXPECT_EQ(Get(port_, kAPI + "/register").status, 200u);
  // Closes the store under the running server. The same route that just gave 200 must now turn the
  // store's error into an answer, while "/ping", which reads nothing from the store, goes on as
  // before.
  ASSERT_TRUE(store_->Close());
  auto reply = Get(port_, kAPI + "/register");
  EXPECT_EQ(reply.status, 500u);
  EXPECT_NE(reply.body.find("\"error\":"), std::string::npos);
  EXPECT_EQ(Get(port_, kAPI + "/ping").status, 200u);
}

// The variable belongs to the whole process, so the test clears it first, to be independent of the
// caller's environment, and again at the end, so that later tests don't see ":9000".
TEST(ListenAddressFromEnvironmentTest, PresentEvenEmptyWins) {
  ::unsetenv("SERVER_PORT_TESTING");
  EXPECT_EQ(ListenAddressFromEnvironment(), ":8000");
  ::setenv("SERVER_PORT_TESTING", "", 1);
  // Set but empty is not the same as unset: the empty text is returned as it is, and the default
  // ":8000" applies only when the variable is absent.
  EXPECT_EQ(ListenAddressFromEnvironment(), "");
  ::setenv("SERVER_PORT_TESTING", ":9000", 1);
  EXPECT_EQ(ListenAddressFromEnvironment(), ":9000");
  ::unsetenv("SERVER_PORT_TESTING");
}

}  // namespace
}  // namespace HTTP_API
