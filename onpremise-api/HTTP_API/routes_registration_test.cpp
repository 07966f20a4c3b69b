// The registration and link-status routes through the real server on a real store, with the real cloud
// link talking to the fake cloud and the fake registration service.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <mutex>

#include "libs/platform/context/background.h"
#include "onpremise-api/HTTP_API/test_service.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"
#include "testing/fake_cloud/catalogue.h"
#include "testing/fake_cloud/fake_cloud.h"
#include "testing/http_fake/http_fake.h"

namespace HTTP_API {
namespace {

using namespace std::chrono_literals;
namespace pb = ::TarnoEndpointAPI_gRPC;

class RegistrationRoutesTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    auto started = fake_cloud::FakeCloud::Start();
    ASSERT_TRUE(started);
    cloud_ = std::move(*started);
    ::setenv("TARNO_CONNECTOR_GRPC_ADDRESS", cloud_->Address().c_str(), 1);
    ::setenv("USE_TLS", "false", 1);
    pb::HelloWorld world;
    world.set_message("World");
    cloud_->SetReply("SayHelloWorld", world);

    registration_.SetHandler([this](const http_fake::Request& r) {
      std::lock_guard lock(mu_);
      http_fake::Reply reply;
      auto it = answers_.find(r.Target.substr(r.Target.rfind('/') + 1));
      reply.Status = it != answers_.end() ? 200 : 404;
      if (it != answers_.end()) reply.Body = it->second;
      return reply;
    });

    link_ = std::make_shared<gRPCLogic::CloudLink>(store_, status_);
    Logic::Collaborators with;
    with.db = store_;
    with.RegistrationConnector = registration_.Url();
    with.RegistrationJWT = "jwt";
    with.grpc = link_;
    with.mutexLock = status_;
    auto logic = Logic::NewController(ctx_, std::move(with));
    ASSERT_TRUE(logic);
    logic_ = *logic;
    Start();
  }

  // The link goes before the store closes: its keeper may still use it.
  void TearDown() override {
    http_.reset();
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    logic_.reset();
    link_.reset();
    ServiceTest::TearDown();
  }

  void Answer(const std::string& call, const std::string& body) {
    std::lock_guard lock(mu_);
    answers_[call] = body;
  }

  Reply get(const std::string& path) { return Get(port_, std::string(kAPIPath) + path); }

  std::unique_ptr<fake_cloud::FakeCloud> cloud_;
  std::shared_ptr<MutexLock::SharedStatus> status_ = std::make_shared<MutexLock::SharedStatus>();
  std::shared_ptr<gRPCLogic::CloudLink> link_;
  std::mutex mu_;
  std::map<std::string, std::string> answers_;
  // After what its handler reads, so that it stops serving before those go.
  http_fake::Server registration_;
};

TEST_F(RegistrationRoutesTest, TheLinkDialsNothingBeforeAdoptionAndTheCloudOnceAdopted) {
  Answer("check_register", R"({"status":false})");
  Answer("register", R"({"name":"Blagajna 1"})");

  auto reply = get("/register/name");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, R"({"on_premise_name":"Blagajna 1","registered":true,"adopted":false,"errors":null,)"
                        R"("successful_first_download":false,"mandatory_fields_count":0})");
  reply = get("/check_connection/");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, R"({"status":false,"last_successful_connection":"0001-01-01T00:00:00Z"})");
  reply = get("/register/check");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, R"({"adopted":false})");
  reply = get("/register/refresh-data");  // nothing to download before adoption
  EXPECT_EQ(reply.status, 200u);
  EXPECT_TRUE(cloud_->Calls().empty());

  Answer("check_register", R"({"status":true})");
  Answer("get_credentials", R"({"token":"cloud-token","reassigned":false})");
  reply = get("/register/check");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, R"({"adopted":true})");
  reply = get("/check_connection/");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_NE(reply.body.find(R"("status":true)"), std::string::npos) << reply.body;
  // The adoption's full download greets first, then the probe.
  auto hellos = cloud_->CallsTo("SayHelloWorld");
  ASSERT_EQ(hellos.size(), 2u);
  EXPECT_EQ(hellos[1].Metadata("token"), "cloud-token");

  reply = get("/check_connection/sync");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, R"({"status":false})");
  // Adopted but not downloaded yet (the cloud serves no catalogue): enabled, without asking the cloud.
  const auto statusCalls = cloud_->CallsTo("GetCashRegisterStatus").size();
  reply = get("/cash_registers/cash_register_status");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, R"({"cash_register_status":false})");
  EXPECT_EQ(cloud_->CallsTo("GetCashRegisterStatus").size(), statusCalls);
}

