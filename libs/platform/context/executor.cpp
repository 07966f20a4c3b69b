#include "libs/platform/context/executor.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <system_error>
#include <utility>

#include "libs/platform/context/stop.h"
#include "libs/platform/sentry/capture.h"

namespace platform {
namespace {

void report(const std::string& name, std::string_view what) {
  sentry::CaptureException(Error::New("background task " + name + ": " + std::string(what)));
}

// Runs `work`; what escapes it is reported under `name`.
template <class Work>
void guarded(const std::string& name, Work&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    report(name, e.what());
  } catch (...) {
    report(name, "unknown exception");
  }
}

}  // namespace

Executor::Executor(ExecutorLimits limits) : limits(limits) {}

Executor::~Executor() {
  endStopSignal();
  joinWorkers();
}

void Executor::endStopSignal() {
  CancelFunc end;
  {
    std::lock_guard lock(mu);
    end = stopSignal.second;
  }
  end();
}

void Executor::joinWorkers() {
  std::vector<std::thread> joining;
  {
    std::lock_guard lock(mu);
    ending = true;
    stopping = stopped = true;
    stoppingSeen.store(true, std::memory_order_release);
    waiting.clear();
    timers.clear();
    joining.swap(threads);
  }
  workAvailable.notify_all();
  for (auto& thread : joining) thread.join();
}

Context Executor::StopSignal() const {
  std::lock_guard lock(mu);
  return stopSignal.first;
}

void Executor::keepWorkerForTimers() {
  if (timers.empty() || idleWorkers > 0 || threads.size() >= limits.workers) return;
  try {
    threads.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // The timers then wait for the first worker that is free, as they do at the bound.
  }
}

bool Executor::ensureWorker() {
  workAvailable.notify_one();
  // Each idle worker takes one of what waits; a thread more for the rest, up to the bound.
  if (waiting.size() <= idleWorkers && !threads.empty()) return true;
  if (threads.size() >= limits.workers) return true;  // a busy worker takes it next
  try {
    threads.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // Without a new thread the busy ones take it in turn; with none at all nothing would.
    return !threads.empty();
  }
  return true;
}

bool Executor::Submit(const Context& parent, std::string name, Duration timeout, Task task) {
  const char* refused = nullptr;
  {
    std::lock_guard lock(mu);
    if (stopped) {
      refused = "refused, the service is stopping";
    } else if (waiting.size() >= limits.queued) {
      refused = "refused, too many tasks waiting";
    } else {
      const Context detached = parent.Detached();
      const Context stoppable = CarriesStop(detached) ? detached : WithStop(detached, stopSignal.first);
      auto [ctx, cancel] = stoppable.WithTimeout(timeout);
      waiting.push_back({name, std::move(ctx), std::move(cancel), std::move(task), std::chrono::steady_clock::now()});
      if (!ensureWorker()) {
        waiting.pop_back();
        refused = "refused, no worker thread could be started";
      }
    }
  }
  if (refused == nullptr) return true;
  report(name, refused);
  return false;
}

std::optional<Executor::TimerId> Executor::SubmitAt(SteadyTime when, std::string name, std::function<void()> wake) {
  std::lock_guard lock(mu);
  // From the stop's beginning every timer has fired: there is nothing later to wake for.
  if (stopping) return std::nullopt;
  const bool earliest = timers.empty() || when < timers.begin()->first;
  const TimerId id = ++lastId;
  auto armed = timers.emplace(when, Timer{id, std::move(name), std::move(wake)});
  if (threads.empty() && !ensureWorker()) {
    timers.erase(armed);
    return std::nullopt;
  }
  keepWorkerForTimers();
  // A worker waiting for the earliest timer must wait for this one instead.
  if (earliest) workAvailable.notify_all();
  return id;
}

void Executor::Cancel(TimerId id) {
  std::unique_lock lock(mu);
  for (auto it = timers.begin(); it != timers.end(); ++it) {
    if (it->second.id == id) {
      timers.erase(it);
      settle();
      return;
    }
  }
  auto runs = [&] {
    return std::any_of(running.begin(), running.end(), [&](const auto& entry) {
      return entry.second.timer == id && entry.second.thread != std::this_thread::get_id();
    });
  };
  timerEnded.wait(lock, [&] { return !runs(); });
}

