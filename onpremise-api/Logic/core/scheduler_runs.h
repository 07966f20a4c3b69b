// SchedulerRuns: the bookkeeping of the scheduler's runs and of the tasks it starts, which hold the
// business logic while they run. The root closes it on its way out: a running loop is stopped and every
// hold is waited for; no hold is given out after that.
//
// Thread safety: every operation may be called from any number of threads at once; a hold may be
// released on any thread.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "libs/platform/context/context.h"

namespace Logic {

class SchedulerRuns {
 public:
  SchedulerRuns() = default;
  SchedulerRuns(const SchedulerRuns&) = delete;
  SchedulerRuns& operator=(const SchedulerRuns&) = delete;

  // A hold for a scheduler run or a task it starts; empty once closing has begun. Closing waits until
  // every hold is released.
  using Hold = std::shared_ptr<void>;
  Hold holdScheduler();
  // Whether closing has begun: a task that waits in a loop ends when it has.
  bool closing() const;
  // While the answer is kept, closing stops the running loop with `stop`; `stop` runs at once when
  // closing has begun already. One loop runs at a time.
  using LoopStop = std::shared_ptr<void>;
  [[nodiscard]] LoopStop stopLoopOnClose(platform::CancelFunc stop);
  // Stops a running scheduler loop and waits for the scheduler's runs and tasks.
  void closeScheduler();

 private:
  // How many holds are out, whether closing has begun, and how to stop the loop that runs (empty when
  // none runs). Shared with the holds, so that releasing one is safe even when closing has finished.
  struct State {
    mutable std::mutex mutex;
    std::condition_variable released;
    int holds = 0;
    bool closing = false;
    platform::CancelFunc stopLoop;
  };
  std::shared_ptr<State> state = std::make_shared<State>();
};

}  // namespace Logic