TEST_F(RegistrationRoutesTest, TheRegisterStatusComesFromTheCloudWhileConnected) {
  CurrentSet();  // the buckets the first download leaves
  ASSERT_TRUE(store_->UpdateOnpremiseJwtToken(ctx_, "cloud-token", false));
  ASSERT_TRUE(store_->UpdateOnpremiseFirstDownload(ctx_, {}));
  ASSERT_TRUE(link_->EstablishConnection(ctx_));
  pb::cashRegisterStatus disabled;
  disabled.set_disabled(true);
  disabled.set_timestamp(1718445600);
  cloud_->SetReply("GetCashRegisterStatus", disabled);

  // Not connected yet: the stored flag.
  auto reply = get("/cash_registers/cash_register_status");
  EXPECT_EQ(reply.body, R"({"cash_register_status":false})");
  EXPECT_EQ(get("/check_connection/").status, 200u);
  reply = get("/cash_registers/cash_register_status");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, R"({"cash_register_status":true})");
  EXPECT_TRUE(store_->GetCashRegisterStatus(ctx_)->Disabled);
}

TEST_F(RegistrationRoutesTest, RefusalsAnswerTheErrorObject) {
  // A registration service that does not know the register call.
  Answer("check_register", R"({"status":false})");
  auto reply = get("/register/name");
  EXPECT_EQ(reply.status, 500u);
  EXPECT_NE(reply.body.find("status 404"), std::string::npos) << reply.body;

  ASSERT_TRUE(store_->UpdateOnpremiseJwtToken(ctx_, "cloud-token", false));
  ASSERT_TRUE(link_->EstablishConnection(ctx_));
  cloud_->SetStatus("SayHelloWorld",
                    grpc::Status(grpc::StatusCode::UNAUTHENTICATED, std::string(gRPCLogic::kRefusedToken)));
  reply = get("/check_connection/");
  EXPECT_EQ(reply.status, 500u);
  EXPECT_EQ(reply.body, R"({"error":"Blagajna nima veljavnega zetona"})");
}

// From an empty store to a working register: the adoption downloads the catalogue, whose records the
// front ends then read, and the command stream opens.
TEST_F(RegistrationRoutesTest, AdoptionDownloadsTheCatalogueThatTheRoutesThenServe) {
  fake_cloud::ServeCatalogue(*cloud_, 4);
  Answer("check_register", R"({"status":true})");
  Answer("get_credentials", R"({"token":"cloud-token","reassigned":false})");

  auto reply = get("/register/check");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, R"({"adopted":true})");

  reply = get("/register/name");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_NE(reply.body.find(R"("adopted":true,"errors":[],"successful_first_download":true)"), std::string::npos)
      << reply.body;
  reply = get("/products/");
  EXPECT_EQ(reply.status, 200u);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NE(reply.body.find("\"Product " + std::to_string(i) + "\""), std::string::npos) << reply.body;
  }
  reply = get("/vat_groups/");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_NE(reply.body.find(std::string(fake_cloud::kCatalogueVatGroupName)), std::string::npos) << reply.body;
  reply = get("/cash_registers/");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_NE(reply.body.find(std::string(fake_cloud::kCatalogueCashRegisterId)), std::string::npos) << reply.body;
  EXPECT_NE(cloud_->WaitForExchange(10s), nullptr);

  // Downloaded: the first-download route leaves the cloud alone; "/" downloads again under the sync lock.
  const auto productCalls = cloud_->CallsTo("GetProducts").size();
  reply = get("/register/refresh-data");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, "");
  EXPECT_EQ(cloud_->CallsTo("GetProducts").size(), productCalls);
  // "/" waits for the sync lock: no download while a locked route (or the sync round) holds it.
  logic_->Area<Logic::SyncLock>().Lock();
  auto refreshed = std::async(std::launch::async, [&] { return get("/"); });
  EXPECT_EQ(refreshed.wait_for(500ms), std::future_status::timeout);
  EXPECT_EQ(cloud_->CallsTo("GetProducts").size(), productCalls);
  logic_->Area<Logic::SyncLock>().Unlock();
  reply = refreshed.get();
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, "");
  EXPECT_EQ(cloud_->CallsTo("GetProducts").size(), productCalls + 1);
}

// Adopted without a first download (the cloud unreachable at adoption): the route downloads and waits for
// it; its outcome shows in the installation's state, not in the answer.
TEST_F(RegistrationRoutesTest, RefreshDataRunsTheFirstDownloadAndAnswersWhenItEnds) {
  CurrentSet();
  ASSERT_TRUE(store_->UpdateOnpremiseJwtToken(ctx_, "cloud-token", false));
  ASSERT_TRUE(link_->EstablishConnection(ctx_));
  cloud_->SetStatus("GetWorkPremises", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"));
  fake_cloud::ServeCatalogue(*cloud_);

  auto reply = get("/register/refresh-data");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, "");
  reply = get("/register/name");
  EXPECT_NE(reply.body.find(R"("errors":["WorkPremises"],"successful_first_download":false)"), std::string::npos)
      << reply.body;

  cloud_->SetStatus("GetWorkPremises", grpc::Status::OK);
  EXPECT_EQ(get("/register/refresh-data").status, 200u);
  reply = get("/register/name");
  EXPECT_NE(reply.body.find(R"("errors":[],"successful_first_download":true)"), std::string::npos) << reply.body;
}

}  // namespace
}  // namespace HTTP_API
