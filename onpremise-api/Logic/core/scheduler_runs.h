// SchedulerRuns: the bookkeeping of the scheduler's runs and of the tasks it starts, which hold the
// business logic while they run, and the owner of the threads the scheduler runs on. The root closes it at
// the service's stop and on its way out: a running loop is stopped, every hold is waited for and the
// threads are joined; no hold is given out and no thread started after that.
//
// Thread safety: every operation may be called from any number of threads at once; a hold may be
// released on any thread. closeScheduler must not be called from a thread of runOnThread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/threads/owned_threads.h"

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
  // Runs `body` under a hold on a thread of its own, which this owns and closing joins; the threads of runs
  // that have ended are joined here too. Nothing runs once closing has begun (a success); the failure to
  // get a thread is returned.
  platform::Result<void> runOnThread(std::function<void()> body);
  // Stops a running scheduler loop, waits for the scheduler's runs and tasks and joins its threads.
  void closeScheduler();
  // The same within `deadline`: true when every run and task ended by then (the threads joined); false
  // when one is still at work (its thread is left to run out, or to the process's end).
  bool closeScheduler(std::chrono::steady_clock::time_point deadline);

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
  // Destroyed first: a run still at work when the bookkeeping goes is waited for before its state goes.
  platform::OwnedThreads threads;
};

}  // namespace Logic
