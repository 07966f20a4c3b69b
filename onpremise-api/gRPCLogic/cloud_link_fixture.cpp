/*
 * Builds and takes down what a cloud link test runs on, and holds the steps that tests repeat.
 * SetUp prepares the store, then a fake cloud whose address goes into the environment, and last
 * the link over the store and the shared status. A test then usually calls Connect, which adopts a
 * token and dials, OpenStream, and Command over the exchange that OpenStream returned. Notices
 * from the link gather in one list guarded by noticesMu_.
 */
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"

#include <cstdlib>

namespace gRPCLogic {

void CloudLinkTest::SetUp() {
  ConfigurationStoreTest::SetUp();
  ASSERT_TRUE(db_->UpdateDatabaseConfig(ctx_, kSet, "database_B"));
  SetUpSet();
  StartCloud(fake_cloud::FakeCloud::Start());
  ::setenv("USE_TLS", "false", 1);
  ::unsetenv("VERSION");
  status_ = std::make_shared<MutexLock::SharedStatus>();
  link_ = std::make_unique<CloudLink>(db_, status_);
  link_->AddWebSocketHub([this](std::string type, std::string id) {
    std::lock_guard lock(noticesMu_);
    notices_.push_back(type + " " + id);
  });
}

void CloudLinkTest::TearDown() {
  // The pushes' tasks hold the pushes and the link.
  if (tabPushes_) {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
  }
  // Users go before what they use: the pushes were built over the link, and the link talks to the
  // cloud.
  tabPushes_.reset();
  link_.reset();
  cloud_.reset();
  ConfigurationStoreTest::TearDown();
}

void CloudLinkTest::StartCloud(platform::Result<std::unique_ptr<fake_cloud::FakeCloud>> started) {
  ASSERT_TRUE(started) << started.error().Message();
  cloud_ = std::move(*started);
  ::setenv("TARNO_CONNECTOR_GRPC_ADDRESS", cloud_->Address().c_str(), 1);
}

void CloudLinkTest::Adopt(const std::string& token, bool downloaded) {
  ASSERT_TRUE(db_->UpdateOnpremiseJwtToken(ctx_, token, false));
  if (downloaded) {
    ASSERT_TRUE(db_->UpdateOnpremiseFirstDownload(ctx_, {}));
  }
}

void CloudLinkTest::Connect(const std::string& token) {
  Adopt(token);
  ASSERT_TRUE(link_->EstablishConnection(ctx_));
  reports_.Clear();
}

void CloudLinkTest::StoreCashRegister(bool enableSync) {
  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Id = Id("0000000000000000000000c1");
  cashRegister.EnableSync = enableSync;
  ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
}

Logic::TabPushes& CloudLinkTest::LogicTabPushes() {
  // Runs at every call, so a status a test set to disconnected in between turns connected again.
  status_->SetConnectedStatus(true);
  if (!tabPushes_) tabPushes_ = std::make_unique<Logic::TabPushes>(*db_, *db_, *status_, *link_);
  return *tabPushes_;
}

std::shared_ptr<fake_cloud::FakeExchange> CloudLinkTest::OpenStream(size_t index) {
  link_->ConnectGrpcStream();
  auto exchange = cloud_->WaitForExchange(10s, index);
  EXPECT_NE(exchange, nullptr);
  return exchange;
}

std::optional<TarnoEndpointAPI_gRPC::CommandFinishedResponse> CloudLinkTest::Command(
    fake_cloud::FakeExchange& exchange, int type, const std::string& data, const std::string& id) {
  TarnoEndpointAPI_gRPC::CommandRequest command;
  command.set_commandtype(static_cast<TarnoEndpointAPI_gRPC::CommandType>(type));
  command.set_commandid(id);
  command.set_commanddata(data);
  EXPECT_TRUE(exchange.SendCommand(command));
  return exchange.ReadAnswer(10s);
}

std::vector<std::string> CloudLinkTest::Notices() {
  // The wait comes before the lock because the hub callback takes noticesMu_ too; waiting with it
  // held would block the very tasks waited for.
  EXPECT_TRUE(platform::WaitForBackgroundTasks(5s));
  std::lock_guard lock(noticesMu_);
  return notices_;
}

}  // namespace gRPCLogic
