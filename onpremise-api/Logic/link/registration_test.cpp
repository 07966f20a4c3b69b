// Registration against a fake registration service.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <map>

#include "libs/platform/context/background.h"
#include "onpremise-api/Logic/cloud_stand_in.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "testing/http_fake/http_fake.h"
#include "testing/support/reports.h"

namespace Logic {
namespace {

using namespace std::chrono_literals;

// A recognizable value, so the tests can look for it in the Authorization header and make sure it
// is absent from error messages.
constexpr std::string_view kJWT = "registration-jwt";

// Drives the registration calls of Link against an in-process HTTP server, with a real store
// behind them. A test scripts replies with Answer, calls link(), then checks three things: the
// answer, the calls the server recorded, and what Installation reads back from the store. A call
// without a scripted reply gets 404, so an unexpected request shows up in Calls and as a failed
// exchange instead of hanging.
class RegistrationTest : public RootTest {
 protected:
  // The base set-up comes first because Build hands db_ to the root. The handler looks replies up
  // at request time, so a test can change them between two calls.
  void SetUp() override {
    RootTest::SetUp();
    Build(service_.Url());
    service_.SetHandler([this](const http_fake::Request& r) {
      std::lock_guard lock(mu_);
      auto it = answers_.find(r.Target);
      if (it != answers_.end()) return it->second;
      http_fake::Reply missing;
      missing.Status = 404;
      return missing;
    });
  }

  // Background work may still be using the store, so it has to finish before the base fixture
  // takes its parts down.
  void TearDown() override {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    RootTest::TearDown();
  }

  // A root whose registration service is at `connector`.
  void Build(const std::string& connector) {
    // Replaces root_ but passes on the same db_, cloud_ and status_. What a test stored before a
    // second Build is therefore still there for the new root.
    Collaborators with;
    with.db = db_;
    with.RegistrationConnector = connector;
    with.RegistrationJWT = std::string(kJWT);
    with.grpc = cloud_;
    with.mutexLock = status_;
    root_ = std::make_shared<Root>(std::move(with));
    piece<Clock>().SetClockForTesting([this] { return now_; });
  }

  // Scripts the reply for one call and replaces an earlier one for the same call. The key is the
  // whole request target: "register" becomes "/api/registration/v1/register", and the handler
  // matches it exactly. The lock is needed because the handler reads the map while serving.
  void Answer(std::string_view call, int status, std::string body, std::chrono::milliseconds delay = {}) {
    http_fake::Reply reply;
    reply.Status = status;
    reply.Body = std::move(body);
    reply.Delay = delay;
    std::lock_guard lock(mu_);
    answers_["/api/registration/v1/" + std::string(call)] = std::move(reply);
  }

  // The calls the service received, by their last path segment.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    for (const auto& r : service_.Requests()) out.push_back(r.Target.substr(r.Target.rfind('/') + 1));
    return out;
  }

  // Reads the store afresh on each use. ASSERT can't be used in a function that returns a value,
  // so a failed read is recorded and an empty record is returned.
  DataStructures::OnPremiseData Installation() {
    auto found = db_->GetOnPremiseData(ctx_);
    EXPECT_TRUE(found);
    return found.value_or(DataStructures::OnPremiseData{});
  }

  // Gives a test local data whose survival tells whether registering cleared it. A failed ASSERT
  // in here leaves only this helper; the test itself goes on.
  void StoreOpenBillAndTable() {
    DataStructures::OrderBill bill;
    bill.UUId = "open-1";
    ASSERT_TRUE(db_->CreateBill(ctx_, bill));
    DataStructures::OpenTable table;
    table.TableId = Id("0000000000000000000000b1");
    ASSERT_TRUE(db_->CreateTable(ctx_, table));
  }

  // True when either of the two is left. A false result thus proves that both are gone, while a
  // true one proves only that at least one remains.
  bool OpenBillAndTableLeft() {
    return db_->GetBillById(ctx_, "open-1").has_value() || db_->GetOpenTables(ctx_).value().size() > 0;
  }

