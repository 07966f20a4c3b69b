// Executor: a bounded pool of worker threads for background work (journal writes, pushes to the cloud,
// prints, notices), with timers for work that must happen at a deadline whether or not anything else
// comes along.
//
// Why a pool and not a thread per task: a task per edit at a few hundred edits a second, while the cloud
// hangs, made hundreds of threads (each with its own allocator arena and stack) and refused everything
// past a fixed count. The pool grows to `workers` threads as work comes and keeps them; past that, tasks
// wait in order in a queue of at most `queued`, and a task beyond the queue's bound is refused. Workers
// are owned and joined: none is detached.
//
// Contract:
//   - Submit runs `task` once on a worker, with a context derived from `parent.Detached()` with `timeout`
//     (made at the submit: time spent queued counts against it), or refuses it. The context carries the
//     parent's stop (stop.h: a request's task, the HTTP server's, which comes first) or, when the parent
//     carries none, the executor's own (StopSignal), so that the task's waits on peers end at the latest
//     when the executor's stop begins, as every other wait on the cloud ends at its part's. A refusal is
//     reported to the error tracker by the executor (never under a lock of the caller's: Submit takes none
//     of them) and returned; the result cannot be ignored, and each caller says what a refusal means for
//     its work. A refusal comes when the queue is full, when the executor has stopped, or when not one
//     worker thread could be started.
//   - SubmitAt runs `wake` once on a worker at `when` (or sooner: at the stop's beginning every timer
//     fires). Timers do not count against the queue's bound; they are refused only once the stop has begun,
//     when there is nothing left to wake for. A client that keeps work of its own (the push queue, the
//     journal) arms one for its next deadline, so that the deadline is met with nothing else coming, and
//     cancels what it armed before it goes (Cancel: the timer will not run, or has ended). While timers
//     are armed a worker is kept for them, so that tasks holding the others (calls to a hung peer) delay
//     no deadline; only with all `workers` busy does a timer wait for the first one free.
//   - An exception escaping a task or a timer is caught and reported; the worker goes on.
//   - Stop: from its beginning (Stopping) the stop signal is done, every timer fires at once and new timers
//     are refused, while tasks are still taken (a task may start another it depends on). It waits until no
//     task waits or runs, or `deadline` passes; then it refuses every new task and drops those still
//     queued. It returns the tasks still running or queued then, the longest-waiting first, for the stop
//     to name. Resume takes work again, under a fresh stop signal (for tests that stop; not after Shutdown).
//   - Shutdown ends the executor before the process ends (a test program's main, after its tests): Stop,
//     then, once no task runs, the workers are joined and the executor takes nothing more. A task still
//     running at the deadline keeps its worker: Shutdown names it, and the caller ends the process without
//     running the destructors that task may still meet (std::_Exit).
//   - The destructor ends the stop signal, drops what is queued, waits for the tasks running and joins the
//     workers.
//
// Thread safety: every member may be called from any thread, tasks and timers included (Stop, Shutdown and
// the destructor excepted: never from one of the executor's own workers).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/time/duration.h"

namespace platform {

struct ExecutorLimits {
  std::size_t workers = 64;
  std::size_t queued = 4096;
};

// A task that was still running, or still queued, when the stop gave up waiting for it.
struct BackgroundTask {
  std::string name;
  Duration running;  // since it started, or since it was queued
};

class Executor {
 public:
  using Task = std::function<void(const Context&)>;
  using SteadyTime = std::chrono::steady_clock::time_point;

  explicit Executor(ExecutorLimits limits = {});
  Executor(const Executor&) = delete;
  Executor& operator=(const Executor&) = delete;
  ~Executor();

  // `name` labels reports ("journal event", "push"). True when the task will run.
  [[nodiscard]] bool Submit(const Context& parent, std::string name, Duration timeout, Task task);
  // The timer's id when `wake` will run, at `when` or at the stop's beginning, whichever comes first.
  using TimerId = std::uint64_t;
  [[nodiscard]] std::optional<TimerId> SubmitAt(SteadyTime when, std::string name, std::function<void()> wake);
  // Once it returns the timer will not run: removed unrun, or ended (waited for, unless the caller is that
  // timer). An id that ran or was cancelled already is no error.
  void Cancel(TimerId id);

  // Blocks until no task waits or runs (timers aside), or `timeout` passes; true when none does.
  bool WaitIdle(Duration timeout);
  // Tasks queued or running now.
  std::size_t Pending() const;
  // Worker threads started so far.
  std::size_t Workers() const;

  // Done (cancelled) from the moment the stop begins; a fresh one after Resume. Work that runs on the
  // executor outside a task of its own (a push queue's sends) carries it with platform::WithStop.
  Context StopSignal() const;

  std::vector<BackgroundTask> Stop(SteadyTime deadline);
  bool Stopping() const;
  void Resume();
  // Stop by `deadline`, then the workers joined: empty once they are, else the tasks still running then,
  // the longest first, whose workers are left to them.
  [[nodiscard]] std::vector<BackgroundTask> Shutdown(SteadyTime deadline);

 private:
  struct Queued {
    std::string name;
    Context ctx;
    CancelFunc cancel;
    Task task;
    SteadyTime queuedAt;
  };
  struct Timer {
    TimerId id;
    std::string name;
    std::function<void()> wake;
  };
  struct Running {
    std::string name;
    SteadyTime started;
    TimerId timer = 0;  // the timer it runs, if it is one
    std::thread::id thread;
  };

  void work();
  // Ends the stop signal, from the caller's thread: a wait that ends at it ends now. REQUIRES: mu is not
  // held (the waits' callbacks run here).
  void endStopSignal();
  // Makes the workers leave once their task is done and joins them; nothing is taken from here on.
  // REQUIRES: mu is not held.
  void joinWorkers();
  // REQUIRES(mu): what runs now, then what waits, with how long each has, the longest first.
  std::vector<BackgroundTask> unfinished(bool withWaiting) const;
  // REQUIRES(mu): makes sure a worker will take what was just queued. False when none exists or could be
  // started.
  bool ensureWorker();
  // REQUIRES(mu): while timers are armed, a worker waits for them: one idle, else a new one while the pool
  // is below its bound (tasks that hold every worker would hold the timers too).
  void keepWorkerForTimers();
  void settle();  // REQUIRES(mu): wakes the idle waiters when nothing waits or runs

  const ExecutorLimits limits;
  mutable std::mutex mu;
  std::condition_variable workAvailable;  // a task queued, a timer armed or due, or the end
  std::condition_variable idle;           // nothing queued, running or armed to fire at the stop
  std::condition_variable timerEnded;     // a timer's wake returned
  std::deque<Queued> waiting;                     // GUARDED_BY(mu)
  std::multimap<SteadyTime, Timer> timers;        // GUARDED_BY(mu)
  std::map<std::uint64_t, Running> running;       // GUARDED_BY(mu)
  std::uint64_t lastId = 0;                       // GUARDED_BY(mu)
  std::vector<std::thread> threads;               // GUARDED_BY(mu)
  std::size_t idleWorkers = 0;                    // GUARDED_BY(mu)
  bool stopping = false;                          // GUARDED_BY(mu): the stop has begun
  bool stopped = false;                           // GUARDED_BY(mu): the stop gave up waiting
  bool ending = false;                            // GUARDED_BY(mu): the workers leave (destructor, Shutdown)
  std::atomic<bool> stoppingSeen{false};         // `stopping`, for readers that take no lock
  std::pair<Context, CancelFunc> stopSignal = Context::Background().WithCancel();  // GUARDED_BY(mu)
};

}  // namespace platform
