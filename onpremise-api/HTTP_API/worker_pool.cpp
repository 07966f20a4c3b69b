#include "onpremise-api/HTTP_API/worker_pool.h"

#include <algorithm>
#include <exception>
#include <semaphore>
#include <thread>

#include "libs/platform/sentry/capture.h"

namespace HTTP_API {

// An idle thread's mailbox: Submit puts the task in and releases `ready`; an empty task means stop.
struct WorkerPool::Worker {
  std::binary_semaphore ready{0};
  std::function<void()> task;
};

WorkerPool::WorkerPool(Options options) : options_(options) {
  std::lock_guard lock(mu_);
  for (std::size_t i = 0; i < options_.minThreads; ++i) startThread();
}

WorkerPool::~WorkerPool() { (void)Stop(std::chrono::steady_clock::time_point::max()); }

std::size_t WorkerPool::Stop(std::chrono::steady_clock::time_point deadline) {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    dropped.swap(tasks_);
    for (Worker* worker : idle_) worker->ready.release();
    idle_.clear();
  }
  return threads.Join(deadline);
}

std::size_t WorkerPool::Threads() {
  std::lock_guard lock(mu_);
  return threads_;
}

void WorkerPool::Submit(std::function<void()> task) {
  std::unique_lock lock(mu_);
  if (stopping_) {
    lock.unlock();
    return;  // the task's captures go here, outside the lock
  }
  if (!idle_.empty()) {
    Worker* worker = idle_.back();
    idle_.pop_back();
    lock.unlock();
    worker->task = std::move(task);
    worker->ready.release();
    return;
  }
  tasks_.push_back(std::move(task));
  // No thread is idle: the task gets a thread of its own, since waiting for a busy one could mean waiting
  // for a lock that the task queued behind it would release.
  if (threads_ < options_.maxThreads) startThread();
}

void WorkerPool::startThread() {
  // The new thread waits for mu_, which the caller holds, before it looks at the count.
  threads.Start([this] { run(); });
  ++threads_;
}

void WorkerPool::runTask(std::function<void()>& task) {
  try {
    task();
  } catch (const std::exception& e) {
    platform::sentry::CaptureException(platform::Error::New(std::string("request task failed: ") + e.what()));
  } catch (...) {
    platform::sentry::CaptureException(platform::Error::New("request task failed"));
  }
  task = nullptr;  // the task's captures are released before the thread looks for the next one
}

bool WorkerPool::await(Worker& self) {
  if (spinning_.fetch_add(1) < options_.maxSpinning) {
    const auto until = std::chrono::steady_clock::now() + options_.spinTime;
    do {
      if (self.ready.try_acquire()) {
        spinning_.fetch_sub(1);
        return true;
      }
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    } while (std::chrono::steady_clock::now() < until);
  }
  spinning_.fetch_sub(1);
  return self.ready.try_acquire_for(options_.idleTime);
}

void WorkerPool::run() {
  Worker self;
  std::unique_lock lock(mu_);
  while (!stopping_) {
    if (!tasks_.empty()) {
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      runTask(task);
      lock.lock();
      continue;
    }
    idle_.push_back(&self);
    lock.unlock();
    bool handed = await(self);
    lock.lock();
    if (!handed) {
      auto it = std::find(idle_.begin(), idle_.end(), &self);
      if (it != idle_.end()) {
        idle_.erase(it);
        if (threads_ > options_.minThreads) break;
        continue;
      }
      // Submit took this thread just as the wait ended: the task is on its way.
      lock.unlock();
      self.ready.acquire();
      lock.lock();
    }
    if (!self.task) continue;  // the stop
    lock.unlock();
    runTask(self.task);
    lock.lock();
  }
  --threads_;
}

}  // namespace HTTP_API
