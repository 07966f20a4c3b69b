// GET /api/onpremise/v1/products/ of the shipped service against its /ping, on an adopted installation:
// the service binary runs as `make run` starts it, on a fresh store file, adopted through a fake
// registration service, its cloud link at the fake cloud on loopback, which serves the small venue's
// catalogue of testing/fake_cloud/catalogue.h with PRODUCTS (default 50) products priced by one price list.
// One GET /register/check downloads it before the measures.
//
// Measured at each of CONNECTIONS (default "1 16") keep-alive connections, one client thread each, in
// ROUNDS (default 5) rounds of SECONDS (default 2) per target, the targets' order turning from round to
// round. Every answer's status is checked (any but 200 stops the bench) and the listing's length once.
// Printed: requests per second, median (min-max) of the rounds, and the ratio of the medians
// (/products/ to /ping; the goal is at least 0.8).
//
//   products_listing_bench     SERVICE=<binary> measures another build (default: ../bin/onpremise-api
//                              beside this program's folder); Google Benchmark's arguments are ignored.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/adopted_service.h"
#include "bench/rounds.h"
#include "libs/platform/kv/temp_dir.h"
#include "testing/fake_cloud/catalogue.h"
#include "testing/fake_cloud/fake_cloud.h"

namespace {

namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

int fail(const std::string& what) {
  std::fprintf(stderr, "products_listing_bench: %s\n", what.c_str());
  return 1;
}

int failWithLog(const std::string& what, const bench_service::AdoptedService& service) {
  std::fprintf(stderr, "products_listing_bench: %s; the service said:\n%s\n", what.c_str(), service.Console().c_str());
  return 1;
}

// One keep-alive connection to the service.
class Connection {
 public:
  explicit Connection(std::uint16_t port) : stream_(ioc_) {
    boost::beast::error_code ec;
    stream_.socket().connect({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
    ok_ = !ec;
    if (ok_) stream_.socket().set_option(boost::asio::ip::tcp::no_delay(true));
  }
  // The status of GET `target` (0 when the connection failed), its body in `body` when asked for.
  unsigned Get(const std::string& target, std::string* body = nullptr) {
    if (!ok_) return 0;
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1");
    request.keep_alive(true);
    boost::beast::error_code ec;
    http::write(stream_, request, ec);
    http::response<http::string_body> response;
    if (!ec) http::read(stream_, buffer_, response, ec);
    if (ec) {
      ok_ = false;
      return 0;
    }
    if (body != nullptr) *body = std::move(response.body());
    return response.result_int();
  }

 private:
  boost::asio::io_context ioc_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  bool ok_ = false;
};

// `connections` clients asking for `target` for `seconds`: requests per second, or -1 when an answer was
// not 200.
double load(std::uint16_t port, const std::string& target, int connections, double seconds) {
  std::atomic<long> answered{0};
  std::atomic<bool> wrong{false};
  std::vector<std::thread> clients;
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  const auto start = Clock::now();
  for (int c = 0; c < connections; ++c) {
    clients.emplace_back([&] {
      Connection connection(port);
      long n = 0;
      while (Clock::now() < until && !wrong) {
        if (connection.Get(target) != 200) {
          wrong = true;
          break;
        }
        ++n;
      }
      answered += n;
    });
  }
  for (auto& client : clients) client.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  return wrong ? -1 : static_cast<double>(answered) / elapsed;
}

}  // namespace

int main() {
  const int products = static_cast<int>(bench::EnvNumber("PRODUCTS", 50));
  const int rounds = static_cast<int>(bench::EnvNumber("ROUNDS", 5));
  const double seconds = static_cast<double>(bench::EnvNumber("SECONDS", 2));
  const std::vector<int> connectionCounts = bench::EnvNumbers("CONNECTIONS", "1 16");
  platform::kv::TempDir dir;

  auto cloud = fake_cloud::FakeCloud::Start();
  if (!cloud) return fail(cloud.error().Message());
  fake_cloud::ServeCatalogue(**cloud, products);
  bench_service::AdoptedService service(dir);
  if (auto failed = service.Start(bench_service::Binary(), (*cloud)->Address()); !failed.empty()) {
    return fail(failed);  // it names the service's last lines
  }
  const std::uint16_t port = service.Port();
  const std::string& api = bench_service::kApi;
  if (bench_service::Get(port, api + "/register/check") != 200) return failWithLog("register/check failed", service);
  std::string listing;
  if (bench_service::Get(port, api + "/products/", &listing) != 200) {
    return failWithLog("GET /products/ failed", service);
  }
  boost::system::error_code parsed;
  const auto listed = boost::json::parse(listing, parsed);
  if (parsed || !listed.is_array() || static_cast<int>(listed.as_array().size()) != products) {
    return failWithLog("GET /products/ does not list the " + std::to_string(products) + " products", service);
  }

  const std::vector<std::string> targets = {api + "/ping", api + "/products/"};
  std::printf("== GET /products/ (%d products, %zu bytes) against /ping: %d rounds of %.0f s, requests/s, median "
              "(min-max)\n",
              products, listing.size(), rounds, seconds);
  std::printf("%6s %-12s %28s %10s\n", "conns", "target", "requests/s", "/ping");
  for (int connections : connectionCounts) {
    for (const auto& target : targets) load(port, target, connections, 0.5);  // warm-up
    std::map<std::string, std::vector<double>> rates;
    for (int round = 0; round < rounds; ++round) {
      for (std::size_t k = 0; k < targets.size(); ++k) {
        const std::string& target = targets[(k + static_cast<std::size_t>(round)) % targets.size()];
        const double rate = load(port, target, connections, seconds);
        if (rate < 0) return failWithLog(target + " answered other than 200", service);
        rates[target].push_back(rate);
      }
    }
    const double ping = bench::Percentile(rates[targets[0]], 0.5);
    for (const auto& target : targets) {
      const auto& r = rates[target];
      const double ratio = bench::Percentile(r, 0.5) / ping;
      // The listing has the goal; /ping is what it is measured against.
      const bool listing = target == targets[1];
      const std::string verdict = listing ? "  " + bench::Verdict("at least 0.8", ratio >= 0.8) : "";
      std::printf("%6d %-12s %28s %10.2f%s\n", connections, target.substr(api.size()).c_str(),
                  bench::Spread(r).c_str(), ratio, verdict.c_str());
    }
  }
  return 0;
}
