// The shipped service binary for the benches that measure it adopted: it runs as `make run` starts it, on a
// fresh store file in the bench's folder, adopted through a fake registration service (which knows the
// register and hands out a token), its cloud link at a fake cloud on loopback, its prints going to a fake
// printer service of its own, without TLS, error tracker or APM, its console output in a file. Start waits until /ping answers; the destructor stops the service
// (SIGTERM) and waits for it.
//
// Get makes one plain HTTP/1.1 GET on a connection of its own.
//
// Thread safety: one bench thread.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "libs/platform/kv/temp_dir.h"
#include "testing/fake_printer/fake_printer.h"
#include "testing/http_fake/http_fake.h"

namespace bench_service {

inline const std::string kApi = "/api/onpremise/v1";

// SERVICE when set and not empty, else ../bin/onpremise-api beside this program's folder.
inline std::string Binary() {
  const char* setting = std::getenv("SERVICE");
  if (setting != nullptr && *setting != '\0') return setting;
  auto self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path().parent_path() / "bin" / "onpremise-api").string();
}

// A port that was free a moment ago on 127.0.0.1.
inline std::uint16_t FreePort() {
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::acceptor acceptor(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

// The status of GET `target` on 127.0.0.1:`port`, 0 when the service did not answer; the body in `body`
// when asked for.
inline unsigned Get(std::uint16_t port, const std::string& target, std::string* body = nullptr) {
  namespace http = boost::beast::http;
  boost::asio::io_context ioc;
  boost::beast::tcp_stream stream(ioc);
  boost::beast::error_code ec;
  stream.socket().connect({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
  if (ec) return 0;
  http::request<http::empty_body> request(http::verb::get, target, 11);
  request.set(http::field::host, "127.0.0.1");
  http::write(stream, request, ec);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response, ec);
  if (ec) return 0;
  if (body != nullptr) *body = std::move(response.body());
  return response.result_int();
}

// The fake registration service's answers that adopt the installation: the register is known and its
// token handed out.
inline void ServeAdoption(http_fake::Server& registration) {
  registration.SetHandler([](const http_fake::Request& r) {
    http_fake::Reply reply;
    if (r.Target.ends_with("/check_register")) {
      reply.Body = R"({"status":true})";
    } else if (r.Target.ends_with("/get_credentials")) {
      reply.Body = R"({"token":"bench-token","reassigned":false})";
    } else {
      reply.Status = 404;
    }
    return reply;
  });
}

class AdoptedService {
 public:
  explicit AdoptedService(platform::kv::TempDir& dir)
      : log_(dir.File("service.log")), store_(dir.File("bolt.db")), port_(FreePort()) {
    ServeAdoption(registration_);
  }
  AdoptedService(const AdoptedService&) = delete;
  AdoptedService& operator=(const AdoptedService&) = delete;
  ~AdoptedService() {
    if (pid_ <= 0 || reaped_) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }

  // Starts `binary` with its cloud link at `cloudAddress`: empty when /ping answered, else what went wrong.
  std::string Start(const std::string& binary, const std::string& cloudAddress) {
    const std::string listen = "127.0.0.1:" + std::to_string(port_);
    auto printer = fake_printer::FakePrinter::Start();
    if (!printer) return "fake printer: " + printer.error().Message();
    printer_ = std::move(*printer);
    pid_ = ::fork();
    if (pid_ < 0) return "fork failed";
    if (pid_ == 0) {
      ::setenv("DB_PATH", store_.c_str(), 1);
      ::setenv("SERVER_PORT_TESTING", listen.c_str(), 1);
      ::setenv("TARNO_CONNECTOR_GRPC_ADDRESS", cloudAddress.c_str(), 1);
      ::setenv("TARNO_CONNECTOR_REGISTRATION_API", registration_.Url().c_str(), 1);
      ::setenv("PRINT_SERVICE_CONNECTOR_GRPC", printer_->Address().c_str(), 1);
      ::setenv("USE_TLS", "false", 1);
      ::unsetenv("SENTRY_DSN");
      ::unsetenv("ELASTIC_APM_SERVER_URL");
      if (std::freopen(log_.c_str(), "w", stdout) == nullptr || std::freopen(log_.c_str(), "a", stderr) == nullptr) {
        std::_Exit(127);
      }
      ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    for (int i = 0; i < 400 && !reaped_; ++i) {
      if (Get(port_, kApi + "/ping") == 200) return "";
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      reaped_ = ::waitpid(pid_, nullptr, WNOHANG) == pid_;
    }
    return "the service " + binary + " did not come up";
  }

  // What the service wrote to its console so far.
  std::string Console() const {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  pid_t Pid() const { return pid_; }
  std::uint16_t Port() const { return port_; }
  const std::string& Store() const { return store_; }

 private:
  http_fake::Server registration_;
  std::unique_ptr<fake_printer::FakePrinter> printer_;
  std::string log_;
  std::string store_;
  std::uint16_t port_;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

}  // namespace bench_service
