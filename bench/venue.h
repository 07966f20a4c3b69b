// The pieces of the benches that drive the shipped service binary as a venue runs it (tab_bench,
// issuing_bench), and their baselines.
//
// Venue::Start runs the service binary (SERVICE, else ../bin/onpremise-api beside the bench) on a fresh store
// file in a temporary folder, with the fake cloud, the fake printer service and a fake registration service
// on loopback, the error tracker and APM addresses cleared (a bench that reads the service's traces gives
// Start an APM server of its own). The installation is adopted the way a venue's is, through GET
// /register/check (credentials from the registration service, then the full download from the cloud), and
// the cloud link's command stream is up before Start returns. The cloud serves the
// catalogue of testing/fake_cloud/catalogue.h as a Slovenian register with sync on, a signing certificate,
// cash that is certified and the register's printer, so that issues are signed, pushed to the cloud and
// printed through the printer-service client to the fake printer. A bench that needs the cloud to serve
// more (its staff's rights, settings, rooms) changes it in the `configure` step of Start, before the
// service first asks.
//
// The service listens on a port the kernel hands it, and a start counts only once that process answers
// /ping there (bench/service_process.h); a start that fails says why, with the service's last console lines.
// A bench may put something between the service and the fake cloud (a forwarder it can freeze): Start's
// `dialVia` gets the fake cloud's address and returns the one the service dials (empty: it failed).
//
// Stop and Restart stop the service and start it again on the same store file (a bench writes records into
// the stopped service's file in between); it comes back adopted, its command stream open again, on a port
// of its own again (Port()).
//
// ServeVenue programs a fake cloud with that venue on its own, for a bench that downloads it into a store of
// its own without the service binary.
//
// Client is one keep-alive HTTP/1.1 connection to the service acting as the catalogue's employee.
// The baseline of raw durable commits is bench/raw_commits.h.
//
// Thread safety: a Venue's members may be called from any thread; a Client belongs to one thread.
#pragma once

#include <boost/asio/connect.hpp>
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/adopted_service.h"
#include "bench/raw_commits.h"
#include "bench/rounds.h"
#include "libs/platform/kv/temp_dir.h"
#include "testing/fake_cloud/catalogue.h"
#include "testing/fake_cloud/fake_cloud.h"
#include "testing/fake_cloud/venue.h"
#include "testing/fake_printer/fake_printer.h"
#include "testing/http_fake/http_fake.h"

namespace bench {

namespace http = boost::beast::http;

inline constexpr std::string_view kApi = "/api/onpremise/v1";
inline constexpr std::string_view kCashPaymentTypeId = fake_cloud::kVenueCashPaymentTypeId;
inline constexpr std::string_view kCardPaymentTypeId = fake_cloud::kVenueCardPaymentTypeId;
// The first product of the catalogue.
inline constexpr std::string_view kProductId = "d00000000000000000000001";
// The nil id: no table, no payment type.
inline constexpr std::string_view kNoTable = "000000000000000000000000";

struct Reply {
  unsigned status = 0;  // 0: no answer (the message says why)
  std::string body;
};

class Client {
 public:
  Client(std::uint16_t port, std::string employee) : port_(port), employee_(std::move(employee)) {}

  Reply Send(http::verb method, const std::string& target, std::string body = {}) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      boost::beast::error_code ec;
      if (!stream_) {
        stream_.emplace(ioc_);
        stream_->socket().connect({boost::asio::ip::make_address("127.0.0.1"), port_}, ec);
        if (ec) {
          stream_.reset();
          return {0, "connect: " + ec.message()};
        }
        stream_->socket().set_option(boost::asio::ip::tcp::no_delay(true));
      }
      http::request<http::string_body> request(method, std::string(kApi) + target, 11);
      request.set(http::field::host, "127.0.0.1");
      request.set("User", employee_);
      if (!body.empty()) request.set(http::field::content_type, "application/json");
      request.body() = body;
      request.prepare_payload();
      http::write(*stream_, request, ec);
      // A day's bill list runs to tens of megabytes: no limit on the body.
      http::response_parser<http::string_body> parser;
      parser.body_limit(boost::none);
      if (!ec) http::read(*stream_, buffer_, parser, ec);
      if (!ec) {
        auto response = parser.release();
        if (!response.keep_alive()) stream_.reset();
        return {response.result_int(), std::move(response.body())};
      }
      // The service may close an idle connection between rounds: one fresh try.
      stream_.reset();
      buffer_.clear();
      if (attempt == 1) return {0, ec.message()};
    }
    return {0, "unreachable"};
  }

 private:
  std::uint16_t port_;
  std::string employee_;
  boost::asio::io_context ioc_;
  std::optional<boost::beast::tcp_stream> stream_;
  boost::beast::flat_buffer buffer_;
};

