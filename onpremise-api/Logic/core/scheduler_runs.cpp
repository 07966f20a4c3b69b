#include "onpremise-api/Logic/core/scheduler_runs.h"

#include <string>
#include <system_error>
#include <utility>

namespace Logic {

SchedulerRuns::Hold SchedulerRuns::holdScheduler() {
  auto runs = state;
  {
    std::lock_guard lock(runs->mutex);
    if (runs->closing) return nullptr;
    ++runs->holds;
  }
  // The hold owns nothing; releasing it is what counts. It keeps the bookkeeping alive itself, so the
  // release is safe even when closing wakes on it and finishes first.
  return Hold(static_cast<void*>(runs.get()), [runs](void*) {
    std::lock_guard lock(runs->mutex);
    --runs->holds;
    runs->released.notify_all();
  });
}

bool SchedulerRuns::closing() const {
  std::lock_guard lock(state->mutex);
  return state->closing;
}

SchedulerRuns::LoopStop SchedulerRuns::stopLoopOnClose(platform::CancelFunc stop) {
  auto runs = state;
  {
    std::lock_guard lock(runs->mutex);
    runs->stopLoop = std::move(stop);
    if (runs->closing) runs->stopLoop();
  }
  return LoopStop(static_cast<void*>(runs.get()), [runs](void*) {
    std::lock_guard lock(runs->mutex);
    runs->stopLoop = nullptr;
  });
}

platform::Result<void> SchedulerRuns::runOnThread(std::function<void()> body) {
  auto hold = holdScheduler();
  if (!hold) return {};
  try {
    threads.Start([hold = std::move(hold), body = std::move(body)]() mutable {
      body();
      body = nullptr;  // what the run holds goes before its hold
    });
  } catch (const std::system_error& e) {
    return platform::Fail(std::string("no thread: ") + e.what());
  }
  return {};
}

void SchedulerRuns::closeScheduler() { (void)closeScheduler(std::chrono::steady_clock::time_point::max()); }

bool SchedulerRuns::closeScheduler(std::chrono::steady_clock::time_point deadline) {
  auto runs = state;
  bool done = false;
  {
    std::unique_lock lock(runs->mutex);
    runs->closing = true;
    if (runs->stopLoop) runs->stopLoop();
    done = runs->released.wait_until(lock, deadline, [&] { return runs->holds == 0; });
  }
  // Once every hold is released, the threads are only returning.
  (void)threads.Join(done ? std::chrono::steady_clock::time_point::max() : deadline);
  return done;
}

}  // namespace Logic
