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
// A bench may put something between the service and the fake cloud (a forwarder it can freeze): Start's
// `dialVia` gets the fake cloud's address and returns the one the service dials (empty: it failed).
//
// Stop and Restart stop the service and start it again on the same store file (a bench writes records into
// the stopped service's file in between); it comes back adopted, its command stream open again.
//
// ServeVenue programs a fake cloud with that venue on its own, for a bench that downloads it into a store of
// its own without the service binary.
//
// Client is one keep-alive HTTP/1.1 connection to the service acting as the catalogue's employee.
// The baseline of raw durable commits is bench/raw_commits.h.
//
// Thread safety: a Venue's members may be called from any thread; a Client belongs to one thread.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "libs/CommonLib/Fiscalization/test_keys.h"
#include "libs/platform/kv/temp_dir.h"
#include "testing/fake_cloud/catalogue.h"
#include "testing/fake_cloud/fake_cloud.h"
#include "testing/fake_printer/fake_printer.h"
#include "testing/http_fake/http_fake.h"

namespace bench {

namespace http = boost::beast::http;

inline constexpr std::string_view kApi = "/api/onpremise/v1";
inline constexpr std::string_view kCashPaymentTypeId = "00000000000000000000c0e1";
inline constexpr std::string_view kCardPaymentTypeId = "00000000000000000000c0e2";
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

// The cash register the venue's cloud serves: the catalogue's, as a Slovenian register with sync on.
inline TarnoEndpointAPI_gRPC::CashRegisterWithBusinessUnit VenueCashRegister() {
  auto cashRegister = fake_cloud::CatalogueCashRegister(true);
  cashRegister.set_country(1);
  cashRegister.set_client_tax_number(12345678);
  cashRegister.mutable_business_unit()->set_business_unit_code("PP1");
  return cashRegister;
}

// Programs `cloud` with the venue: the catalogue with that register, its signing certificate (the 2048-bit
// test key), cash and card as certified payment types, the register's printer, its configuration and the
// tips configuration. A full download from it leaves a store as an adopted venue's.
inline void ServeVenue(fake_cloud::FakeCloud& cloud) {
  namespace pb = ::TarnoEndpointAPI_gRPC;
  fake_cloud::ServeCatalogue(cloud, 3, true);
  const auto cashRegister = VenueCashRegister();
  cloud.SetReply("GetCashRegister", cashRegister);
  pb::Certificate certificate;
  certificate.set_id("00000000000000000000c0f1");
  certificate.set_private_key_pkcs8(Fiscalization::testing::kRsaKeyPkcs8);
  certificate.set_valid_until(4102444800);  // 2100
  cloud.SetReply("GetCertificate", certificate);
  pb::PaymentTypes paymentTypes;
  for (auto [id, name] : {std::pair{kCashPaymentTypeId, "Cash"}, std::pair{kCardPaymentTypeId, "Card"}}) {
    auto* type = paymentTypes.add_payment_types();
    type->set_id(std::string(id));
    type->set_name(name);
    type->set_active(true);
    type->set_tax_certification(true);
    type->set_additional_options("{}");
  }
  cloud.SetReply("GetPaymentTypes", paymentTypes);
  pb::PrinterConfigs printers;
  auto* printer = printers.add_printer_configs();
  printer->set_id(std::string(fake_cloud::kCataloguePrinterId));
  printer->set_name("Bar");
  printer->set_interface_type(1);
  printer->set_interface("usb://front");
  printer->set_cash_register(std::string(fake_cloud::kCatalogueCashRegisterId));
  printer->set_business_unit_id(cashRegister.business_unit().id());
  cloud.SetReply("GetPrinterConfigs", printers);
  // Adding an item reads the register's configuration.
  pb::cashRegisterConfiguration configuration;
  configuration.set_id("00000000000000000000c0f2");
  cloud.SetReply("GetCashRegisterConfiguration", configuration);
  // Issuing reads the tips configuration.
  pb::Tip tips;
  tips.set_automatic_payment_type_id(std::string(kNoTable));
  cloud.SetReply("GetTipsConfiguration", tips);
}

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
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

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
  pid_t Pid() const { return pid_; }
  const std::string& Store() const { return store_; }

  std::uint16_t Port() const { return port_; }
  const std::string& Employee() const { return employee_; }
  const std::string& Folder() const { return folder_; }
  const std::string& Service() const { return service_; }
  fake_cloud::FakeCloud& Cloud() { return *cloud_; }
  fake_printer::FakePrinter& Printer() { return *printer_; }
  // The service's console output so far.
  std::string Log() const {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Its last `lines` lines.
  std::string LogTail(std::size_t lines = 20) const {
    std::string log = Log();
    std::size_t at = log.size();
    for (std::size_t n = 0; n <= lines && at != std::string::npos && at > 0; ++n) at = log.rfind('\n', at - 1);
    return at == std::string::npos ? log : log.substr(at + 1);
  }
  // The error reports the service echoed on its console.
  long Reports() const {
    std::ifstream in(log_);
    long count = 0;
    for (std::string line; std::getline(in, line);) count += line.starts_with("[SENTRY CONSOLE]");
    return count;
  }
  bool Running() { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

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
    port_ = bench_service::FreePort();
    store_ = dir_.File("bolt.db");
    if (!launch(failure)) return false;
    Client client(port_, employee_);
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

  // Starts the service binary on the store file: true once /ping answers.
  bool launch(std::string& failure) {
    const std::string listen = "127.0.0.1:" + std::to_string(port_);
    pid_ = ::fork();
    if (pid_ < 0) return (failure = "fork", false);
    if (pid_ == 0) {
      ::setenv("DB_PATH", store_.c_str(), 1);
      ::setenv("SERVER_PORT_TESTING", listen.c_str(), 1);
      ::setenv("TARNO_CONNECTOR_GRPC_ADDRESS", cloudAddress_.c_str(), 1);
      ::setenv("TARNO_CONNECTOR_REGISTRATION_API", registration_.Url().c_str(), 1);
      ::setenv("PRINT_SERVICE_CONNECTOR_GRPC", printer_->Address().c_str(), 1);
      ::setenv("USE_TLS", "false", 1);
      ::unsetenv("SENTRY_DSN");
      if (apmServerUrl_.empty()) {
        ::unsetenv("ELASTIC_APM_SERVER_URL");
      } else {
        ::setenv("ELASTIC_APM_SERVER_URL", apmServerUrl_.c_str(), 1);
      }
      if (std::freopen(log_.c_str(), "w", stdout) == nullptr || std::freopen(log_.c_str(), "a", stderr) == nullptr) {
        std::_Exit(127);
      }
      ::execl(service_.c_str(), service_.c_str(), static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    Client client(port_, employee_);
    bool up = false;
    for (int i = 0; i < 400 && !up && Running(); ++i) {
      up = client.Send(http::verb::get, "/ping").status == 200;
      if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!up) return (failure = "the service " + service_ + " did not come up:\n" + Log(), false);
    return true;
  }

  platform::kv::TempDir dir_;
  std::string service_, employee_, folder_, log_, store_, apmServerUrl_, cloudAddress_;
  std::unique_ptr<fake_cloud::FakeCloud> cloud_;
  std::unique_ptr<fake_printer::FakePrinter> printer_;
  http_fake::Server registration_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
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
