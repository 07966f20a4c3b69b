// The service's entry point. It takes no arguments; settings come from the environment.
//
// Start-up creates every long-lived object once, in a fixed order, and they live until the process ends:
// the error tracker and tracer, the store, the shared status object, the cloud link, the printer-service
// client, the print dispatcher, the localisation bundle, the business-logic controller and the HTTP
// controller. The cloud link starts before the business logic exists: for an adopted installation it dials
// and runs its first download then, so HTTP serves only after that; its hooks into the business logic are
// wired right after, and it sends change notices once the HTTP server (and with it the WebSocket hub) runs.
// An interrupt (SIGINT or SIGTERM) after the stop watcher is armed stops the service in order: the HTTP
// server stops accepting and finishes its requests (at most 3 s), the store is closed, pending error
// reports are flushed (at most 5 s), and the process exits with status 1. A start-up that fails says why on
// the error output and exits with status 1 after the same close and flush. Console output is buffered and
// written out a few times a second, and in full before the process exits either way.
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/sentry/capture.h"
#include "libs/platform/sentry/client.h"
#include "libs/platform/time/time.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/core/tab_pushes.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/foundation/Localization/message_bundle.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"
#include "onpremise-api/gRPCLogicPrinterService/printer_service_client.h"
#include "onpremise-api/services/PrintRequest/print_dispatcher.h"
#include "onpremise-api/services/SentryTags/sentry_tags.h"

namespace {

constexpr int kExitStatus = 1;
constexpr auto kReportFlushTimeout = std::chrono::seconds(5);
constexpr auto kTraceFlushTimeout = std::chrono::seconds(1);

// A variable that is present counts as set, even when empty.
std::string envOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

// Console output: one buffer for stdout, written out when full, kFlushInterval after a line at the latest, and
// at the end of the process. A request's log line then costs no system call, and lines keep the order in
// which they were printed, since every line goes through the same stream.
constexpr std::size_t kStdoutBuffer = 64 * 1024;
constexpr auto kFlushInterval = std::chrono::milliseconds(250);

void bufferStdout() {
  std::setvbuf(stdout, nullptr, _IOFBF, kStdoutBuffer);
  std::thread([] {
    for (;;) {
      std::this_thread::sleep_for(kFlushInterval);
      std::fflush(stdout);
    }
  }).detach();
}

// Every connection holds a descriptor: the soft limit goes up to the hard one, so that the number of
// clients the service can hold is the system's, not the shell's default.
void raiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) std::fprintf(stderr, "raising the descriptor limit failed\n");
}

// glibc raises its mmap threshold to the largest block freed so far (up to 32 MiB) and its trim threshold to
// twice that. After one record of a few megabytes, every arena (one per thread that ran at the same time as
// others: a full refresh runs some thirty) keeps that much free heap at its top, which neither free nor
// malloc_trim gives back outside the main arena, and resident memory grows with each refresh. Setting both
// thresholds keeps glibc's defaults and switches the raising off: blocks from 128 KiB are mapped and go
// back to the system when freed, and an arena gives back what lies free at its top beyond 128 KiB.
void pinAllocatorThresholds() {
  constexpr int kThreshold = 128 * 1024;
  if (mallopt(M_MMAP_THRESHOLD, kThreshold) != 1 || mallopt(M_TRIM_THRESHOLD, kThreshold) != 1) {
    std::fprintf(stderr, "pinning the allocator's thresholds failed\n");
  }
}

// The interrupt queue: the signal handler writes one byte, the stop watcher reads the first.
int interruptPipe[2] = {-1, -1};

void onInterrupt(int) {
  const char byte = 1;
  const int saved = errno;
  [[maybe_unused]] auto written = write(interruptPipe[1], &byte, 1);
  errno = saved;
}

platform::Result<void> subscribeInterrupts() {
  if (pipe2(interruptPipe, O_CLOEXEC) != 0) return platform::Fail("interrupt queue: pipe failed");
  // A full pipe means an interrupt is already queued; later ones are dropped rather than block the handler.
  fcntl(interruptPipe[1], F_SETFL, O_NONBLOCK);
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (sigaction(SIGINT, &action, nullptr) != 0 || sigaction(SIGTERM, &action, nullptr) != 0) {
    return platform::Fail("interrupt queue: sigaction failed");
  }
  return {};
}

