// The service's entry point. It takes no arguments; settings come from the environment.
//
// Start-up creates every long-lived object once, in a fixed order, and they live until the process ends:
// the error tracker and tracer, the store, the shared status object, the cloud link, the printer-service
// client, the print dispatcher, the localisation bundle, the business logic's root and the HTTP
// server. The cloud link starts before the business logic exists: for an adopted installation it dials
// and runs its first download then, so HTTP serves only after that; its hooks into the business logic are
// wired right after, and it sends change notices once the HTTP server (and with it the WebSocket hub) runs.
// What starts is written down as it starts (Lifetime), and the stop stops it in the reverse order, each part
// within its budget (the table below). An interrupt (SIGINT or SIGTERM) stops the service so: the HTTP server
// stops accepting, refuses every new money call, ends what its requests wait on at peers but for the money
// calls and lets them finish (3 s; a request whose money call is out, until it has answered, at most 60 s);
// the scheduler ends and its thread is joined; the cloud link's command stream answers the command in hand and
// closes, its keeper joined; the background tasks end (one that does not is named); the store is closed;
// pending error reports are flushed (at most 5 s), one console line says when each part stopped, and the
// process exits with status 1. So nothing that touches the store outlives it. An interrupt during start-up
// ends it after the step under way (a step that takes longer than 3 s more is not waited for) and stops what
// had started, the same way. A start-up that fails says why on the error output and exits
// with status 1 after the same stop and flush. Every console line goes through one logger
// (libs/platform/log): whole, in order, never holding up a request, and written out before the process
// exits, at most a second more.
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "libs/platform/context/background.h"
#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/log/log.h"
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
using namespace std::chrono_literals;

// The stop, in one table: the parts in the order they start, each with what its stop may take, counted from
// the moment that stop begins. The stop runs the table from the last row up, so that each part stops while
// what it uses still runs (README, "Running it").
struct PartStop {
  const char* part;
  std::chrono::milliseconds budget;
};
// Closes at once: nothing that touches it runs any more.
constexpr PartStop kStore{"store", 0ms};
// The journal writes and pushes the requests started; their waits on the cloud end at its beginning.
constexpr PartStop kBackgroundWork{"background work", 2s};
// The command in hand is answered, the stream closes and its keeper is joined.
constexpr PartStop kCommandStream{"command stream", 1s};
// A sync round under way ends between its steps; its thread is joined.
constexpr PartStop kScheduler{"scheduler", 1s};
// The requests in progress: their waits on peers end at its beginning, but for the money calls.
constexpr PartStop kHttpServer{"HTTP server", 3s};
// A request whose money call is out (a card payment at the terminal, a room charge, a wallet's or a card
// scheme's charge) is waited for until its outcome is stored and answered, for at most this from the HTTP
// server's stop: a customer at the terminal enters a PIN and is authorised well within it, and with the
// parts after it (at most 4 s) and the flushes below (at most 7 s) the whole stop stays some 20 s inside a
// service manager's usual 90 s stop time-out, which would otherwise kill the process before the store closes.
constexpr auto kMoneyCallsBudget = 60s;
// A step of start-up still under way this long after an interrupt is not waited for.
constexpr auto kStartUpStepGrace = 3s;
constexpr auto kReportFlushTimeout = std::chrono::seconds(5);
constexpr auto kTraceFlushTimeout = std::chrono::seconds(1);
constexpr auto kLogFlushTimeout = std::chrono::seconds(1);

// A variable that is present counts as set, even when empty.
std::string envOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

// Every connection holds a descriptor: the soft limit goes up to the hard one, so that the number of
// clients the service can hold is the system's, not the shell's default.
void raiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) platform::log::Err("raising the descriptor limit failed");
}

