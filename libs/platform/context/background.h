// Background tasks: short work that an operation starts and does not wait for (journal writes, pushes
// to the cloud). Each task runs on a thread of its own with a context made for it: the caller's values and
// span, none of its cancellation, and a deadline of the task's own, so a finished request neither cancels
// the task nor keeps it alive past its deadline.
//
// A task owns its inputs: capture by value, never references to the caller's locals. Nothing of a task
// reaches the caller; an exception escaping it is caught and reported to the error tracker. When too many
// tasks run at once (a stuck peer), new ones are refused and reported instead of piling up threads.
//
// The tasks write what the edits that started them promised (journal events) and read the store for what
// they send: the service's stop lets them end before it closes the store (StopBackgroundTasks), and
// refuses new ones from then on.
//
// Thread safety: every function may be called from any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/time/duration.h"

namespace platform {

inline constexpr std::size_t kMaxBackgroundTasks = 256;

// Starts `task` with a context derived from `parent.Detached()` with `timeout`. Never blocks on the
// task and never fails the caller. `name` labels reports ("journal event", "push open bill"). True when
// the task was started; false when it was refused (and reported), for a caller that must know whether
// its task will run.
bool RunInBackground(const Context& parent, std::string name, Duration timeout,
                     std::function<void(const Context&)> task);

// Blocks until no background task runs or `timeout` passes; true when none runs. For shutdown and tests.
bool WaitForBackgroundTasks(Duration timeout);

// The number of tasks running now.
std::size_t RunningBackgroundTasks();

// A task that was still running when the stop gave up waiting for it.
struct BackgroundTask {
  std::string name;
  Duration running;
};

// The stop: waits until no task runs (the tasks started meanwhile too) or `deadline` passes, then refuses
// every new task (reported as a refusal). Returns the tasks still running then, the longest-running first.
std::vector<BackgroundTask> StopBackgroundTasks(std::chrono::steady_clock::time_point deadline);

// True from the moment the stop begins waiting. Work that only costs time and promises nothing durable
// (a push the next sync round sends again) ends between two of its steps instead of holding the stop.
bool BackgroundTasksStopping();

// Tests that stop the tasks: new tasks are taken again.
void ResumeBackgroundTasksForTesting();

}  // namespace platform
