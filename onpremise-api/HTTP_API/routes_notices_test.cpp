// The notice routes through the real server on a real store: what each employee sees at a fixed moment,
// the answers without an employee and for bad ids, and the notice-file proxy against a stub connector.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "onpremise-api/HTTP_API/test_service.h"
#include "testing/http_fake/http_fake.h"
#include "testing/support/values.h"

namespace HTTP_API::routes_notices_test {
namespace {

using DataStructures::CashRegisterNotice;
using test_support::At;
using test_support::Id;

const platform::ObjectId kCook = Id("0000000000000000000000e1");    // group kKitchen
const platform::ObjectId kWaiter = Id("0000000000000000000000e2");  // group kFloor
const platform::ObjectId kKitchen = Id("0000000000000000000000a1");
const platform::ObjectId kFloor = Id("0000000000000000000000a2");
const platform::ObjectId kFile = Id("0000000000000000000000f1");

// Notices by what makes them shown or hidden at kNow.
const platform::ObjectId kForAll = Id("00000000000000000000c001");
const platform::ObjectId kSwitchedOff = Id("00000000000000000000c002");
// Its end is exactly kNow and it is still shown, so the end of the period is inclusive.
const platform::ObjectId kEndsNow = Id("00000000000000000000c003");
// Starts one second after kNow and so is still hidden.
const platform::ObjectId kStartsInASecond = Id("00000000000000000000c004");
const platform::ObjectId kForFloor = Id("00000000000000000000c005");
const platform::ObjectId kEnded = Id("00000000000000000000c006");
const platform::ObjectId kForKitchen = Id("00000000000000000000c007");

// The service's clock is fixed to this moment, which lets the notices sit exactly on the edge of
// their periods.
const platform::Time kNow = At("2024-06-15T12:00:00Z");
constexpr std::string_view kToken = "installation-secret-token";

// Stores seven notices, two employees in different permission groups and a fixed clock, then
// starts the server. Only the notices' own settings decide who sees what.
class NoticesRoutesTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // Set before the server starts, so no request is answered by the real time.
    logic_->Area<Logic::Clock>().SetClockForTesting([] { return kNow; });
    // Without a cash register the request context carries no employee.
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = Id("0000000000000000000000aa");
    StoreCashRegister(cashRegister);
    DataStructures::Employee cook;
    cook.Id = kCook;
    cook.EmployeePermissionGroup.Id = kKitchen;
    StoreEmployee(cook);
    DataStructures::Employee waiter;
    waiter.Id = kWaiter;
    waiter.EmployeePermissionGroup.Id = kFloor;
    StoreEmployee(waiter);

    // Created one minute apart, the later the newer: the store lists them newest first.
    int minute = 0;
    // Every call is one minute later than the last: the first notice is created at kNow minus 60
    // minutes, the seventh at minus 54. Newest first is therefore the reverse of the order of
    // calls below.
    auto notice = [&](const platform::ObjectId& id) {
      CashRegisterNotice n;
      n.Id = id;
      // The title repeats the id, so a list of titles tells which notices came back and in what
      // order.
      n.Title = id.Hex();
      n.Visible = true;
      n.ModificationInfo.CreatedAt = kNow.Add(std::chrono::minutes(-60 + minute++));
      CashRegisterNoticeFile file;
      file.Id = kFile;
      // Every notice has the same file, so when the file of a hidden notice is refused, the reason
      // is the notice and not a missing file.
      n.Files = {file};
      return n;
    };
    auto forAll = notice(kForAll);
    auto switchedOff = notice(kSwitchedOff);
    // No period and no groups are set, so this switch alone hides it.
    switchedOff.Visible = false;
    auto endsNow = notice(kEndsNow);
    endsNow.VisibleFrom = kNow.Add(std::chrono::hours(-1));
    endsNow.VisibleTo = kNow;
    auto startsInASecond = notice(kStartsInASecond);
    startsInASecond.VisibleFrom = kNow.Add(std::chrono::seconds(1));
    auto forFloor = notice(kForFloor);
    // A notice without groups is for everyone; with groups it is only for their members.
    forFloor.PermissionIds = {kFloor};
    auto ended = notice(kEnded);
    ended.VisibleTo = kNow.Add(std::chrono::seconds(-1));
    auto forKitchen = notice(kForKitchen);
    // The cook is in the second of these groups: one match anywhere in the list is enough.
    forKitchen.PermissionIds = {Id("0000000000000000000000a9"), kKitchen};
    ASSERT_TRUE(store_->ReplaceCashRegisterNotices(
        ctx_, {forAll, switchedOff, endsNow, startsInASecond, forFloor, ended, forKitchen}, CurrentSet()));
    Start();
  }