  std::shared_ptr<ScriptedCloud> cloud_ = std::make_shared<ScriptedCloud>();
  std::shared_ptr<MutexLock::SharedStatus> status_ = std::make_shared<MutexLock::SharedStatus>();
  std::mutex mu_;
  // Guarded by mu_, and keyed by request target.
  std::map<std::string, http_fake::Reply> answers_;
  // After what its handler reads, so that it stops serving before those go.
  http_fake::Server service_;
};

TEST_F(RegistrationTest, AFreshInstallationIsRegisteredWithAnEmptyTableAndTheNameStored) {
  StoreOpenBillAndTable();
  Answer("check_register", 200, R"({"status":false})");
  // The extra key checks that fields the reader does not know are tolerated.
  Answer("register", 200, R"({"name":"Blagajna 1","ignored":1})");

  auto answer = link().GetOnPremiseName(ctx_);
  ASSERT_TRUE(answer) << answer.error().Message();
  EXPECT_EQ(answer->OnPremiseName, "Blagajna 1");
  EXPECT_TRUE(answer->Registered);
  EXPECT_FALSE(answer->Adopted);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"check_register", "register"}));
  EXPECT_FALSE(OpenBillAndTableLeft());
  EXPECT_EQ(Installation().OnPremiseName, "Blagajna 1");
  EXPECT_TRUE(Installation().Registered);

  // Every call: a POST of the installation's UUID with the registration service's bearer token.
  for (const auto& request : service_.Requests()) {
    EXPECT_EQ(request.Method, "POST");
    EXPECT_EQ(request.Header("Authorization"), "Bearer " + std::string(kJWT));
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    // Both sides are parsed before comparing, so spacing in the body does not matter.
    EXPECT_EQ(boost::json::parse(request.Body), boost::json::parse(R"({"token":")" + Installation().OnPremiseUUID + "\"}"));
  }
}

TEST_F(RegistrationTest, AnInstallationTheServiceDoesNotKnowIsRegisteredAgainAtOnce) {
  ASSERT_TRUE(db_->UpdateOnpremiseName(ctx_, "old name"));
  StoreOpenBillAndTable();
  // Status 400 on the check counts as "not known" and leads straight to registering, even with a
  // name stored. It is not a fault, hence no report below.
  Answer("check_register", 400, "unknown");
  Answer("register", 200, R"({"name":"new name"})");
  test_support::ReportCollector reports;

  auto answer = link().GetOnPremiseName(ctx_);
  ASSERT_TRUE(answer) << answer.error().Message();
  EXPECT_EQ(answer->OnPremiseName, "new name");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"check_register", "register"}));
  EXPECT_FALSE(OpenBillAndTableLeft());
  EXPECT_EQ(reports.Count(), 0u);
}

TEST_F(RegistrationTest, AnAdoptionShowsInTheStoreAndInTheNextAnswer) {
  ASSERT_TRUE(db_->UpdateOnpremiseName(ctx_, "Blagajna 1"));
  StoreOpenBillAndTable();
  Answer("check_register", 200, R"({"status":true})");
  Answer("get_credentials", 200, R"({"token":"cloud-token","reassigned":true})");

  auto first = link().GetOnPremiseName(ctx_);
  ASSERT_TRUE(first);
  // The first answer still says not adopted, although the same call has already put the token and
  // the adoption in the store. Only the next answer shows it.
  EXPECT_FALSE(first->Adopted);
  EXPECT_TRUE(first->Registered);
  EXPECT_TRUE(OpenBillAndTableLeft());
  auto stored = Installation();
  EXPECT_TRUE(stored.Adopted);
  EXPECT_EQ(stored.OnPremiseToken, "cloud-token");
  EXPECT_TRUE(stored.Reassigned);

  auto second = link().GetOnPremiseName(ctx_);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->Adopted);
  // Two calls in total after two answers: the second one came without asking the service.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"check_register", "get_credentials"}));
  // The answer never carries the token.
  EXPECT_EQ(platform::json::Encode(*second).value().find("cloud-token"), std::string::npos);
}

TEST_F(RegistrationTest, CheckIfAdoptedAsksWhileNotAdoptedAndDialsEveryTimeOnceAdopted) {
  ASSERT_TRUE(db_->UpdateOnpremiseName(ctx_, "Blagajna 1"));
  Answer("check_register", 200, R"({"status":false})");
  auto adopted = link().CheckIfAdopted(ctx_);
  ASSERT_TRUE(adopted);
  EXPECT_FALSE(*adopted);
  EXPECT_EQ(cloud_->dials.load(), 0);

  Answer("check_register", 200, R"({"status":true})");
  Answer("get_credentials", 200, R"({"token":"cloud-token","reassigned":false})");
  adopted = link().CheckIfAdopted(ctx_);
  ASSERT_TRUE(adopted);
  EXPECT_TRUE(*adopted);
  EXPECT_EQ(cloud_->dials.load(), 1);
  adopted = link().CheckIfAdopted(ctx_);
  ASSERT_TRUE(adopted);
  EXPECT_TRUE(*adopted);
  EXPECT_EQ(cloud_->dials.load(), 2);
  // Three CheckIfAdopted calls made one, two and no requests. The last went by the stored adoption
  // and only dialled, taking dials from 1 to 2.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"check_register", "check_register", "get_credentials"}));
}

