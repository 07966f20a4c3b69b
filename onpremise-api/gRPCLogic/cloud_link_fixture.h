// CloudLinkTest: the fixture of the cloud link's tests. A real store file (catalogue set kSet in use), the
// fake cloud on loopback in plain text (USE_TLS "false", TARNO_CONNECTOR_GRPC_ADDRESS its address, no
// VERSION), a cloud link over both, the notices it hands to the hub, and on demand the business logic's
// tab pushes over the same store and link (the one place where a tab change's bytes are written).
//
// Thread safety: one test thread; Notices may be read while the link's threads add to them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "libs/platform/context/background.h"
#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/Logic/core/tab_pushes.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"
#include "testing/fake_cloud/fake_cloud.h"
#include "testing/support/values.h"

namespace gRPCLogic {

using namespace std::chrono_literals;
using test_support::At;
using test_support::Id;

class CloudLinkTest : public BoltDB::ConfigurationStoreTest {
 protected:
  void SetUp() override {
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

  void TearDown() override {
    // The pushes' tasks hold the pushes and the link.
    if (tabPushes_) {
      EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    }
    tabPushes_.reset();
    link_.reset();
    cloud_.reset();
    ConfigurationStoreTest::TearDown();
  }

  // Serves from `started` from now on; the link dials it at its next EstablishConnection.
  void StartCloud(platform::Result<std::unique_ptr<fake_cloud::FakeCloud>> started) {
    ASSERT_TRUE(started) << started.error().Message();
    cloud_ = std::move(*started);
    ::setenv("TARNO_CONNECTOR_GRPC_ADDRESS", cloud_->Address().c_str(), 1);
  }

  // The installation adopted with `token` (and, with `downloaded`, its first download done).
  void Adopt(const std::string& token, bool downloaded = true) {
    ASSERT_TRUE(db_->UpdateOnpremiseJwtToken(ctx_, token, false));
    if (downloaded) {
      ASSERT_TRUE(db_->UpdateOnpremiseFirstDownload(ctx_, {}));
    }
  }

  // Adopted, downloaded and dialled. The dial's full download meets a cloud that serves no records, whose
  // conversions report themselves; the test starts without those reports.
  void Connect(const std::string& token = "token-1") {
    Adopt(token);
    ASSERT_TRUE(link_->EstablishConnection(ctx_));
    reports_.Clear();
  }

  void StoreCashRegister(bool enableSync) {
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = Id("0000000000000000000000c1");
    cashRegister.EnableSync = enableSync;
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
  }

  // The business logic's tab pushes over this store and link, which count as connected from now on (as
  // the business logic holds them once the cloud answered its probe).
  Logic::TabPushes& LogicTabPushes() {
    status_->SetConnectedStatus(true);
    if (!tabPushes_) tabPushes_ = std::make_unique<Logic::TabPushes>(*db_, *db_, *status_, *link_);
    return *tabPushes_;
  }

  // Starts the keeper and waits for the `index`-th stream to open.
  std::shared_ptr<fake_cloud::FakeExchange> OpenStream(size_t index = 0) {
    link_->ConnectGrpcStream();
    auto exchange = cloud_->WaitForExchange(10s, index);
    EXPECT_NE(exchange, nullptr);
    return exchange;
  }

  // Sends one command and waits for its answer.
  std::optional<TarnoEndpointAPI_gRPC::CommandFinishedResponse> Command(fake_cloud::FakeExchange& exchange,
                                                                        int type, const std::string& data,
                                                                        const std::string& id = "cmd") {
    TarnoEndpointAPI_gRPC::CommandRequest command;
    command.set_commandtype(static_cast<TarnoEndpointAPI_gRPC::CommandType>(type));
    command.set_commandid(id);
    command.set_commanddata(data);
    EXPECT_TRUE(exchange.SendCommand(command));
    return exchange.ReadAnswer(10s);
  }

  // The notices so far, as "type id", after the short tasks that carry them have run.
  std::vector<std::string> Notices() {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(5s));
    std::lock_guard lock(noticesMu_);
    return notices_;
  }

  // Waits until `done` holds, up to `timeout`.
  template <class F>
  static bool Eventually(F done, std::chrono::milliseconds timeout = 10s) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  std::unique_ptr<fake_cloud::FakeCloud> cloud_;
  std::shared_ptr<MutexLock::SharedStatus> status_;
  std::unique_ptr<CloudLink> link_;
  std::unique_ptr<Logic::TabPushes> tabPushes_;
  std::mutex noticesMu_;
  std::vector<std::string> notices_;
};

}  // namespace gRPCLogic