// The uuids of the bills in an answer that is a bill, a list of bills or an object with the list under
// "bills".
inline std::vector<std::string> BillUuids(const std::string& body) {
  std::vector<std::string> out;
  boost::system::error_code ec;
  auto value = boost::json::parse(body, ec);
  if (ec) return out;
  if (const auto* o = value.if_object(); o != nullptr && o->contains("bills")) value = o->at("bills");
  auto take = [&](const boost::json::value& bill) {
    if (const auto* o = bill.if_object(); o != nullptr && o->contains("uuid") && o->at("uuid").is_string()) {
      out.emplace_back(o->at("uuid").as_string());
    }
  };
  if (value.is_array()) {
    for (const auto& bill : value.as_array()) take(bill);
  } else {
    take(value);
  }
  return out;
}

// A bill opened without a table, with the product once on it: the bill's uuid and total, or the failure.
struct OpenedBill {
  std::string uuid;
  std::int64_t total = 0;
  std::string failure;
};

// Opens a bill without a table; its uuid, or the failure.
inline OpenedBill NewBill(Client& client) {
  OpenedBill out;
  auto before = client.Send(http::verb::get, "/bills/" + std::string(kNoTable) + "/new");
  auto uuids = BillUuids(before.body);
  if (before.status != 200 || uuids.empty()) {
    out.failure = "GET new bill answered " + std::to_string(before.status) + " " + before.body.substr(0, 300);
    return out;
  }
  // The new bill is the one the answer lists last.
  out.uuid = uuids.back();
  return out;
}

// Adds the product once to the bill NewBill opened and takes its new total; empty, or the failure.
inline std::string AddProduct(Client& client, OpenedBill& bill) {
  auto added = client.Send(http::verb::post, "/bills/" + bill.uuid + "/" + std::string(kProductId), "{}");
  boost::system::error_code ec;
  auto answer = boost::json::parse(added.body, ec);
  const boost::json::object* answered = nullptr;
  if (!ec && answer.is_object()) {
    const auto& o = answer.as_object();
    answered = o.contains("bill") ? o.at("bill").if_object() : &o;
  }
  if (added.status != 200 || answered == nullptr || !answered->contains("total_price")) {
    return "adding the product answered " + std::to_string(added.status) + " " + added.body.substr(0, 300);
  }
  bill.total = answered->at("total_price").to_number<std::int64_t>();
  return "";
}

// Opens a bill without a table and adds the product once.
inline OpenedBill OpenBill(Client& client) {
  OpenedBill out = NewBill(client);
  if (out.failure.empty()) out.failure = AddProduct(client, out);
  return out;
}

// Pays the opened bill's total in cash; empty, or the failure.
inline std::string PayInCash(Client& client, const OpenedBill& bill) {
  const std::string payment = R"({"bill_uuid":")" + bill.uuid + R"(","payment_type_id":")" +
                              std::string(kCashPaymentTypeId) + R"(","amount":)" + std::to_string(bill.total) + "}";
  auto paid = client.Send(http::verb::post, "/payment_types/process_payment", payment);
  if (paid.status != 200) return "the payment answered " + std::to_string(paid.status) + " " + paid.body.substr(0, 300);
  return "";
}

// The venue the fake cloud serves (testing/fake_cloud/venue.h).
using fake_cloud::ServeVenue;
using fake_cloud::VenueCashRegister;

class Venue {
 public:
  static std::unique_ptr<Venue> Start(std::string& failure) { return Start(failure, {}); }

  // The same, with configure(cloud) run after the venue's own programming and before the service starts, the
  // service's traces sent to the APM server at `apmServerUrl` when it is not empty, and its cloud link dialled
  // at dialVia(the fake cloud's address) when dialVia is given.
  static std::unique_ptr<Venue> Start(std::string& failure,
                                      const std::function<void(fake_cloud::FakeCloud&)>& configure,
                                      std::string apmServerUrl = {},
                                      const std::function<std::string(const std::string&)>& dialVia = {}) {
    auto venue = std::unique_ptr<Venue>(new Venue());
    venue->apmServerUrl_ = std::move(apmServerUrl);
    if (!venue->start(failure, configure, dialVia)) return nullptr;
    return venue;
  }

  ~Venue() { Stop(); }

  // The cash register the cloud serves (VenueCashRegister).
  static TarnoEndpointAPI_gRPC::CashRegisterWithBusinessUnit CashRegister() { return VenueCashRegister(); }

  // Stops the service (SIGTERM) and waits until it has exited; its store file stays.
  void Stop() { process_.Stop(); }

  // Starts the service again on the same store file, as Start left it configured: true once /ping answers
  // and the cloud link's command stream is open again.
  bool Restart(std::string& failure) {
    Stop();
    if (!launch(failure)) return false;
    if (!cloud_->WaitForExchange(std::chrono::seconds(30), streams_)) {
      return (failure = "the cloud link's command stream did not come up again:\n" + Log(), false);
    }
    ++streams_;
    return true;
  }

  // The running service's process id (-1 when stopped) and its store file.
  pid_t Pid() const { return process_.Pid(); }
  const std::string& Store() const { return store_; }