// glibc raises its mmap threshold to the largest block freed so far (up to 32 MiB) and its trim threshold to
// twice that. After one record of a few megabytes, every arena (one per thread that ran at the same time as
// others: a full refresh runs some thirty) keeps that much free heap at its top, which neither free nor
// malloc_trim gives back outside the main arena, and resident memory grows with each refresh. Setting both
// thresholds keeps glibc's defaults and switches the raising off: blocks from 128 KiB are mapped and go
// back to the system when freed, and an arena gives back what lies free at its top beyond 128 KiB.
//
// glibc makes up to eight arenas per processor, and an arena keeps the pages of what was freed in it for
// its own next allocations. The service's background executor and HTTP workers are dozens of threads, so
// the same memory is taken and freed in ever more arenas: while the cloud hung, the pushes waiting for it
// (some 20 MB at 100 edits a second) filled up and drained again and again, each time in other arenas,
// and resident memory grew to several times what was live and stayed there once the pushes had gone. At most kArenas arenas keep that multiple small (threads beyond that share them; two
// cost the store-reading routes a third of their requests a second, eight cost none measurably).
constexpr int kArenas = 8;

// A sanitizer brings an allocator of its own, which takes none of glibc's settings.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kGlibcAllocates = false;
#else
constexpr bool kGlibcAllocates = true;
#endif

void pinAllocatorThresholds() {
  constexpr int kThreshold = 128 * 1024;
  if (mallopt(M_MMAP_THRESHOLD, kThreshold) != 1 || mallopt(M_TRIM_THRESHOLD, kThreshold) != 1 ||
      mallopt(M_ARENA_MAX, kArenas) != 1) {
    platform::log::Err("pinning the allocator's thresholds failed");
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
// An interrupt during start-up ends it between two steps (StopsBefore), so that what was started stops as
// it does at the end of serving and the process exits with status 1; a step still under way 3 s after
// the interrupt (a cloud that does not answer the first download) is not waited for: the process then
// ends at once, with status 1 too.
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
    std::thread thread([] { watcher.watch(); });
    // Named, so that whoever sends the first interrupt can tell that it will be taken: a blocked mask alone
    // can be a moment of the runtime's own (a sanitizer blocks every signal while it starts a thread).
    pthread_setname_np(thread.native_handle(), "interrupts");
    thread.detach();
    return watcher;
  }

  // True when an interrupt came: start-up stops here, which is said. Else `step` is the start-up step
  // under way from now on.
  bool StopsBefore(const char* step) {
    std::lock_guard lock(mu_);
    if (signal_ != 0) {
      platform::log::Err(std::string("start-up interrupted (") + strsignal(signal_) + ") before " + step);
      return true;
    }
    step_ = step;
    return false;
  }

  // Start-up is over (serving, or leaving): the stop has deadlines of its own from here.
  void StartUpOver() {
    std::lock_guard lock(mu_);
    step_ = nullptr;
    woken_.notify_all();
  }

  // Returns once an interrupt came.
  void Wait() {
    std::unique_lock lock(mu_);
    woken_.wait(lock, [&] { return signal_ != 0; });
  }

  // When the interrupt came, if one did.
  std::optional<std::chrono::steady_clock::time_point> InterruptedAt() {
    std::lock_guard lock(mu_);
    if (signal_ == 0) return std::nullopt;
    return at_;
  }

 private:
  void watch() {
    const sigset_t signals = interruptSignals();
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    std::unique_lock lock(mu_);
    signal_ = signal;
    at_ = std::chrono::steady_clock::now();
    woken_.notify_all();
    // Later interrupts stay pending: the stop is under way and they change nothing.
    if (woken_.wait_for(lock, kStartUpStepGrace, [&] { return step_ == nullptr; })) return;
    const std::string step = step_;
    lock.unlock();
    platform::log::Err("start-up interrupted: " + step + " did not end within 3 s; ending without closing the store");
    platform::sentry::Flush(kReportFlushTimeout);
    platform::log::Flush(kLogFlushTimeout);
    std::_Exit(kExitStatus);
  }

  std::mutex mu_;
  std::condition_variable woken_;
  const char* step_ = "starting";                // GUARDED_BY(mu_)
  int signal_ = 0;                               // GUARDED_BY(mu_)
  std::chrono::steady_clock::time_point at_{};  // GUARDED_BY(mu_)
};

// The parts of the service that have started, in the order they started. The stop stops them in the
// reverse order (kStore .. kHttpServer above), so that a stop early in start-up stops only what had
// started. Each part's stop gets its budget from the table, counted from its own beginning, and may add a
// note to the timeline; the timeline says when each ended, counted from the stop's start.
//
// Thread safety: the main thread's.
class Lifetime {
 public:
  using Deadline = std::chrono::steady_clock::time_point;
  // Stops a part by the deadline it is given; what it returns goes into the timeline beside the part.
  using StopPart = std::function<std::string(Deadline)>;