TEST_F(RegistrationTest, AFailingServiceStoresNothingAndIsReported) {
  ASSERT_TRUE(db_->UpdateOnpremiseName(ctx_, "Blagajna 1"));
  // A failed check makes CheckIfAdopted fail. A failed credentials fetch does not: the service has
  // said "adopted", so the answer is true while the store stays unadopted. Because no case stores
  // anything, each starts from the same state without a reset.
  struct Case {
    const char* name;
    int checkStatus;
    std::string check;
    int credentialsStatus;
    std::string credentials;
    bool adoptedAnswer;  // CheckIfAdopted succeeds with this; otherwise it fails
    bool fails;
  } cases[] = {
      {"check answers 500", 500, R"({"status":true})", 200, "", false, true},
      {"check answers no JSON", 200, "<html>", 200, "", false, true},
      {"credentials answer 503", 200, R"({"status":true})", 503, R"({"token":"t"})", true, false},
      {"credentials without a token", 200, R"({"status":true})", 200, R"({"token":"","reassigned":true})", true, false},
  };
  for (const auto& c : cases) {
    // A new collector per case, so the count of one belongs to that case alone.
    test_support::ReportCollector reports;
    Answer("check_register", c.checkStatus, c.check);
    Answer("get_credentials", c.credentialsStatus, c.credentials);
    auto adopted = link().CheckIfAdopted(ctx_);
    if (c.fails) {
      EXPECT_FALSE(adopted) << c.name;
    } else {
      ASSERT_TRUE(adopted) << c.name;
      EXPECT_EQ(*adopted, c.adoptedAnswer) << c.name;
    }
    EXPECT_EQ(reports.Count(), 1u) << c.name;
    EXPECT_FALSE(Installation().Adopted) << c.name;
    EXPECT_EQ(Installation().OnPremiseToken, "") << c.name;
    EXPECT_EQ(Installation().OnPremiseName, "Blagajna 1") << c.name;
  }

  // Registering fails as well on a status outside 2xx.
  test_support::ReportCollector reports;
  Answer("check_register", 400, "");
  // The body is well formed and carries a name, so only the status can keep "proxy page" out of
  // the store.
  Answer("register", 502, R"({"name":"proxy page"})");
  EXPECT_FALSE(link().GetOnPremiseName(ctx_));
  EXPECT_EQ(Installation().OnPremiseName, "Blagajna 1");
  EXPECT_EQ(reports.Count(), 1u);
}

TEST_F(RegistrationTest, AServiceOutOfReachIsAnErrorWithTheStoredStateKept) {
  ASSERT_TRUE(db_->UpdateOnpremiseName(ctx_, "Blagajna 1"));
  // One connector that is no URL, and one with a port where nothing is expected to listen.
  for (const std::string connector : {"noaddress", "http://127.0.0.1:1"}) {
    Build(connector);
    test_support::ReportCollector reports;
    auto answer = link().GetOnPremiseName(ctx_);
    EXPECT_FALSE(answer) << connector;
    // Counted before CheckIfAdopted runs, so the single report is that of GetOnPremiseName.
    EXPECT_EQ(reports.Count(), 1u) << connector;
    // The bearer token never reaches an error.
    if (!answer) {
      EXPECT_EQ(answer.error().Message().find(kJWT), std::string::npos);
    }
    EXPECT_FALSE(link().CheckIfAdopted(ctx_)) << connector;
  }
  EXPECT_TRUE(Installation().Registered);
}

TEST_F(RegistrationTest, AServiceThatDoesNotAnswerIsGivenUpAfterThirtySeconds) {
  ASSERT_TRUE(db_->UpdateOnpremiseName(ctx_, "Blagajna 1"));
  // On time, this reply would make CheckIfAdopted succeed with false, so the failure comes from
  // giving up before the 40 seconds are over. The elapsed time itself is not checked; a client
  // limit above 40 seconds would make this test fail.
  Answer("check_register", 200, R"({"status":false})", 40s);
  EXPECT_FALSE(link().CheckIfAdopted(ctx_));
}

}  // namespace
}  // namespace Logic