  // The port the running service listens on: the kernel's choice, another one after each Restart.
  std::uint16_t Port() const { return process_.Port(); }
  const std::string& Employee() const { return employee_; }
  const std::string& Folder() const { return folder_; }
  const std::string& Service() const { return service_; }
  fake_cloud::FakeCloud& Cloud() { return *cloud_; }
  fake_printer::FakePrinter& Printer() { return *printer_; }
  // The service's console output so far, and its last `lines` lines.
  std::string Log() const { return process_.Console(); }
  std::string LogTail(std::size_t lines = 20) const { return process_.ConsoleTail(lines); }
  // The error reports the service echoed on its console.
  long Reports() const {
    std::ifstream in(log_);
    long count = 0;
    for (std::string line; std::getline(in, line);) count += line.starts_with("[SENTRY CONSOLE]");
    return count;
  }
  bool Running() { return process_.Running(); }

 private:
  Venue() = default;

  bool start(std::string& failure, const std::function<void(fake_cloud::FakeCloud&)>& configure,
             const std::function<std::string(const std::string&)>& dialVia) {
    service_ = bench_service::Binary();
    employee_ = std::string(fake_cloud::kCatalogueEmployeeId);
    folder_ = dir_.Path().string();
    log_ = dir_.File("service.log");
    auto cloud = fake_cloud::FakeCloud::Start();
    if (!cloud) return (failure = "fake cloud: " + cloud.error().Message(), false);
    cloud_ = std::move(*cloud);
    ServeVenue(*cloud_);
    if (configure) configure(*cloud_);
    cloudAddress_ = dialVia ? dialVia(cloud_->Address()) : cloud_->Address();
    if (cloudAddress_.empty()) return (failure = "no address to dial the fake cloud at", false);
    auto printer = fake_printer::FakePrinter::Start();
    if (!printer) return (failure = "fake printer: " + printer.error().Message(), false);
    printer_ = std::move(*printer);
    bench_service::ServeAdoption(registration_);
    store_ = dir_.File("bolt.db");
    if (!launch(failure)) return false;
    Client client(Port(), employee_);
    auto adopted = client.Send(http::verb::get, "/register/check");
    if (adopted.status != 200) {
      return (failure = "adoption answered " + std::to_string(adopted.status) + " " + adopted.body + "\n" + Log(),
              false);
    }
    if (!cloud_->WaitForExchange(std::chrono::seconds(30))) {
      return (failure = "the cloud link's command stream did not come up:\n" + Log(), false);
    }
    streams_ = 1;
    return true;
  }

  // Starts the service binary on the store file: true once it has started (bench/service_process.h).
  bool launch(std::string& failure) {
    failure = process_.Start(bench_service::AdoptedLaunch(service_, log_, store_, cloudAddress_,
                                                          registration_.Url(), printer_->Address(), apmServerUrl_));
    return failure.empty();
  }

  platform::kv::TempDir dir_;
  std::string service_, employee_, folder_, log_, store_, apmServerUrl_, cloudAddress_;
  std::unique_ptr<fake_cloud::FakeCloud> cloud_;
  std::unique_ptr<fake_printer::FakePrinter> printer_;
  http_fake::Server registration_;
  bench_service::ServiceProcess process_;  // stopped first, while the fakes it talks to still serve
  std::size_t streams_ = 0;  // the command streams the service opened so far
};

// What a closed-loop load measured: answers per second, each answer's milliseconds, and the first answer
// that was not what the load expected (empty when there was none; the load stops at it).
struct Load {
  double perSecond = 0;
  std::vector<double> millis;
  std::string failure;
};

// One request of a load.
struct LoadRequest {
  http::verb method;
  std::string target;
  std::string body;
};

// `clients` connections at once, each sending next(client) and waiting for the answer, until next gives
// nothing; an answer that is not 200 or that `expected` refuses ends the load.
template <class Next, class Expected>
Load Drive(std::uint16_t port, const std::string& employee, int clients, Next next, Expected expected) {
  Load out;
  std::mutex mu;
  std::atomic<bool> failed{false};
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      Client client(port, employee);
      std::vector<double> mine;
      while (!failed) {
        std::optional<LoadRequest> request = next(c);
        if (!request) break;
        const auto sent = Clock::now();
        auto reply = client.Send(request->method, request->target, request->body);
        const double took = MillisSince(sent);
        if (reply.status != 200 || !expected(reply.body)) {
          std::lock_guard lock(mu);
          if (!failed.exchange(true)) {
            out.failure = std::string(http::to_string(request->method)) + " " + request->target + " answered " +
                          std::to_string(reply.status) + " " + reply.body.substr(0, 300);
          }
          return;
        }
        mine.push_back(took);
      }
      std::lock_guard lock(mu);
      out.millis.insert(out.millis.end(), mine.begin(), mine.end());
    });
  }
  for (auto& thread : threads) thread.join();
  out.perSecond = static_cast<double>(out.millis.size()) / std::chrono::duration<double>(Clock::now() - start).count();
  return out;
}

}  // namespace bench
