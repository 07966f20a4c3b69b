// The shipped service binary for the benches that measure it adopted: it runs as `make run` starts it, on a
// fresh store file in the bench's folder, adopted through a fake registration service (which knows the
// register and hands out a token), its cloud link at a fake cloud on loopback, its prints going to a fake
// printer service of its own, without TLS, error tracker or APM, its console output in a file. It listens on
// a port the kernel hands it, and Start returns once that process answers /ping there
// (bench/service_process.h); the destructor stops the service (SIGTERM) and waits for it.
//
// Get (bench/service_process.h) makes one plain HTTP/1.1 GET on a connection of its own.
//
// Thread safety: one bench thread.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/service_process.h"
#include "libs/platform/kv/temp_dir.h"
#include "testing/fake_cloud/registration.h"
#include "testing/fake_printer/fake_printer.h"
#include "testing/http_fake/http_fake.h"

namespace bench_service {

// SERVICE when set and not empty, else ../bin/onpremise-api beside this program's folder.
inline std::string Binary() {
  const char* setting = std::getenv("SERVICE");
  if (setting != nullptr && *setting != '\0') return setting;
  auto self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path().parent_path() / "bin" / "onpremise-api").string();
}

// The fake registration service's answers that adopt the installation: the register is known and its
// token handed out.
inline void ServeAdoption(http_fake::Server& registration) { fake_cloud::ServeAdoption(registration, "bench-token"); }

// The service's environment for a bench: its store, the cloud, the registration service and the printer
// service at the fakes, no TLS, and no error tracker (nor APM unless `apmServerUrl` names one).
inline ServiceLaunch AdoptedLaunch(const std::string& binary, const std::string& log, const std::string& store,
                                   const std::string& cloudAddress, const std::string& registrationUrl,
                                   const std::string& printerAddress, const std::string& apmServerUrl = {}) {
  ServiceLaunch launch;
  launch.binary = binary;
  launch.log = log;
  launch.set = {{"DB_PATH", store},
                {"TARNO_CONNECTOR_GRPC_ADDRESS", cloudAddress},
                {"TARNO_CONNECTOR_REGISTRATION_API", registrationUrl},
                {"PRINT_SERVICE_CONNECTOR_GRPC", printerAddress},
                {"USE_TLS", "false"}};
  launch.unset = {"SENTRY_DSN"};
  if (apmServerUrl.empty()) {
    launch.unset.push_back("ELASTIC_APM_SERVER_URL");
  } else {
    launch.set.emplace_back("ELASTIC_APM_SERVER_URL", apmServerUrl);
  }
  return launch;
}

class AdoptedService {
 public:
  explicit AdoptedService(platform::kv::TempDir& dir) : log_(dir.File("service.log")), store_(dir.File("bolt.db")) {
    ServeAdoption(registration_);
  }
  AdoptedService(const AdoptedService&) = delete;
  AdoptedService& operator=(const AdoptedService&) = delete;

  // Starts `binary` with its cloud link at `cloudAddress`: empty when it started, else what went wrong.
  std::string Start(const std::string& binary, const std::string& cloudAddress) {
    auto printer = fake_printer::FakePrinter::Start();
    if (!printer) return "fake printer: " + printer.error().Message();
    printer_ = std::move(*printer);
    return process_.Start(
        AdoptedLaunch(binary, log_, store_, cloudAddress, registration_.Url(), printer_->Address()));
  }

  // What the service wrote to its console so far.
  std::string Console() const { return process_.Console(); }

  pid_t Pid() const { return process_.Pid(); }
  std::uint16_t Port() const { return process_.Port(); }
  const std::string& Store() const { return store_; }

 private:
  http_fake::Server registration_;
  std::unique_ptr<fake_printer::FakePrinter> printer_;
  std::string log_;
  std::string store_;
  ServiceProcess process_;  // stopped first, while the fakes it talks to still serve
};

}  // namespace bench_service
