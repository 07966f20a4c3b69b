// Background tasks: short work that an operation starts and does not wait for (journal writes, pushes
// to the cloud). They all go through one bounded executor (executor.h), the process's, whose stop the
// service's owner (main) runs once the HTTP server and the cloud link have stopped and before the store
// closes. Each task gets a context made for it: the caller's values and span, none of its cancellation,
// and a deadline of the task's own, so a finished request neither cancels the task nor keeps it alive
// past its deadline; and a stop (stop.h), the caller's or else the executor's, so that its waits on peers
// end at the latest when the background work stops.
//
// A task owns its inputs: capture by value, never references to the caller's locals. Nothing of a task
// reaches the caller; an exception escaping it is caught and reported to the error tracker. Work beyond
// the executor's bound is refused and reported instead of piling up threads: RunInBackground's result
// cannot be ignored, and each caller says what a refusal means for it.
//
// Thread safety: every function may be called from any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/context/executor.h"
#include "libs/platform/time/duration.h"

namespace platform {

// The process's executor: made at its first use, never destroyed (a task cut off by the process's exit
// must not meet a destroyed executor). The service's main stops it and ends without destructors; a test
// program's main shuts it down (Executor::Shutdown) before the exit-time destructors run.
Executor& BackgroundExecutor();

// Submits `task` to the process's executor (Executor::Submit): true when it will run; false when it was
// refused (and reported).
[[nodiscard]] bool RunInBackground(const Context& parent, std::string name, Duration timeout,
                                   std::function<void(const Context&)> task);

// Blocks until no background task waits or runs, or `timeout` passes; true when none does. For tests.
bool WaitForBackgroundTasks(Duration timeout);

// The number of tasks queued or running now.
std::size_t RunningBackgroundTasks();

// The stop of the process's executor (Executor::Stop): waits until no task waits or runs (the tasks
// started meanwhile too) or `deadline` passes, then refuses every new task. Returns the tasks still running
// or queued then, the longest first.
std::vector<BackgroundTask> StopBackgroundTasks(std::chrono::steady_clock::time_point deadline);

// True from the moment the stop begins waiting. Work that only costs time and promises nothing durable
// (a push the next sync round sends again) ends between two of its steps instead of holding the stop.
bool BackgroundTasksStopping();

// Tests that stop the tasks: new tasks are taken again.
void ResumeBackgroundTasksForTesting();

}  // namespace platform
