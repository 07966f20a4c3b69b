// Helpers of the tab-engine benchmark (bench/tab_engine.sh), which drives the shipped service binary with
// wrk on the route that adds a product to a bill:
//
//   tab_bench seed <store-file>
//       writes a store as the first catalogue download leaves it for the benchmark: a cash register with its
//       configuration, one employee, one product with its price in an always-valid price list; prints
//       "employee <hex> product <hex>".
//   tab_bench open <port> <employee-hex> <product-hex>
//       opens a bill without a table through GET /bills/<nil>/new, adds the product once (so that the load
//       raises the quantity of that line) and prints the bill's uuid; fails unless both answer a bill.
//   tab_bench commits <folder> <seconds>
//       the baseline: bare durable LMDB commits (begin, put of a bill-sized record, commit) on the same disk
//       for <seconds>; prints "commits <per second>".
#include <lmdb.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "libs/platform/ids/object_id.h"
#include "bench/tab_catalogue.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"

namespace {

int fail(const std::string& what) {
  std::fprintf(stderr, "tab_bench: %s\n", what.c_str());
  return 1;
}

using tab_bench::kEmployee;
using tab_bench::kProduct;

int seed(const char* path) {
  ::setenv("DB_PATH", path, 1);
  auto store = BoltDB::BoltDB::New();
  if (!store) return fail(store.error().Message());
  const platform::Context ctx;
  if (auto r = (*store)->Init(); !r) return fail(r.error().Message());
  auto config = (*store)->GetDatabaseConfig(ctx);
  if (!config) return fail(config.error().Message());
  const std::string set = config->CurrentlyUsedDatabase;
  if (auto r = (*store)->SetUpSchema(ctx, set); !r) return fail(r.error().Message());
  if (auto r = tab_bench::SeedCatalogue(**store, set); !r) return fail(r.error().Message());
  if (auto r = (*store)->Close(); !r) return fail(r.error().Message());
  std::printf("employee %s product %s\n", kEmployee.Hex().c_str(), kProduct.Hex().c_str());
  return 0;
}

// One request to the service; the answer's status and body.
std::pair<unsigned, std::string> request(const char* port, boost::beast::http::verb method, const std::string& target,
                                         const char* employee, std::string body) {
  namespace beast = boost::beast;
  namespace http = beast::http;
  boost::asio::io_context ioc;
  beast::tcp_stream stream(ioc);
  beast::error_code ec;
  stream.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::atoi(port))}, ec);
  if (ec) return {0, "connect: " + ec.message()};
  http::request<http::string_body> req(method, "/api/onpremise/v1" + target, 11);
  req.set(http::field::host, "bench");
  req.set("User", employee);
  req.body() = std::move(body);
  req.prepare_payload();
  http::write(stream, req, ec);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  if (!ec) http::read(stream, buffer, response, ec);
  if (ec) return {0, ec.message()};
  return {response.result_int(), response.body()};
}

int open(const char* port, const char* employee, const char* product) {
  namespace http = boost::beast::http;
  auto [status, body] = request(port, http::verb::get, "/bills/" + platform::ObjectId().Hex() + "/new", employee, "");
  // The answer lists the open bills without a table; the new one is the last "uuid" of a bill.
  const std::string key = "\"uuid\":\"";
  const auto at = body.rfind(key);
  if (status != 200 || at == std::string::npos) return fail("GET new bill answered " + body);
  const std::string bill = body.substr(at + key.size(), body.find('"', at + key.size()) - at - key.size());
  auto [added, answer] = request(port, http::verb::post, "/bills/" + bill + "/" + product, employee, "{}");
  if (added != 200 || answer.starts_with("{\"bill\":null")) return fail("adding the product answered " + answer);
  std::printf("%s\n", bill.c_str());
  return 0;
}

int commits(const std::string& folder, int seconds) {
  MDB_env* env = nullptr;
  const std::string path = folder + "/commits.mdb";
  if (mdb_env_create(&env) != 0 || mdb_env_set_mapsize(env, std::size_t{1} << 30) != 0 ||
      mdb_env_open(env, path.c_str(), MDB_NOSUBDIR, 0600) != 0) {
    return fail("opening " + path);
  }
  // A bill of a few lines as the store keeps it is about 3 KB of JSON.
  const std::string value(3000, 'b');
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  const auto started = std::chrono::steady_clock::now();
  long done = 0;
  while (std::chrono::steady_clock::now() < end) {
    MDB_txn* txn = nullptr;
    MDB_dbi dbi;
    if (mdb_txn_begin(env, nullptr, 0, &txn) != 0 || mdb_dbi_open(txn, nullptr, 0, &dbi) != 0) return fail("begin");
    const std::string key = "bill-" + std::to_string(done % 64);
    MDB_val k{key.size(), const_cast<char*>(key.data())};
    MDB_val v{value.size(), const_cast<char*>(value.data())};
    if (mdb_put(txn, dbi, &k, &v, 0) != 0 || mdb_txn_commit(txn) != 0) return fail("put/commit");
    ++done;
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  mdb_env_close(env);
  std::printf("commits %.0f\n", static_cast<double>(done) / elapsed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "seed" && argc == 3) return seed(argv[2]);
  if (mode == "open" && argc == 5) return open(argv[2], argv[3], argv[4]);
  if (mode == "commits" && argc == 4) return commits(argv[2], std::atoi(argv[3]));
  return fail("usage: tab_bench seed <store-file> | open <port> <employee-hex> <product-hex> | commits <folder> <seconds>");
}
