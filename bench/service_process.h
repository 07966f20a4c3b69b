// The one way the C++ benches start the shipped service binary and know that it started (the shell benches
// have bench/service.sh for the same).
//
// The port: the service listens on 127.0.0.1:0, so the kernel hands it a port that is free; no bench picks
// a number that another process may hold. BENCH_SERVICE_LISTEN, when set and not empty, names the address
// instead (an IPv4 address with a port, e.g. 127.0.0.1:8000), to try a given port by hand.
//
// A service binary that is not there (building a bench's target alone does not build it) fails Start at
// once, naming the target to build.
//
// Started means: the process itself holds a listening TCP socket (test_support::ListeningPorts: its own
// descriptors matched with the listening sockets in /proc, so that another process listening on the same
// port is never taken for it) and GET /ping answers 200 there. The service inherits no descriptor of the
// bench's but its console, so none of the bench's fakes' listening sockets counts as its own. Start fails,
// saying why, when the process ends first (with its exit status), when nothing of it listens within the
// patience given or when /ping does not answer 200; the message ends with the last lines of the service's
// console.
//
// The service never outlives the bench: it is tied to the thread that started it (test_support::Launch)
// and gets SIGKILL when that ends without Stop (a crash, a kill).
//
// Thread safety: one bench thread per ServiceProcess, one that lives as long as the service should (the
// bench's main thread): the service dies with the thread that called Start.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testing/support/child_process.h"

namespace bench_service {

inline const std::string kApi = "/api/onpremise/v1";

// The status of GET `target` on 127.0.0.1:`port`, 0 when nothing answered; the body in `body` when asked for.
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

// What a bench starts the service with.
struct ServiceLaunch {
  std::string binary;
  std::string log;  // the console (standard output and error)
  std::vector<std::pair<std::string, std::string>> set;  // environment variables set
  std::vector<std::string> unset;                        // and cleared
};

class ServiceProcess {
 public:
  ServiceProcess() = default;
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;
  ~ServiceProcess() { Stop(); }

  // Starts the service and waits until it has started (see above): empty then, else what went wrong; a
  // service that did not start is stopped.
  std::string Start(const ServiceLaunch& launch, std::chrono::seconds patience = std::chrono::seconds(60)) {
    Stop();
    log_ = launch.log;
    if (::access(launch.binary.c_str(), X_OK) != 0) {
      return "no " + launch.binary + ": build it first (cmake --build build --target onpremise-api, or make build)";
    }
    const char* chosen = std::getenv("BENCH_SERVICE_LISTEN");
    const std::string listen = chosen != nullptr && *chosen != '\0' ? chosen : "127.0.0.1:0";
    std::vector<std::string> settings;
    for (const auto& [name, value] : launch.set) settings.push_back(name + "=" + value);
    settings.push_back("SERVER_PORT_TESTING=" + listen);
    // One open file behind both streams, appended to: an error line never overwrites an output line.
    const int console = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
    if (console < 0) return "cannot write the service's console to " + log_ + ": " + std::strerror(errno);
    auto launched = test_support::Launch(launch.binary, {launch.binary},
                                         test_support::EnvironmentWith(settings, launch.unset), console, console);
    ::close(console);
    if (!launched) return launch.binary + " did not start: " + launched.error().Message();
    pid_ = *launched;
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    for (;;) {
      if (!Running()) return failed(launch.binary + " did not start: it " + exitText() + " before it listened");
      for (std::uint16_t port : test_support::ListeningPorts(pid_)) {
        if (Get(port, kApi + "/ping") == 200) {
          port_ = port;
          return "";
        }
      }
      if (std::chrono::steady_clock::now() > giveUp) {
        const auto ports = test_support::ListeningPorts(pid_);
        std::string what = ports.empty() ? "held no listening socket"
                                         : "listened on port " + std::to_string(ports.front()) +
                                               " but GET /ping did not answer 200";
        Stop();
        return failed(launch.binary + " did not start: after " + std::to_string(patience.count()) + " s it " + what);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Stops the service (SIGTERM) and waits until it has exited.
  void Stop() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, &status_, 0);
    }
    pid_ = -1;
    reaped_ = false;
    port_ = 0;
  }

  bool Running() {
    if (pid_ <= 0 || reaped_) return false;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
  }

  // The running service's process id (-1 when stopped) and its port (0 when stopped).
  pid_t Pid() const { return reaped_ ? -1 : pid_; }
  std::uint16_t Port() const { return port_; }

  // What the service wrote to its console so far, and its last `lines` lines.
  std::string Console() const {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string ConsoleTail(std::size_t lines = 20) const {
    std::string log = Console();
    std::size_t at = log.size();
    for (std::size_t n = 0; n <= lines && at != std::string::npos && at > 0; ++n) at = log.rfind('\n', at - 1);
    return at == std::string::npos ? log : log.substr(at + 1);
  }

 private:
  std::string exitText() const {
    if (WIFEXITED(status_)) return "exited with status " + std::to_string(WEXITSTATUS(status_));
    if (WIFSIGNALED(status_)) return "was ended by signal " + std::to_string(WTERMSIG(status_));
    return "ended";
  }
  std::string failed(const std::string& what) {
    const std::string tail = ConsoleTail();
    pid_ = -1;
    reaped_ = false;
    return what + "; its console's last lines:\n" + tail;
  }

  std::string log_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
  std::uint16_t port_ = 0;
};

}  // namespace bench_service
