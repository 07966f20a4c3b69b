// Test fixture of the HTTP API: the real HTTP server over a real store in a temporary folder,
// listening on a loopback port that the system chooses, with the test's own routes added to the API
// group; and a small blocking HTTP client for it. Error reports made during a test are collected.
//
// Thread safety: the fixture belongs to the test thread; Get and Send may be called from any thread.
#pragma once

#include <gtest/gtest.h>

#include <boost/beast/http/verb.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/kv/temp_dir.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "testing/support/reports.h"

namespace HTTP_API {

namespace http = boost::beast::http;

struct Reply {
  unsigned status = 0;  // 0: no answer
  std::string body;
  std::string location;
  std::string contentType;
  bool keepAlive = false;
  std::vector<std::pair<std::string, std::string>> headers;  // every field of the answer, in order
};

// One request on a connection of its own. `timeout` bounds the whole exchange.
Reply Send(std::uint16_t port, http::verb method, std::string target,
           std::vector<std::pair<std::string, std::string>> headers = {}, std::string body = {},
           std::chrono::seconds timeout = std::chrono::seconds(20));

Reply Get(std::uint16_t port, std::string target, std::vector<std::pair<std::string, std::string>> headers = {});

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the server with the test's routes; options.Address defaults to a free loopback port.
  void Start(std::function<void(Group&)> routes = {}, Options options = {});

  // The catalogue set in use, with its buckets (a fresh store has them only after the first download).
  std::string CurrentSet();

  void StoreCashRegister(const DataStructures::CashRegisterWithBusinessUnit& cashRegister);
  void StoreEmployee(const DataStructures::Employee& employee);

  std::vector<std::string> Reports() { return reports_.Messages(); }

  // Before everything that may report, so that it is gone after them.
  test_support::ReportCollector reports_;
  platform::Context ctx_;
  platform::kv::TempDir dir_;
  std::shared_ptr<BoltDB::BoltDB> store_;
  std::shared_ptr<Logic::Root> logic_;
  // The cloud link and the shared status object the business logic gets; a test sets cloud_ in its
  // constructor to put a double in (the absent link when empty).
  std::shared_ptr<Seams::CloudLink> cloud_;
  std::shared_ptr<MutexLock::SharedStatus> mutexLock_ = std::make_shared<MutexLock::SharedStatus>();
  std::unique_ptr<ApiServer> http_;
  std::uint16_t port_ = 0;
};

}  // namespace HTTP_API
