#include "libs/platform/context/background.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "libs/platform/sentry/capture.h"

namespace platform {
namespace {

struct Running {
  struct Task {
    std::string name;
    std::chrono::steady_clock::time_point started;
  };
  std::mutex mu;
  std::condition_variable idle;
  std::map<std::uint64_t, Task> tasks;  // GUARDED_BY(mu)
  std::uint64_t lastId = 0;             // GUARDED_BY(mu)
  bool stopped = false;                 // GUARDED_BY(mu)
};

Running& running() {
  // Never destroyed: detached tasks may still end while the process exits.
  static Running* r = new Running;
  return *r;
}

void report(const std::string& name, std::string_view what) {
  sentry::CaptureException(Error::New("background task " + name + ": " + std::string(what)));
}

void finish(std::uint64_t id) {
  Running& r = running();
  std::lock_guard lock(r.mu);
  r.tasks.erase(id);
  if (r.tasks.empty()) r.idle.notify_all();
}

}  // namespace

bool RunInBackground(const Context& parent, std::string name, Duration timeout,
                     std::function<void(const Context&)> task) {
  Running& r = running();
  std::uint64_t id = 0;
  {
    std::unique_lock lock(r.mu);
    const char* refused = r.stopped                              ? "refused, the service is stopping"
                          : r.tasks.size() >= kMaxBackgroundTasks ? "refused, too many tasks running"
                                                                  : nullptr;
    if (refused != nullptr) {
      lock.unlock();
      report(name, refused);
      return false;
    }
    id = ++r.lastId;
    r.tasks.emplace(id, Running::Task{name, std::chrono::steady_clock::now()});
  }
  auto [ctx, cancel] = parent.Detached().WithTimeout(timeout);
  try {
    std::thread([ctx, cancel, id, name, task = std::move(task)] {
      try {
        task(ctx);
      } catch (const std::exception& e) {
        report(name, e.what());
      } catch (...) {
        report(name, "unknown exception");
      }
      cancel();
      finish(id);
    }).detach();
  } catch (const std::system_error& e) {
    report(name, e.what());
    finish(id);
    return false;
  }
  return true;
}

bool WaitForBackgroundTasks(Duration timeout) {
  Running& r = running();
  std::unique_lock lock(r.mu);
  return r.idle.wait_for(lock, timeout, [&] { return r.tasks.empty(); });
}

std::size_t RunningBackgroundTasks() {
  Running& r = running();
  std::lock_guard lock(r.mu);
  return r.tasks.size();
}

namespace {
std::atomic<bool> stopping{false};
}  // namespace

bool BackgroundTasksStopping() { return stopping.load(std::memory_order_acquire); }

std::vector<BackgroundTask> StopBackgroundTasks(std::chrono::steady_clock::time_point deadline) {
  stopping.store(true, std::memory_order_release);
  Running& r = running();
  std::unique_lock lock(r.mu);
  r.idle.wait_until(lock, deadline, [&] { return r.tasks.empty(); });
  r.stopped = true;
  const auto now = std::chrono::steady_clock::now();
  std::vector<BackgroundTask> left;
  for (const auto& [id, task] : r.tasks) {
    left.push_back({task.name, std::chrono::duration_cast<Duration>(now - task.started)});
  }
  std::stable_sort(left.begin(), left.end(), [](const auto& a, const auto& b) { return a.running > b.running; });
  return left;
}

void ResumeBackgroundTasksForTesting() {
  Running& r = running();
  std::lock_guard lock(r.mu);
  r.stopped = false;
  stopping.store(false, std::memory_order_release);
}

}  // namespace platform
