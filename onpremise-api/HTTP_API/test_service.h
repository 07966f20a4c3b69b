// Test fixture of the HTTP API: the real HTTP controller over a real store in a temporary folder,
// listening on a loopback port that the system chooses, with the test's own routes added to the API
// group; and a small blocking HTTP client for it. Error reports made during a test are collected.
//
// Thread safety: the fixture belongs to the test thread; Get and Send may be called from any thread.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/kv/temp_dir.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "testing/support/reports.h"

namespace HTTP_API {

struct Reply {
  unsigned status = 0;  // 0: no answer
  std::string body;
  std::string location;
  std::string contentType;
  bool keepAlive = false;
  std::vector<std::pair<std::string, std::string>> headers;  // every field of the answer, in order
};

// One request on a connection of its own. `timeout` bounds the whole exchange.
inline Reply Send(std::uint16_t port, http::verb method, std::string target,
                  std::vector<std::pair<std::string, std::string>> headers = {}, std::string body = {},
                  std::chrono::seconds timeout = std::chrono::seconds(20)) {
  namespace beast = boost::beast;
  boost::asio::io_context ioc;
  beast::tcp_stream stream(ioc);
  beast::error_code ec;
  stream.expires_after(timeout);
  stream.socket().connect({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
  if (ec) return {};
  http::request<http::string_body> request(method, target, 11);
  request.set(http::field::host, "127.0.0.1");
  for (auto& [name, value] : headers) request.set(name, value);
  if (!body.empty()) {
    request.body() = std::move(body);
    request.set(http::field::content_type, "application/json");
  }
  request.prepare_payload();
  http::write(stream, request, ec);
  if (ec) return {};
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response, ec);
  if (ec) return {};
  Reply reply{response.result_int(), response.body(), std::string(response[http::field::location]),
              std::string(response[http::field::content_type]), response.keep_alive(), {}};
  for (const auto& field : response) reply.headers.emplace_back(field.name_string(), field.value());
  return reply;
}

inline Reply Get(std::uint16_t port, std::string target,
                 std::vector<std::pair<std::string, std::string>> headers = {}) {
  return Send(port, http::verb::get, std::move(target), std::move(headers));
}

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("DB_PATH", dir_.File("bolt.db").c_str(), 1);
    auto opened = BoltDB::BoltDB::New();
    ASSERT_TRUE(opened) << opened.error().Message();
    store_ = *opened;
    ASSERT_TRUE(store_->Init());
    Logic::Collaborators with;
    with.db = store_;
    with.mutexLock = mutexLock_;
    with.grpc = cloud_;
    auto logic = Logic::NewController(ctx_, std::move(with));
    ASSERT_TRUE(logic);
    logic_ = *logic;
  }

  void TearDown() override {
    http_.reset();
    if (store_) (void)store_->Close();
  }

  // Starts the server with the test's routes; options.Address defaults to a free loopback port.
  void Start(std::function<void(Group&)> routes = {}, Options options = {}) {
    if (!options.Address) options.Address = "127.0.0.1:0";
    options.ExtraRoutes = std::move(routes);
    http_ = std::make_unique<ApiServer>(logic_, std::move(options));
    auto started = http_->Start(ctx_);
    ASSERT_TRUE(started) << started.error().Message();
    port_ = http_->Port();
  }

  // The catalogue set in use, with its buckets (a fresh store has them only after the first download).
  std::string CurrentSet() {
    auto config = store_->GetDatabaseConfig(ctx_);
    EXPECT_TRUE(config);
    if (!config) return {};
    EXPECT_TRUE(store_->SetUpSchema(ctx_, config->CurrentlyUsedDatabase));
    return config->CurrentlyUsedDatabase;
  }

  void StoreCashRegister(const DataStructures::CashRegisterWithBusinessUnit& cashRegister) {
    auto stored = store_->CreateCashRegister(ctx_, CurrentSet(), cashRegister);
    ASSERT_TRUE(stored) << stored.error().Message();
  }

  void StoreEmployee(const DataStructures::Employee& employee) {
    auto stored = store_->CreateEmployees(ctx_, platform::List<DataStructures::Employee>{employee}, CurrentSet());
    ASSERT_TRUE(stored) << stored.error().Message();
  }

  std::vector<std::string> Reports() { return reports_.Messages(); }

  // Before everything that may report, so that it is gone after them.
  test_support::ReportCollector reports_;
  platform::Context ctx_;
  platform::kv::TempDir dir_;
  std::shared_ptr<BoltDB::BoltDB> store_;
  std::shared_ptr<Logic::Root> logic_;
  // The cloud link and the shared status object the controller gets; a test sets cloud_ in its
  // constructor to put a double in (the absent link when empty).
  std::shared_ptr<Seams::CloudLink> cloud_;
  std::shared_ptr<MutexLock::SharedStatus> mutexLock_ = std::make_shared<MutexLock::SharedStatus>();
  std::unique_ptr<ApiServer> http_;
  std::uint16_t port_ = 0;
};

}  // namespace HTTP_API
