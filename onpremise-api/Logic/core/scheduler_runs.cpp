#include "onpremise-api/Logic/core/scheduler_runs.h"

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

void SchedulerRuns::closeScheduler() {
  auto runs = state;
  std::unique_lock lock(runs->mutex);
  runs->closing = true;
  if (runs->stopLoop) runs->stopLoop();
  runs->released.wait(lock, [&] { return runs->holds == 0; });
}

}  // namespace Logic