  // `part` has started; `stop` stops it (and may return a note, or nothing).
  template <class Stop>
  void Started(const PartStop& part, Stop stop) {
    if constexpr (std::is_void_v<std::invoke_result_t<Stop, Deadline>>) {
      parts_.push_back({part, [stop = std::move(stop)](Deadline deadline) {
                          stop(deadline);
                          return std::string();
                        }});
    } else {
      parts_.push_back({part, std::move(stop)});
    }
  }

  // Stops every part that started, the last first, each within its budget; the stop began at `began`.
  // Once only.
  void Stop(std::chrono::steady_clock::time_point began) {
    began_ = began;
    for (auto part = parts_.rbegin(); part != parts_.rend(); ++part) {
      const std::string note = part->stop(std::chrono::steady_clock::now() + part->budget.budget);
      Stopped(part->budget.part + (note.empty() ? "" : " " + note));
    }
    parts_.clear();
  }

  // Notes that `what` is over now, in the timeline.
  void Stopped(const std::string& what) {
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - began_;
    char at[32];
    std::snprintf(at, sizeof at, " %.3f s", since.count());
    timeline_ += (timeline_.empty() ? "" : ", ") + what + at;
  }

  // "HTTP server 0.003 s, scheduler 0.004 s, ...": when each part had stopped, from the stop's start.
  const std::string& Timeline() const { return timeline_; }

 private:
  struct Part {
    PartStop budget;
    StopPart stop;
  };
  std::vector<Part> parts_;
  std::chrono::steady_clock::time_point began_{};
  std::string timeline_;
};

// What start-up makes and never destroys (threads of requests and of the cloud link may still use it when
// the process ends) stays reachable from here, however start-up ends, so that the leak check at the exit
// does not take it for a leak: a server whose start failed is no longer held by anything else.
template <class T>
T* keptForTheProcess(T* made) {
  static std::mutex mu;
  static auto* kept = new std::vector<const void*>;
  std::lock_guard lock(mu);
  kept->push_back(made);
  return made;
}

int startUpFailed(const std::string& what, const platform::Error& err) {
  platform::log::Err("start-up failed: " + what + ": " + err.Message());
  return kExitStatus;
}

// Runs a start-up step whose failure start-up says itself (startUpFailed): the step reports the failure
// where it arose, and the report is sent, but its console echo is left out, so that the failure is said
// once.
template <class Step>
auto sayingItsFailure(Step step) {
  platform::sentry::HeldEchoes held;
  auto result = step();
  if (!result) held.Drop(result.error());
  return result;
}

// The background tasks of the requests end before the store closes (their journal events are what the
// requests promised); those still running at the stop's deadline are named, and they meet a closed store.
void stopBackgroundTasks(std::chrono::steady_clock::time_point deadline) {
  const auto left = platform::StopBackgroundTasks(deadline);
  if (!left.empty()) {
    std::map<std::string, std::pair<int, platform::Duration>> byName;  // how many, the longest running
    for (const auto& task : left) {
      auto& [count, longest] = byName[task.name];
      ++count;
      longest = std::max(longest, task.running);
    }
    std::string names;
    for (const auto& [name, seen] : byName) {
      char line[160];
      std::snprintf(line, sizeof line, "%s%s (%d, running for up to %.1f s)", names.empty() ? "" : ", ",
                    name.c_str(), seen.first, std::chrono::duration<double>(seen.second).count());
      names += line;
    }
    platform::sentry::CaptureException(
        platform::Error::New("stop: background tasks still running as the store closes: " + names));
  }
}

