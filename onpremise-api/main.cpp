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
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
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
//
// glibc makes up to eight arenas per processor, and an arena keeps the pages of what was freed in it for
// its own next allocations. The service runs a thread per background task (a push, a journal event) beside
// its HTTP workers, so the same memory is taken and freed in ever more arenas: while the cloud hung, the
// pushes waiting for it (some 20 MB at 100 edits a second) filled up and drained again and again, each time
// in other arenas, and resident memory grew to several times what was live and stayed there once the
// pushes had gone. At most kArenas arenas keep that multiple small (threads beyond that share them; two
// cost the store-reading routes a third of their requests a second, eight cost none measurably).
constexpr int kArenas = 8;

void pinAllocatorThresholds() {
  constexpr int kThreshold = 128 * 1024;
  if (mallopt(M_MMAP_THRESHOLD, kThreshold) != 1 || mallopt(M_TRIM_THRESHOLD, kThreshold) != 1 ||
      mallopt(M_ARENA_MAX, kArenas) != 1) {
    std::fprintf(stderr, "pinning the allocator's thresholds failed\n");
  }
}

// The free pages among live blocks stay resident until malloc_trim gives them back, whichever arena they are
// in. Once a minute it does: memory that a burst took (a backlog of pushes, a day's report) goes back to the
// system within a minute of the burst's end. A trim walks the free blocks of every arena, a few milliseconds
// for a heap of a hundred megabytes, during which allocations in the arena being walked wait.
constexpr auto kReturnFreeMemoryInterval = std::chrono::minutes(1);

void returnFreeMemoryEveryMinute() {
  std::thread([] {
    for (;;) {
      std::this_thread::sleep_for(kReturnFreeMemoryInterval);
      malloc_trim(0);
    }
  }).detach();
}

// Interrupts (SIGINT, SIGTERM) are taken by one watcher thread with sigwait, not by a handler. main
// blocks them before it starts any thread, and every thread inherits that mask, so the kernel holds an
// interrupt until the watcher takes it: no thread is cut in the middle of its work, and the stop does not
// depend on the thread a signal happens to land on running the handler (a thread parked in an
// uninstrumented wait under ThreadSanitizer never did, and the service then never stopped).
//
// Until the stop is armed, just before the HTTP server starts, an interrupt ends the process as it would
// with no handler at all; once armed, it starts the orderly stop.
sigset_t interruptSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

class InterruptWatcher {
 public:
  // Blocks the interrupts in the calling thread, which must be the first one, and starts the watcher.
  static InterruptWatcher& Start() {
    const sigset_t signals = interruptSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    static InterruptWatcher watcher;
    std::thread([] { watcher.watch(); }).detach();
    return watcher;
  }

  // From now on an interrupt stops the service in order instead of ending it.
  void Arm() {
    std::lock_guard lock(mu_);
    armed_ = true;
  }

  // Returns once an interrupt came after Arm.
  void Wait() {
    std::unique_lock lock(mu_);
    woken_.wait(lock, [&] { return interrupted_; });
  }

 private:
  void watch() {
    const sigset_t signals = interruptSignals();
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    std::unique_lock lock(mu_);
    if (!armed_) endAsUnhandled(signal);
    interrupted_ = true;
    woken_.notify_all();
    // Later interrupts stay pending: the stop is under way and they change nothing.
  }

  [[noreturn]] static void endAsUnhandled(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    std::_Exit(128 + signal);  // not reached: the default action of both signals ends the process
  }

  std::mutex mu_;
  std::condition_variable woken_;
  bool armed_ = false;        // GUARDED_BY(mu_)
  bool interrupted_ = false;  // GUARDED_BY(mu_)
};

int startUpFailed(const std::string& what, const platform::Error& err) {
  std::fflush(stdout);  // what was printed before comes first on a shared console
  std::fprintf(stderr, "start-up failed: %s: %s\n", what.c_str(), err.Message().c_str());
  return kExitStatus;
}

// Start-up, serving and the stop; the store is handed out so that leaving closes it whatever happens.
int run(std::shared_ptr<BoltDB::BoltDB>& store, InterruptWatcher& interrupts) {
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

  // Stopping begins only once the start has returned: an interrupt that comes during the start waits,
  // and the stop never meets a server still being built.
  interrupts.Arm();
  if (auto started = http->Start(background); !started) return startUpFailed("HTTP server", started.error());
  cloudLink->AddWebSocketHub([hub = http->Hub()](std::string type, std::string id) {
    hub->BroadcastMessage(std::move(type), std::move(id));
  });

  interrupts.Wait();
  http->Stop();
  return kExitStatus;
}

}  // namespace

int main() {
  // First, before any thread exists, so that every thread inherits the blocked interrupts.
  InterruptWatcher& interrupts = InterruptWatcher::Start();
  pinAllocatorThresholds();
  returnFreeMemoryEveryMinute();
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
    status = run(store, interrupts);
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