  using CashRegisterNoticeFile = DataStructures::CashRegisterNoticeFile;

  Reply As(const platform::ObjectId& employee, const std::string& path,
           std::vector<std::pair<std::string, std::string>> headers = {}) {
    // A zero id sends no "User" header, which is how the tests make a request without an employee.
    if (!employee.IsZero()) headers.emplace_back("User", employee.Hex());
    return Get(port_, std::string(kAPIPath) + path, std::move(headers));
  }

  // The titles (ids) of the listed notices, in order.
  static std::vector<std::string> Titles(const Reply& reply) {
    auto notices = platform::json::Decode<platform::List<CashRegisterNotice>>(reply.body);
    // A body that does not decode fails the test here, and the empty list returned spares the
    // caller a separate check.
    EXPECT_TRUE(notices) << reply.body;
    std::vector<std::string> titles;
    if (notices) {
      for (const auto& n : *notices) titles.push_back(n.Title);
    }
    return titles;
  }
};

// List, count and single notice must agree. The cook, for example, gets kForKitchen (minus 54
// minutes), kEndsNow (minus 58) and kForAll (minus 60), and the count is 3.
TEST_F(NoticesRoutesTest, EachEmployeeSeesTheNoticesVisibleNowForTheirGroupNewestFirst) {
  struct Case {
    platform::ObjectId employee;
    std::vector<platform::ObjectId> shown;
  };
  const Case cases[] = {
      {kCook, {kForKitchen, kEndsNow, kForAll}},
      {kWaiter, {kForFloor, kEndsNow, kForAll}},
  };
  // Includes the hidden ones, so that each employee also asks for notices they may not see.
  const platform::ObjectId all[] = {kForAll, kSwitchedOff, kEndsNow, kStartsInASecond, kForFloor, kEnded, kForKitchen};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.employee.Hex());
    std::vector<std::string> want;
    for (const auto& id : c.shown) want.push_back(id.Hex());
    auto list = As(c.employee, "/notices/");
    ASSERT_EQ(list.status, 200u) << list.body;
    EXPECT_EQ(Titles(list), want);
    auto count = As(c.employee, "/notices/count");
    EXPECT_EQ(count.status, 200u);
    EXPECT_EQ(count.body, std::to_string(c.shown.size()));

    for (const auto& id : all) {
      const bool shown = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
      auto one = As(c.employee, "/notices/" + id.Hex());
      if (shown) {
        EXPECT_EQ(one.status, 200u) << id.Hex();
        EXPECT_NE(one.body.find(id.Hex()), std::string::npos);
      } else {
        // A hidden notice is answered exactly like one that does not exist, so the answer does not
        // reveal it.
        EXPECT_EQ(one.status, 404u) << id.Hex();
        EXPECT_EQ(one.body, R"({"error":"Notice not found"})");
      }
    }
  }
}

// A missing employee is not an error for the list and the count: they are empty with status 200.
// Even the notice meant for everyone stays hidden.
TEST_F(NoticesRoutesTest, WithoutAnEmployeeNothingIsShown) {
  auto list = As({}, "/notices/");
  EXPECT_EQ(list.status, 200u);
  EXPECT_EQ(list.body, "[]");
  auto count = As({}, "/notices/count");
  EXPECT_EQ(count.status, 200u);
  EXPECT_EQ(count.body, "0");
  auto one = As({}, "/notices/" + kForAll.Hex());
  EXPECT_EQ(one.status, 404u);
  EXPECT_EQ(one.body, R"({"error":"Notice not found"})");
}

// The id is well formed but no such employee is stored. The list and the count need the employee
// and fail, while the single notice is simply not found.
TEST_F(NoticesRoutesTest, AnEmployeeNotInTheCatalogueFailsTheListButNotTheOneNotice) {
  const auto stranger = Id("0000000000000000000000e9");
  EXPECT_EQ(As(stranger, "/notices/").status, 500u);
  EXPECT_EQ(As(stranger, "/notices/count").status, 500u);
  EXPECT_EQ(As(stranger, "/notices/" + kForAll.Hex()).status, 404u);
}