// What the HTTP server's stop did about money calls, for the timeline ("waited 2.5 s more for 1 money call"), and
// each call it had to leave out, said on the console with what the front end must check after the restart:
// the register has no outcome of it, and the money may have moved.
std::string moneyCallsNote(const HTTP_API::StopOutcome& outcome) {
  if (outcome.moneyCallsWaitedFor == 0) return {};
  for (const auto& call : outcome.moneyCallsLeft) {
    char out[32];
    std::snprintf(out, sizeof out, "%.1f s", std::chrono::duration<double>(call.running).count());
    const platform::Error left = platform::Error::New("stop: left the " + call.what + " out after " + out +
                                                      ", unrecorded; after the restart, check " + call.check);
    platform::sentry::HeldEchoes held;  // said once, on the error output
    platform::sentry::CaptureException(left);
    held.Drop(left);
    platform::log::Err(left.Message());
  }
  char note[96];
  std::snprintf(note, sizeof note, "(waited %.1f s more for %zu money call%s%s)",
                std::chrono::duration<double>(outcome.waitedForMoneyCalls).count(), outcome.moneyCallsWaitedFor,
                outcome.moneyCallsWaitedFor == 1 ? "" : "s", outcome.moneyCallsLeft.empty() ? "" : ", left out");
  return note;
}