void Executor::work() {
  std::unique_lock lock(mu);
  while (!ending) {
    const auto now = std::chrono::steady_clock::now();
    if (!timers.empty() && (stopping || timers.begin()->first <= now)) {
      auto due = timers.extract(timers.begin());
      const std::uint64_t id = ++lastId;
      running.emplace(id, Running{due.mapped().name, now, due.mapped().id, std::this_thread::get_id()});
      lock.unlock();
      guarded(due.mapped().name, due.mapped().wake);
      due = {};  // what the timer holds goes before the lock is taken again
      lock.lock();
      running.erase(id);
      timerEnded.notify_all();
      settle();
      continue;
    }
    if (!waiting.empty()) {
      Queued next = std::move(waiting.front());
      waiting.pop_front();
      // This worker may be the one that was left to wait for the timers.
      keepWorkerForTimers();
      const std::uint64_t id = ++lastId;
      running.emplace(id, Running{next.name, now, 0, std::this_thread::get_id()});
      lock.unlock();
      guarded(next.name, [&] { next.task(next.ctx); });
      next.cancel();
      next = {};
      lock.lock();
      running.erase(id);
      settle();
      continue;
    }
    ++idleWorkers;
    if (timers.empty()) {
      workAvailable.wait(lock);
    } else {
      // A copy: the timer may be cancelled, and its node freed, while this worker waits for it.
      const SteadyTime until = timers.begin()->first;
      workAvailable.wait_until(lock, until);
    }
    --idleWorkers;
  }
}

void Executor::settle() {
  if (waiting.empty() && running.empty() && (!stopping || timers.empty())) idle.notify_all();
}

bool Executor::WaitIdle(Duration timeout) {
  std::unique_lock lock(mu);
  return idle.wait_for(lock, timeout, [&] { return waiting.empty() && running.empty(); });
}

std::size_t Executor::Pending() const {
  std::lock_guard lock(mu);
  return waiting.size() + running.size();
}

std::size_t Executor::Workers() const {
  std::lock_guard lock(mu);
  return threads.size();
}

bool Executor::Stopping() const { return stoppingSeen.load(std::memory_order_acquire); }

std::vector<BackgroundTask> Executor::Stop(SteadyTime deadline) {
  {
    std::lock_guard lock(mu);
    stopping = true;
    stoppingSeen.store(true, std::memory_order_release);
  }
  // Then the waits on peers end, so that what hangs at a peer lets its worker go while the stop waits, and
  // the work whose wait ends sees the stop begun (a push sender takes no more).
  endStopSignal();
  std::unique_lock lock(mu);
  // Every timer fires now, so a client holding work for later (a journal round waiting for a retry) lets
  // it go while the stop still takes tasks.
  keepWorkerForTimers();
  workAvailable.notify_all();
  idle.wait_until(lock, deadline, [&] { return waiting.empty() && running.empty() && timers.empty(); });
  stopped = true;
  std::vector<BackgroundTask> left = unfinished(true);
  // What is queued now would meet a closed store: it goes unrun, and is named.
  std::deque<Queued> dropped;
  dropped.swap(waiting);
  timers.clear();
  lock.unlock();
  for (auto& task : dropped) task.cancel();
  return left;
}

std::vector<BackgroundTask> Executor::Shutdown(SteadyTime deadline) {
  (void)Stop(deadline);
  {
    std::lock_guard lock(mu);
    // The stop gave up waiting on these: their workers stay with them.
    if (!running.empty()) return unfinished(false);
  }
  joinWorkers();
  return {};
}

std::vector<BackgroundTask> Executor::unfinished(bool withWaiting) const {
  const auto now = std::chrono::steady_clock::now();
  std::vector<BackgroundTask> left;
  for (const auto& [id, task] : running) {
    left.push_back({task.name, std::chrono::duration_cast<Duration>(now - task.started)});
  }
  if (withWaiting) {
    for (const auto& task : waiting) {
      left.push_back({task.name, std::chrono::duration_cast<Duration>(now - task.queuedAt)});
    }
  }
  std::stable_sort(left.begin(), left.end(), [](const auto& a, const auto& b) { return a.running > b.running; });
  return left;
}

void Executor::Resume() {
  std::lock_guard lock(mu);
  // Once the workers are joined nothing would take the work.
  if (ending) return;
  stopping = stopped = false;
  stoppingSeen.store(false, std::memory_order_release);
  if (stopSignal.first.Done()) stopSignal = Context::Background().WithCancel();
}

}  // namespace platform
