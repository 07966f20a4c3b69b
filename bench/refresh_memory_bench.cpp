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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/adopted_service.h"
#include "libs/platform/kv/temp_dir.h"
#include "testing/fake_cloud/catalogue.h"
#include "testing/fake_cloud/fake_cloud.h"

namespace {

namespace http = boost::beast::http;
namespace pb = ::TarnoEndpointAPI_gRPC;

int fail(const std::string& what) {
  std::fprintf(stderr, "refresh_memory_bench: %s\n", what.c_str());
  return 1;
}

// The same, followed by the service's console output (its folder goes away when the bench ends).
int failWithLog(const std::string& what, const bench_service::AdoptedService& service) {
  std::fprintf(stderr, "refresh_memory_bench: %s; the service said:\n%s\n", what.c_str(), service.Console().c_str());
  return 1;
}

long envNumber(const char* name, long fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atol(value) : fallback;
}

// A field of /proc/<pid>/status ("VmRSS", "Threads"), as its leading number (kB for sizes).
long procStatus(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

}  // namespace

int main() {
  const long refreshes = envNumber("REFRESHES", 300);
  const long nameBytes = envNumber("BUYER_NAME_BYTES", 1'000'000);
  const std::string service = bench_service::Binary();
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
  bench_service::AdoptedService adopted(dir);
  if (auto failed = adopted.Start(service, (*cloud)->Address()); !failed.empty()) return fail(failed);  // it names the service's last lines
  const pid_t pid = adopted.Pid();
  const std::uint16_t port = adopted.Port();
  const std::string store = adopted.Store();
  const std::string& api = bench_service::kApi;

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
    if (bench_service::Get(port, api + "/register/check") != 200) return failWithLog("register/check failed", adopted);
    if ((*cloud)->CallsTo("GetProducts").size() == before) return failWithLog("register/check ran no refresh", adopted);
    if (n == 1 || n == 10 || n % 100 == 0) report(n);
  }
  return 0;
}