// Start-up and serving. Each part is written into `lifetime` as it starts, so that leaving stops what
// started, whatever happens; the stop is main's.
int run(Lifetime& lifetime, InterruptWatcher& interrupts) {
  const platform::Context background = platform::Context::Background();

  // The store reports its own failures.
  if (interrupts.StopsBefore("opening the store")) return kExitStatus;
  auto opened = sayingItsFailure([] { return BoltDB::BoltDB::New(); });
  if (!opened) return startUpFailed("opening the store", opened.error());
  std::shared_ptr<BoltDB::BoltDB> store = *opened;
  lifetime.Started(kStore, [store](Lifetime::Deadline) {
    if (auto closed = store->Close(); !closed) platform::sentry::CaptureException(closed.error());
  });
  // The background tasks read and write the store: they end before it closes.
  lifetime.Started(kBackgroundWork, [](Lifetime::Deadline deadline) { stopBackgroundTasks(deadline); });
  if (interrupts.StopsBefore("initialising the store")) return kExitStatus;
  if (auto initialised = sayingItsFailure([&] { return store->Init(); }); !initialised) {
    return startUpFailed("initialising the store", initialised.error());
  }
  SentryTags::Set(*store, *store);

  auto status = std::make_shared<MutexLock::SharedStatus>();

  // Never destroyed: requests cut off by the stop may still hold it when the process ends.
  if (interrupts.StopsBefore("starting the cloud link")) return kExitStatus;
  auto* cloudLink = keptForTheProcess(new gRPCLogic::CloudLink(store, status));
  lifetime.Started(kCommandStream, [cloudLink](Lifetime::Deadline deadline) {
    if (!cloudLink->Stop(deadline)) {
      platform::log::Err("stop: the cloud link's command stream was still at work at its deadline; it is left "
                         "to the exit");
    }
  });
  cloudLink->Start(background);
  const std::shared_ptr<Seams::CloudLink> cloud(cloudLink, [](Seams::CloudLink*) {});
  // One printer-service client serves the print dispatcher (and, for jobs another register relays through
  // the cloud, the cloud link's print command once it exists).
  auto printerService = std::make_shared<const gRPCLogicPrinterService::PrinterServiceClient>();
  auto printRequest = std::make_shared<PrintRequest::PrintDispatcher>(printerService, cloud, store);
  // The service does not run without its texts; the bundle has reported its failure.
  if (interrupts.StopsBefore("loading the texts")) return kExitStatus;
  auto localization = sayingItsFailure([] { return Localization::New(); });
  if (!localization) return startUpFailed("loading the texts", localization.error());
  if (interrupts.StopsBefore("creating the business logic")) return kExitStatus;
  auto logic = sayingItsFailure([&] {
    return Logic::NewController(background,
                                Logic::Collaborators{
                                    .db = store,
                                    .RegistrationConnector = envOr("TARNO_CONNECTOR_REGISTRATION_API", "noaddress"),
                                    .RegistrationJWT = envOr("TARNO_CONNECTOR_REGISTRATION_JWT", ""),
                                    .grpc = cloud,
                                    .printRequest = printRequest,
                                    .mutexLock = status,
                                    .localization = *localization,
                                });
  });
  // NewController has reported its failure.
  if (!logic) return startUpFailed("creating the business logic", logic.error());
  lifetime.Started(kScheduler, [c = *logic](Lifetime::Deadline deadline) {
    if (!c->Stop(deadline)) {
      platform::log::Err("stop: the scheduler was still at work at its deadline; it is left to the exit");
    }
  });
  (*logic)->Area<Logic::Link>().EnableIntervalChecking(background);
  // The cloud link calls back into the business logic through these; the sync round joins them with the
  // scheduler.
  cloudLink->SetHooks(Seams::CloudHooks{
      .syncWithCloud = [c = *logic](const platform::Context& ctx, bool sendToAll) {
        return c->Area<Logic::Link>().SyncDataWithCloud(ctx, sendToAll);
      },
      .startIntervalSync = [c = *logic](const platform::Context& ctx) {
        c->Area<Logic::Link>().EnableIntervalChecking(ctx);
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
  auto* http = keptForTheProcess(new HTTP_API::ApiServer(*logic));

  // Once the server starts, the stop waits for its start to return: it never meets a server still being
  // built. A server whose start failed is stopped too: its worker threads are joined.
  if (interrupts.StopsBefore("starting the HTTP server")) return kExitStatus;
  lifetime.Started(kHttpServer, [http](Lifetime::Deadline) {
    return moneyCallsNote(http->Stop({kHttpServer.budget, kMoneyCallsBudget}));
  });
  if (auto started = sayingItsFailure([&] { return http->Start(background); }); !started) {
    return startUpFailed("HTTP server", started.error());
  }
  cloudLink->AddWebSocketHub([hub = http->Hub()](std::string type, std::string id) {
    hub->BroadcastMessage(std::move(type), std::move(id));
  });

  interrupts.StartUpOver();
  interrupts.Wait();
  return kExitStatus;
}

}  // namespace

int main() {
  // First, before any thread exists: every thread inherits the blocked interrupts, and a console whose
  // reader went away fails its writes with EPIPE instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  InterruptWatcher& interrupts = InterruptWatcher::Start();
  platform::log::StartConsoleWriter();
  platform::log::CaptureStdio();
  if constexpr (kGlibcAllocates) {
    pinAllocatorThresholds();
    returnFreeMemoryEveryMinute();
  }
  raiseDescriptorLimit();
  // The local zone is settled before anything reads the clock: a TZ that names no zone is said now, at
  // start-up, not at the first bill it would sign.
  (void)platform::Zone::Local();

  if (auto r = platform::sentry::Init(platform::sentry::OptionsFromEnvironment()); !r) {
    platform::log::Out("sentry.Init: " + r.error().Message());
  }
  if (auto r = platform::tracing::Init(platform::tracing::OptionsFromEnvironment()); !r) {
    platform::log::Out("tracing.Init: " + r.error().Message());
  }
  platform::sentry::SetTag("VERSION", envOr("VERSION", "dev"));
  platform::sentry::SetTag("ENVIRONMENT", envOr("ENVIRONMENT", "dev"));

  // Kept to the end of the process: no part is destroyed, whatever its stop left running.
  static Lifetime& lifetime = *new Lifetime;
  int status = kExitStatus;
  std::string fault;
  try {
    status = run(lifetime, interrupts);
  } catch (const std::exception& e) {
    fault = e.what();
  } catch (...) {
    fault = "unknown fault";
  }
  interrupts.StartUpOver();

  // Leaving: what started, in the reverse order, then the fault, then the reports and the lines still
  // queued.
  lifetime.Stop(interrupts.InterruptedAt().value_or(std::chrono::steady_clock::now()));
  if (!fault.empty()) {
    const platform::Error err = platform::Error::New("fault: " + fault);
    {
      platform::sentry::HeldEchoes held;  // said once, on the error output
      platform::sentry::CaptureException(err);
      held.Drop(err);
    }
    platform::log::Err(err.Message());
    status = kExitStatus;
  }
  platform::sentry::Flush(kReportFlushTimeout);
  platform::tracing::Flush(kTraceFlushTimeout);
  lifetime.Stopped("reports");
  platform::log::Out("stop: " + lifetime.Timeline() + "; exiting with status " + std::to_string(status));
  platform::log::Flush(kLogFlushTimeout);
#if defined(__SANITIZE_ADDRESS__)
  // std::_Exit skips LeakSanitizer's check at exit: it runs here, and a leak ends the process with the
  // sanitizer's exit code instead of `status`. What live threads and globals still hold is no leak.
  __lsan_do_leak_check();
#endif
  // Threads of requests cut by the stop may still run; nothing is torn down under them.
  std::_Exit(status);
}
