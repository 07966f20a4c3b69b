#include "libs/platform/context/background.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "libs/platform/sentry/capture.h"

namespace platform {
namespace {

struct Running {
  std::mutex mu;
  std::condition_variable idle;
  std::size_t count = 0;
};

Running& running() {
  // Never destroyed: detached tasks may still end while the process exits.
  static Running* r = new Running;
  return *r;
}

void report(const std::string& name, std::string_view what) {
  sentry::CaptureException(Error::New("background task " + name + ": " + std::string(what)));
}

void finish() {
  Running& r = running();
  std::lock_guard lock(r.mu);
  if (--r.count == 0) r.idle.notify_all();
}

}  // namespace

bool RunInBackground(const Context& parent, std::string name, Duration timeout,
                     std::function<void(const Context&)> task) {
  Running& r = running();
  {
    std::lock_guard lock(r.mu);
    if (r.count >= kMaxBackgroundTasks) {
      report(name, "refused, too many tasks running");
      return false;
    }
    ++r.count;
  }
  auto [ctx, cancel] = parent.Detached().WithTimeout(timeout);
  try {
    std::thread([ctx, cancel, name, task = std::move(task)] {
      try {
        task(ctx);
      } catch (const std::exception& e) {
        report(name, e.what());
      } catch (...) {
        report(name, "unknown exception");
      }
      cancel();
      finish();
    }).detach();
  } catch (const std::system_error& e) {
    report(name, e.what());
    finish();
    return false;
  }
  return true;
}

bool WaitForBackgroundTasks(Duration timeout) {
  Running& r = running();
  std::unique_lock lock(r.mu);
  return r.idle.wait_for(lock, timeout, [&] { return r.count == 0; });
}

std::size_t RunningBackgroundTasks() {
  Running& r = running();
  std::lock_guard lock(r.mu);
  return r.count;
}

}  // namespace platform
