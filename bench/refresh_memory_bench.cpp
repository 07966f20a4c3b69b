// Resident memory of the shipped service across full refreshes. The service binary runs as `make run` starts
// it, on a fresh store file, adopted through a fake registration service, its cloud link at the fake cloud on
// loopback; the cloud serves a small catalogue and one buyer whose name is BUYER_NAME_BYTES long (default
// 1,000,000; 0 serves no buyer). Each GET /api/onpremise/v1/register/check of an adopted installation dials
// the cloud anew and runs a full refresh. Printed from /proc after 1, 10 and every 100 refreshes, up to
// REFRESHES (default 300): the service's VmRSS with its anonymous and file-backed parts (the store's map is
// file-backed), its thread count, and the store file's size.
//
//   refresh_memory_bench            SERVICE=<binary> measures another build (default: ../bin/onpremise-api
//                                   beside this program's folder)
// Command-line arguments are ignored (run.sh passes Google Benchmark's).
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
#include <vector>

#include "libs/platform/kv/temp_dir.h"
#include "testing/fake_cloud/catalogue.h"
#include "testing/fake_cloud/fake_cloud.h"
#include "testing/http_fake/http_fake.h"

namespace {

namespace http = boost::beast::http;
namespace pb = ::TarnoEndpointAPI_gRPC;

int fail(const std::string& what) {
  std::fprintf(stderr, "refresh_memory_bench: %s\n", what.c_str());
  return 1;
}

// The same, followed by the service's console output (its folder goes away when the bench ends).
int failWithLog(const std::string& what, const std::string& log) {
  std::ifstream in(log);
  std::fprintf(stderr, "refresh_memory_bench: %s; the service said:\n%s\n", what.c_str(),
               std::string(std::istreambuf_iterator<char>(in), {}).c_str());
  return 1;
}

long envNumber(const char* name, long fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atol(value) : fallback;
}

// A port that was free a moment ago on 127.0.0.1.
std::uint16_t freePort() {
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::acceptor acceptor(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

// The status of GET `target`, 0 when the service did not answer.
unsigned get(std::uint16_t port, const std::string& target) {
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
  return ec ? 0 : response.result_int();
}

// A field of /proc/<pid>/status ("VmRSS", "Threads"), as its leading number (kB for sizes).
long procStatus(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

std::string defaultService() {
  auto self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path().parent_path() / "bin" / "onpremise-api").string();
}

}  // namespace

int main() {
  const long refreshes = envNumber("REFRESHES", 300);
  const long nameBytes = envNumber("BUYER_NAME_BYTES", 1'000'000);
  const char* serviceSetting = std::getenv("SERVICE");
  const std::string service = serviceSetting != nullptr ? serviceSetting : defaultService();
  platform::kv::TempDir dir;

  auto cloud = fake_cloud::FakeCloud::Start();
  if (!cloud) return fail(cloud.error().Message());
  fake_cloud::ServeCatalogue(**cloud);
  if (nameBytes > 0) {
    pb::GetBuyersDeltaResponse page;
    auto* buyer = page.add_buyers();
    buyer->set_id("0000000000000000000000b1");
    buyer->set_name(std::string(static_cast<std::size_t>(nameBytes), 'n'));
    buyer->set_predefined_discount_id("000000000000000000000000");
    (*cloud)->SetReply("GetBuyersDelta", page);
  }
  http_fake::Server registration;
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

  const std::uint16_t port = freePort();
  const std::string listen = "127.0.0.1:" + std::to_string(port);
  const std::string log = dir.File("service.log");
  const std::string store = dir.File("bolt.db");
  const pid_t pid = ::fork();
  if (pid < 0) return fail("fork");
  if (pid == 0) {
    ::setenv("DB_PATH", store.c_str(), 1);
    ::setenv("SERVER_PORT_TESTING", listen.c_str(), 1);
    ::setenv("TARNO_CONNECTOR_GRPC_ADDRESS", (*cloud)->Address().c_str(), 1);
    ::setenv("TARNO_CONNECTOR_REGISTRATION_API", registration.Url().c_str(), 1);
    ::setenv("USE_TLS", "false", 1);
    ::unsetenv("SENTRY_DSN");
    ::unsetenv("ELASTIC_APM_SERVER_URL");
    if (std::freopen(log.c_str(), "w", stdout) == nullptr || std::freopen(log.c_str(), "a", stderr) == nullptr) {
      std::_Exit(127);
    }
    ::execl(service.c_str(), service.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  struct Reaper {
    pid_t pid;
    bool reaped = false;
    ~Reaper() {
      if (reaped) return;
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{pid};

  const std::string api = "/api/onpremise/v1";
  bool up = false;
  for (int i = 0; i < 400 && !up && !reaper.reaped; ++i) {
    up = get(port, api + "/ping") == 200;
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reaper.reaped = ::waitpid(pid, nullptr, WNOHANG) == pid;
  }
  if (!up) return failWithLog("the service " + service + " did not come up", log);

  std::printf("service %s, buyer name %ld bytes, %ld refreshes\n", service.c_str(), nameBytes, refreshes);
  auto report = [&](long n) {
    std::error_code ec;
    const auto storeBytes = std::filesystem::file_size(store, ec);
    std::printf("%10ld %12ld %12ld %12ld %8ld %12ld\n", n, procStatus(pid, "VmRSS"), procStatus(pid, "RssAnon"),
                procStatus(pid, "RssFile"), procStatus(pid, "Threads"), ec ? -1L : static_cast<long>(storeBytes / 1024));
    std::fflush(stdout);
  };
  std::printf("%10s %12s %12s %12s %8s %12s\n", "refreshes", "VmRSS kB", "RssAnon kB", "RssFile kB", "threads",
              "store kB");
  report(0);
  for (long n = 1; n <= refreshes; ++n) {
    const auto before = (*cloud)->CallsTo("GetProducts").size();
    if (get(port, api + "/register/check") != 200) return failWithLog("register/check failed", log);
    if ((*cloud)->CallsTo("GetProducts").size() == before) return failWithLog("register/check ran no refresh", log);
    if (n == 1 || n == 10 || n % 100 == 0) report(n);
  }
  return 0;
}
