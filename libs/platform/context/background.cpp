/*
 * Gives the process one lazily made executor and forwards each free function to it, so submitting,
 * waiting, counting, stopping and resuming all act on the same tasks and the same stop state.
 */
#include "libs/platform/context/background.h"

#include <utility>

namespace platform {

Executor& BackgroundExecutor() {
  // Initialisation of a function-local static is thread-safe, so concurrent first callers get one
  // object.
  static Executor* executor = new Executor();
  return *executor;
}

bool RunInBackground(const Context& parent, std::string name, Duration timeout,
                     std::function<void(const Context&)> task) {
  return BackgroundExecutor().Submit(parent, std::move(name), timeout, std::move(task));
}

bool WaitForBackgroundTasks(Duration timeout) { return BackgroundExecutor().WaitIdle(timeout); }

std::size_t RunningBackgroundTasks() { return BackgroundExecutor().Pending(); }

std::vector<BackgroundTask> StopBackgroundTasks(std::chrono::steady_clock::time_point deadline) {
  return BackgroundExecutor().Stop(deadline);
}

bool BackgroundTasksStopping() { return BackgroundExecutor().Stopping(); }

void ResumeBackgroundTasksForTesting() { BackgroundExecutor().Resume(); }

}  // namespace platform
