// The HTTP frame's cost. Two modes:
//
//   http_bench [benchmark flags]   route lookup in a table shaped like the API's (Google Benchmark)
//   http_bench serve <ready-file>  the real HTTP controller over a store in a temporary folder, with
//                                  GET /api/onpremise/v1/ping and the store-reading route
//                                  GET /api/onpremise/v1/bench/register (request-context middleware), and
//                                  beside it a minimal Beast server answering 200 on every path; writes
//                                  "api <port>" and "minimal <port>" to the ready file and serves until
//                                  SIGINT or SIGTERM. bench/run.sh drives both servers with wrk.
#include <benchmark/benchmark.h>

#include <signal.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "libs/platform/kv/temp_dir.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/HTTP_API/controller.h"
#include "onpremise-api/Logic/controller.h"
#include "onpremise-api/pkg/MutexLock/mutex_lock.h"
#include "onpremise-api/pkg/usercontext/usercontext.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

// ---- route lookup ----

void BM_RouterFind(benchmark::State& state) {
  HTTP_API::Router router;
  HTTP_API::Group api = router.Root().NewGroup("/api/onpremise/v1");
  const char* groups[] = {"accounts", "configs", "payment_types", "products", "printout", "printout_preview",
                          "cash_registers", "split_bills", "pos", "payment_integrations", "returnable_packaging",
                          "notices", "gas_station", "time_log", "employee_time", "tables", "finish_orders", "wolt"};
  auto ok = [](HTTP_API::Request& r) { r.Status(200); };
  for (const char* g : groups) {
    HTTP_API::Group group = api.NewGroup(std::string("/") + g);
    group.GET("/", {ok});
    group.GET("/:id", {ok});
    group.POST("/:id/items/:item_id", {ok});
    group.GET("/summary/daily", {ok});
  }
  HTTP_API::Group bills = api.NewGroup("/bills");
  bills.GET("/:bill_uuid", {ok});
  bills.PUT("/:bill_uuid/product/:product_uuid/quantity/:quantity", {ok});
  const std::string paths[] = {"/api/onpremise/v1/ping", "/api/onpremise/v1/wolt/summary/daily",
                               "/api/onpremise/v1/bills/7c9e6679-7425-40de-944b-e07fc1f90ae7",
                               "/api/onpremise/v1/tables/5f0000000000000000000001"};
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& path = paths[i++ % 4];
    auto match = router.Find(http::verb::get, path, path);
    benchmark::DoNotOptimize(match);
  }
}
BENCHMARK(BM_RouterFind);

// ---- the minimal server: the floor the real one is measured against ----

class MinimalSession : public std::enable_shared_from_this<MinimalSession> {
 public:
  explicit MinimalSession(tcp::socket socket) : stream_(std::move(socket)) {
    stream_.socket().set_option(tcp::no_delay(true));
  }
  void Read() {
    request_ = {};
    http::async_read(stream_, buffer_, request_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return;
      self->response_ = {http::status::ok, self->request_.version()};
      self->response_.keep_alive(self->request_.keep_alive());
      self->response_.prepare_payload();
      http::async_write(self->stream_, self->response_, [self](beast::error_code ec2, std::size_t) {
        if (!ec2 && self->response_.keep_alive()) self->Read();
      });
    });
  }

 private:
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  http::response<http::empty_body> response_;
};

void acceptMinimal(tcp::acceptor& acceptor, net::io_context& ioc) {
  acceptor.async_accept(net::make_strand(ioc), [&](beast::error_code ec, tcp::socket socket) {
    if (!ec) std::make_shared<MinimalSession>(std::move(socket))->Read();
    acceptMinimal(acceptor, ioc);
  });
}

int serve(const char* readyFile) {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  platform::kv::TempDir dir;
  ::setenv("DB_PATH", dir.File("bolt.db").c_str(), 1);
  auto store = BoltDB::BoltDB::New();
  if (!store || !(*store)->Init()) return std::fprintf(stderr, "store failed\n"), 1;
  const platform::Context ctx;
  auto config = (*store)->GetDatabaseConfig(ctx);
  if (!config || !(*store)->SetUpSchema(ctx, config->CurrentlyUsedDatabase)) return 1;
  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Id = platform::ObjectId::New();
  cashRegister.Language = "sl";
  cashRegister.Timezone = "Europe/Ljubljana";
  if (!(*store)->CreateCashRegister(ctx, config->CurrentlyUsedDatabase, cashRegister)) return 1;

  Logic::Collaborators with;
  with.db = *store;
  with.mutexLock = std::make_shared<MutexLock::Controller>();
  auto logic = Logic::NewController(ctx, std::move(with));
  if (!logic) return 1;
  HTTP_API::Options options;
  options.Address = "127.0.0.1:0";
  options.ExtraRoutes = [](HTTP_API::Group& api) {
    api.GET("/bench/register", {[](HTTP_API::Request& r) {
              const auto* id = r.Ctx().ValueAs<platform::ObjectId>(usercontext::CashRegisterIdCtxKey);
              r.JSON(200, "{\"id\":\"" + (id ? id->Hex() : std::string()) + "\"}");
            }});
  };
  HTTP_API::Controller api(*logic, options);
  if (!api.Start(ctx)) return 1;

  const std::size_t threads = std::max(2u, std::thread::hardware_concurrency());
  net::io_context ioc;
  tcp::acceptor acceptor(ioc, {net::ip::make_address("127.0.0.1"), 0});
  acceptMinimal(acceptor, ioc);
  std::vector<std::thread> running;
  for (std::size_t i = 0; i < threads; ++i) running.emplace_back([&] { ioc.run(); });

  {
    std::ofstream ready(std::string(readyFile) + ".tmp");
    ready << "api " << api.Port() << "\nminimal " << acceptor.local_endpoint().port() << "\n";
  }
  std::rename((std::string(readyFile) + ".tmp").c_str(), readyFile);

  int received = 0;
  sigwait(&stop, &received);
  api.Stop();
  ioc.stop();
  for (auto& t : running) t.join();
  (void)(*store)->Close();
  std::_Exit(0);  // handler threads of the API may still be parked; nothing needs tearing down
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "serve") == 0) return serve(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
