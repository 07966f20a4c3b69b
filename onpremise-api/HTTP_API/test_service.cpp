/*
 * Gives tests a running API server on a temporary store and a blocking client to call it. SetUp
 * opens the store and builds the business logic, but the server waits for Start, so a test can add
 * data or replace logic_ first. Start records the port that Send and Get need. The Store helpers
 * write straight to the store, into the catalogue set CurrentSet prepares.
 */
#include "onpremise-api/HTTP_API/test_service.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cstdlib>

namespace HTTP_API {

Reply Send(std::uint16_t port, http::verb method, std::string target,
           std::vector<std::pair<std::string, std::string>> headers, std::string body,
           std::chrono::seconds timeout) {
  namespace beast = boost::beast;
  boost::asio::io_context ioc;
  beast::tcp_stream stream(ioc);
  beast::error_code ec;
  stream.expires_after(timeout);
  stream.socket().connect({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
  // Failure to connect, write or read gives a default Reply, whose status 0 cannot be mistaken for
  // an HTTP status.
  if (ec) return {};
  http::request<http::string_body> request(method, target, 11);
  request.set(http::field::host, "127.0.0.1");
  // set() replaces a field of the same name: a caller's Host wins over the default above, and of
  // two equal names the last stays. With a body, the Content-Type below wins over the caller's.
  for (auto& [name, value] : headers) request.set(name, value);
  if (!body.empty()) {
    request.body() = std::move(body);
    request.set(http::field::content_type, "application/json");
  }
  // Derives Content-Length from the body, so it has to follow the body's assignment and precede
  // the write.
  request.prepare_payload();
  http::write(stream, request, ec);
  if (ec) return {};
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response, ec);
  if (ec) return {};
  Reply reply{response.result_int(), response.body(), std::string(response[http::field::location]),
              std::string(response[http::field::content_type]), response.keep_alive(), {}};
  // Copies field by field, so a name the server sent twice appears twice.
  for (const auto& field : response) reply.headers.emplace_back(field.name_string(), field.value());
  return reply;
}

Reply Get(std::uint16_t port, std::string target, std::vector<std::pair<std::string, std::string>> headers) {
  return Send(port, http::verb::get, std::move(target), std::move(headers));
}

void ServiceTest::SetUp() {
  ::setenv("DB_PATH", dir_.File("bolt.db").c_str(), 1);
  // New() takes no path, so DB_PATH has to be set before this call.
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

void ServiceTest::TearDown() {
  http_.reset();
  // GoogleTest runs TearDown even after a fatal failure in SetUp, when store_ may still be null.
  // The server is released first, so it is gone before the store closes.
  if (store_) (void)store_->Close();
}

void ServiceTest::Start(std::function<void(Group&)> routes, Options options) {
  // Port 0 lets the system pick a free port, which is why port_ is read back after the server has
  // started.
  if (!options.Address) options.Address = "127.0.0.1:0";
  options.ExtraRoutes = std::move(routes);
  http_ = std::make_unique<ApiServer>(logic_, std::move(options));
  auto started = http_->Start(ctx_);
  ASSERT_TRUE(started) << started.error().Message();
  port_ = http_->Port();
}

std::string ServiceTest::CurrentSet() {
  auto config = store_->GetDatabaseConfig(ctx_);
  EXPECT_TRUE(config);
  // ASSERT needs a void function, so the failure is recorded with EXPECT and an empty set name is
  // returned.
  if (!config) return {};
  EXPECT_TRUE(store_->SetUpSchema(ctx_, config->CurrentlyUsedDatabase));
  return config->CurrentlyUsedDatabase;
}

void ServiceTest::StoreCashRegister(const DataStructures::CashRegisterWithBusinessUnit& cashRegister) {
  auto stored = store_->CreateCashRegister(ctx_, CurrentSet(), cashRegister);
  ASSERT_TRUE(stored) << stored.error().Message();
}

void ServiceTest::StoreEmployee(const DataStructures::Employee& employee) {
  auto stored = store_->CreateEmployees(ctx_, platform::List<DataStructures::Employee>{employee}, CurrentSet());
  ASSERT_TRUE(stored) << stored.error().Message();
}

}  // namespace HTTP_API