TEST_F(NoticesRoutesTest, IdsThatAreNotTwentyFourHexDigitsAreRefused) {
  // The first is too short, the second has 26 characters, and the third has the right 24 but
  // starts with letters that are not hex digits.
  for (const std::string bad : {"abc", "zz00000000000000000000c001", "zz000000000000000000c001"}) {
    auto one = As(kCook, "/notices/" + bad);
    EXPECT_EQ(one.status, 400u) << bad;
    EXPECT_EQ(one.body, R"({"error":"Invalid ID format"})") << bad;
  }
  // A well-formed id that no notice has gets past the format check and is answered 404 instead of
  // 400.
  auto unknown = As(kCook, "/notices/00000000000000000000c0ff");
  EXPECT_EQ(unknown.status, 404u);
  EXPECT_EQ(unknown.body, R"({"error":"Notice not found"})");
}

// ---- the notice-file proxy ----

class NoticeFileProxyTest : public NoticesRoutesTest {
 protected:
  void SetUp() override {
    // The base fixture has already started the server, so the token and the address set below are
    // picked up when a request comes in, not at startup.
    NoticesRoutesTest::SetUp();
    DataStructures::OnPremiseData installation;
    installation.OnPremiseToken = std::string(kToken);
    ASSERT_TRUE(store_->CreateOnPremiseData(ctx_, installation));
    ::setenv("TARNO_CONNECTOR_HTTP_ADDRESS", (connector_.Url() + "/connector?tenant=7").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TARNO_CONNECTOR_HTTP_ADDRESS");
    // The address belongs to the whole process, so it is cleared above to keep it from reaching
    // later tests.
    NoticesRoutesTest::TearDown();
  }

  // The file id is text rather than an ObjectId, so that a test can also pass a malformed one.
  static std::string FilePath(const platform::ObjectId& notice, const std::string& file = kFile.Hex()) {
    return "/notices/" + notice.Hex() + "/files/" + file;
  }

  // Compares names exactly, including case, and gives an empty string when the header is absent.
  static std::string HeaderOf(const Reply& reply, std::string_view name) {
    for (const auto& [n, v] : reply.headers) {
      if (n == name) return v;
    }
    return "";
  }

  http_fake::Server connector_;
};

// Covers what the proxy changes on the way out: the address's path goes in front, both queries are
// joined, the installation's token replaces the caller's, and the headers named in "Connection"
// are dropped.
TEST_F(NoticeFileProxyTest, TheRequestReachesTheConnectorAtItsPathWithTheQueriesAndTheTokenInPlaceOfTheCallers) {
  auto reply = As(kCook, FilePath(kForAll) + "?download=1",
                  {{"Authorization", "Bearer front-end"},
                   {"X-Forwarded-For", "10.0.0.9"},
                   {"Connection", "keep-alive, X-Hop"},
                   {"X-Hop", "1"},
                   {"X-Custom", "kept"}});

  ASSERT_EQ(reply.status, 200u) << reply.body;
  auto requests = connector_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& sent = requests[0];
  EXPECT_EQ(sent.Method, "GET");
  // The address ends in "/connector?tenant=7", so its path comes first and its query stands before
  // the caller's "download=1".
  EXPECT_EQ(sent.Target, "/connector/api/endpoint/v1/cash_register_notice_files/" + kForAll.Hex() + "/" + kFile.Hex() +
                             "?tenant=7&download=1");
  EXPECT_EQ(sent.Header("Authorization"), "Bearer " + std::string(kToken));
  EXPECT_EQ(sent.Header("X-Forwarded-Host"), "127.0.0.1");
  // The caller's own address is appended to the chain it sent, not put in its place.
  EXPECT_EQ(sent.Header("X-Forwarded-For"), "10.0.0.9, 127.0.0.1");
  EXPECT_EQ(sent.Header("Host"), connector_.Url().substr(std::string("http://").size()));
  EXPECT_EQ(sent.Header("X-Custom"), "kept");
  EXPECT_EQ(sent.Header("User"), kCook.Hex());
  EXPECT_FALSE(sent.HasHeader("X-Hop"));
  // The proxy may send a "Connection" header of its own; it just must not name the dropped header.
  EXPECT_FALSE(sent.HasHeader("Connection") && sent.Header("Connection").find("X-Hop") != std::string::npos);
}

TEST_F(NoticeFileProxyTest, TheConnectorsAnswerComesBackUnchanged) {
  struct Case {
    int status;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
  };
  // The PDF body contains a zero byte, so its length is given: 8 characters, the zero byte and 6
  // more make 15. Without the length the string would end after the first 8 and the test would not
  // cover binary content.
  const Case cases[] = {
      {200,
       std::string("%PDF-1.7\0binary", 15),
       {{"Content-Type", "application/pdf"}, {"Content-Disposition", "attachment; filename=\"a.pdf\""}}},
      {404, R"({"error":"file gone"})", {{"Content-Type", "application/json"}, {"X-Upstream", "yes"}}},
      // A redirect is the front end's to follow, not the proxy's.
      {302, "", {{"Location", "http://files.example/elsewhere"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // The reply by value: the server outlives the cases.
    connector_.SetHandler([reply = http_fake::Reply{c.status, c.body, c.headers, {}}](const http_fake::Request&) {
      return reply;
    });
    auto reply = As(kCook, FilePath(kForAll));
    EXPECT_EQ(reply.status, static_cast<unsigned>(c.status));
    EXPECT_EQ(reply.body, c.body);
    // Only the connector's headers are looked for, so the server may add others.
    for (const auto& [name, value] : c.headers) EXPECT_EQ(HeaderOf(reply, name), value) << name;
  }
  // One request for each case: no answer, not even the 404, made the proxy ask again.
  EXPECT_EQ(connector_.Requests().size(), 3u);
}

TEST_F(NoticeFileProxyTest, AnUnreachableConnectorIs502WithoutTheTokenInTheLog) {
  // Stopped only now, so the address is still well formed and it is the connection that fails.
  connector_.Stop();
  // Captures only what is printed during this one request.
  testing::internal::CaptureStdout();
  auto reply = As(kCook, FilePath(kForAll));
  const std::string console = testing::internal::GetCapturedStdout();

  EXPECT_EQ(reply.status, 502u);
  EXPECT_EQ(reply.body, "");
  // The failure must be logged. Without this check, the missing token below would also pass on an
  // empty log.
  EXPECT_NE(console.find("notice file proxy"), std::string::npos) << console;
  EXPECT_EQ(console.find(kToken), std::string::npos) << console;
  for (const auto& report : Reports()) EXPECT_EQ(report.find(kToken), std::string::npos) << report;
}

TEST_F(NoticeFileProxyTest, AnAddressThatDoesNotParseOrAMissingInstallationIs500WithoutABody) {
  ::setenv("TARNO_CONNECTOR_HTTP_ADDRESS", "http://[::1", 1);
  // The bracket around the IPv6 host is never closed, so the address cannot be parsed.
  auto badAddress = As(kCook, FilePath(kForAll));
  EXPECT_EQ(badAddress.status, 500u);
  EXPECT_EQ(badAddress.body, "");

  ::setenv("TARNO_CONNECTOR_HTTP_ADDRESS", connector_.Url().c_str(), 1);
  // The address is valid again, so the second 500 can only come from the missing installation
  // record, which holds the token.
  ASSERT_TRUE(store_->DeleteOnPremiseData(ctx_));
  auto noInstallation = As(kCook, FilePath(kForAll));
  EXPECT_EQ(noInstallation.status, 500u);
  EXPECT_EQ(noInstallation.body, "");
  EXPECT_TRUE(connector_.Requests().empty());
}

// The proxy applies the same rules as the notice itself before it contacts the connector.
// Malformed ids are answered 400; a hidden notice, or a file the notice does not have, gives the
// same 404.
TEST_F(NoticeFileProxyTest, OnlyFilesOfNoticesTheCallerMaySeeNowAreFetched) {
  struct Case {
    std::string name;
    platform::ObjectId employee;
    std::string path;
    unsigned status;
    std::string body;
  };
  const Case cases[] = {
      {"bad notice id", kCook, "/notices/abc/files/" + kFile.Hex(), 400, R"({"error":"Invalid ID format"})"},
      {"bad file id", kCook, FilePath(kForAll, "0000000000000000000000fz"), 400, R"({"error":"Invalid ID format"})"},
      {"file of another notice", kCook, FilePath(kForAll, "0000000000000000000000f2"), 404,
       R"({"error":"Notice not found"})"},
      {"hidden notice", kCook, FilePath(kSwitchedOff), 404, R"({"error":"Notice not found"})"},
      {"other group's notice", kCook, FilePath(kForFloor), 404, R"({"error":"Notice not found"})"},
      {"no employee", {}, FilePath(kForAll), 404, R"({"error":"Notice not found"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = As(c.employee, c.path);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body, c.body);
  }
  // Checked once after all cases: not one of the refused requests reached the connector.
  EXPECT_TRUE(connector_.Requests().empty());
}

}  // namespace
}  // namespace HTTP_API::routes_notices_test
