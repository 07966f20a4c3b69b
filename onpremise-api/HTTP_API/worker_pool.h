// WorkerPool: the threads that serve HTTP requests and run their handlers, so that no handler ever runs
// on an I/O thread.
//
// The pool is elastic: it keeps `minThreads` threads and starts another one whenever a task arrives and
// no thread is idle, so a handler that blocks (waiting for the sync lock, a card terminal that takes two
// minutes to answer) never delays a task of another connection. Threads beyond the minimum end after
// `idleTime` without work. Only when `maxThreads` are busy do new tasks wait in the queue.
//
// A task goes straight to an idle thread, the one that became idle last (its caches are warm); a thread
// out of work first watches for a task for `spinTime` (at most `maxSpinning` threads at once) before it
// sleeps, so that under load a task starts without a wake-up through the kernel.
//
// A task must not throw; one that does is caught, reported and dropped.
//
// The threads are the pool's own (platform::OwnedThreads): Stop drops the queued tasks, ends the idle
// threads and joins every thread whose task ends by its deadline; a thread still in its task then is left
// to the process's end. A task submitted after Stop is dropped.
//
// Thread safety: Submit and Stop may be called from any thread but the pool's. The destructor stops the
// pool and waits for every running task to end; no Submit may race with it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "libs/platform/threads/owned_threads.h"

namespace HTTP_API {

class WorkerPool {
 public:
  struct Options {
    std::size_t minThreads = 4;
    std::size_t maxThreads = 1024;
    std::chrono::milliseconds idleTime = std::chrono::seconds(30);
    std::size_t maxSpinning = 4;
    std::chrono::microseconds spinTime{50};
  };

  explicit WorkerPool(Options options);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void Submit(std::function<void()> task);
  // The stop (see above); the number of threads still in their task at `deadline`.
  std::size_t Stop(std::chrono::steady_clock::time_point deadline);

  // Threads alive now (busy or idle).
  std::size_t Threads();

 private:
  struct Worker;

  // REQUIRES: mu_ is held.
  void startThread();
  void run();
  // Waits for a task handed to `self`; false after idleTime without one.
  bool await(Worker& self);
  static void runTask(std::function<void()>& task);

  const Options options_;
  std::mutex mu_;
  std::vector<Worker*> idle_;                 // waiting for a task of their own; the last became idle last
  std::deque<std::function<void()>> tasks_;  // waiting for a thread
  std::size_t threads_ = 0;
  bool stopping_ = false;
  std::atomic<std::size_t> spinning_{0};
  platform::OwnedThreads threads;
};

}  // namespace HTTP_API