void waitForInterrupt() {
  char byte = 0;
  while (read(interruptPipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
}

int startUpFailed(const std::string& what, const platform::Error& err) {
  std::fflush(stdout);  // what was printed before comes first on a shared console
  std::fprintf(stderr, "start-up failed: %s: %s\n", what.c_str(), err.Message().c_str());
  return kExitStatus;
}

// Start-up, serving and the stop; the store is handed out so that leaving closes it whatever happens.
int run(std::shared_ptr<BoltDB::BoltDB>& store) {
  const platform::Context background = platform::Context::Background();

  // The store reports its own failures.
  auto opened = BoltDB::BoltDB::New();
  if (!opened) return startUpFailed("opening the store", opened.error());
  store = *opened;
  if (auto initialised = store->Init(); !initialised) {
    return startUpFailed("initialising the store", initialised.error());
  }
  SentryTags::Set(*store, *store);

  auto status = std::make_shared<MutexLock::SharedStatus>();

  // Never destroyed: its threads run until the process ends.
  auto* cloudLink = new gRPCLogic::CloudLink(store, status);
  cloudLink->Start(background);
  const std::shared_ptr<Seams::CloudLink> cloud(cloudLink, [](Seams::CloudLink*) {});
  // One printer-service client serves the print dispatcher (and, for jobs another register relays through
  // the cloud, the cloud link's print command once it exists).
  auto printerService = std::make_shared<const gRPCLogicPrinterService::PrinterServiceClient>();
  auto printRequest = std::make_shared<PrintRequest::PrintDispatcher>(printerService, cloud, store);
  // The service does not run without its texts; the bundle has reported its failure.
  auto localization = Localization::New();
  if (!localization) return startUpFailed("loading the texts", localization.error());
  auto logic = Logic::NewController(background, Logic::Collaborators{
                                                    .db = store,
                                                    .RegistrationConnector =
                                                        envOr("TARNO_CONNECTOR_REGISTRATION_API", "noaddress"),
                                                    .RegistrationJWT = envOr("TARNO_CONNECTOR_REGISTRATION_JWT", ""),
                                                    .grpc = cloud,
                                                    .printRequest = printRequest,
                                                    .mutexLock = status,
                                                    .localization = *localization,
                                                });
  // NewController has reported its failure.
  if (!logic) return startUpFailed("creating the business logic", logic.error());
  (*logic)->Area<Logic::Link>().EnableIntervalChecking(background);
  // The cloud link calls back into the business logic through these; the sync round joins them with the
  // scheduler.
  cloudLink->SetHooks(Seams::CloudHooks{
      .syncWithCloud = [c = *logic](const platform::Context& ctx, bool sendToAll) {
        return c->Area<Logic::Link>().SyncDataWithCloud(ctx, sendToAll);
      },
      .startIntervalSync = [c = *logic](const platform::Context& ctx) {
        c->Area<Logic::Link>().StartIntervalChecking(ctx);
      },
      .printWoltOrder = [c = *logic](const platform::Context& ctx, const std::string& database, bool firstTime,
                                     const DataStructures::WoltOrderBill& order) {
        return c->Area<Logic::Delivery>().PrintWoltOrderOnPrinter(ctx, database, order, firstTime);
      },
      .pushOpenedTable = [c = *logic](const DataStructures::OpenTable& table) {
        c->Area<Logic::TabPushes>().startTabPush(table, "updateTable");
      },
      .initFuncs = {[c = *logic](const platform::Context& ctx) {
                      return c->Area<Logic::Payments>().InitPaymentProvider(ctx);
                    },
                    [c = *logic](const platform::Context& ctx) {
                      return c->Area<Logic::Forecourt>().InitDOMSController(ctx);
                    },
                    [c = *logic](const platform::Context& ctx) {
                      return c->Area<Logic::Tabs>().DeleteOrphanedBillsAndTables(ctx);
                    }},
  });

  // Never destroyed: requests still running when the process ends may hold it.
  auto* http = new HTTP_API::ApiServer(*logic);

  if (auto subscribed = subscribeInterrupts(); !subscribed) return startUpFailed("signals", subscribed.error());
  if (auto started = http->Start(background); !started) return startUpFailed("HTTP server", started.error());
  // Stopping begins only once the start has returned: an interrupt that comes during the start waits
  // in the queue, and the stop never meets a server still being built.
  auto stopped = std::make_shared<std::promise<void>>();
  auto done = stopped->get_future();
  std::thread([http, stopped] {
    waitForInterrupt();
    http->Stop();
    stopped->set_value();
  }).detach();
  cloudLink->AddWebSocketHub([hub = http->Hub()](std::string type, std::string id) {
    hub->BroadcastMessage(std::move(type), std::move(id));
  });

  done.wait();
  return kExitStatus;
}

}  // namespace

int main() {
  pinAllocatorThresholds();
  bufferStdout();
  raiseDescriptorLimit();
  // The local zone is settled before anything reads the clock: a TZ that names no zone is said now, at
  // start-up, not at the first bill it would sign.
  (void)platform::Zone::Local();

  if (auto r = platform::sentry::Init(platform::sentry::OptionsFromEnvironment()); !r) {
    std::printf("sentry.Init: %s\n", r.error().Message().c_str());
  }
  if (auto r = platform::tracing::Init(platform::tracing::OptionsFromEnvironment()); !r) {
    std::printf("tracing.Init: %s\n", r.error().Message().c_str());
  }
  platform::sentry::SetTag("VERSION", envOr("VERSION", "dev"));
  platform::sentry::SetTag("ENVIRONMENT", envOr("ENVIRONMENT", "dev"));

  std::shared_ptr<BoltDB::BoltDB> store;
  int status = kExitStatus;
  std::string fault;
  try {
    status = run(store);
  } catch (const std::exception& e) {
    fault = e.what();
  } catch (...) {
    fault = "unknown fault";
  }

  // Leaving: the store first, then the fault, then the reports still queued.
  if (store) {
    if (auto closed = store->Close(); !closed) platform::sentry::CaptureException(closed.error());
  }
  if (!fault.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "fault: %s\n", fault.c_str());
    platform::sentry::CaptureException(platform::Error::New("fault: " + fault));
    status = kExitStatus;
  }
  platform::sentry::Flush(kReportFlushTimeout);
  platform::tracing::Flush(kTraceFlushTimeout);
  std::fflush(stdout);
  std::fflush(stderr);
  // Threads of requests cut by the stop may still run; nothing is torn down under them.
  std::_Exit(status);
}
