#include "onpremise-api/HTTP_API/worker_pool.h"

#include <exception>
#include <thread>

#include "libs/platform/sentry/capture.h"

namespace HTTP_API {

WorkerPool::WorkerPool(Options options) : options_(options) {
  std::lock_guard lock(mu_);
  for (std::size_t i = 0; i < options_.minThreads; ++i) startThread();
}

WorkerPool::~WorkerPool() {
  std::unique_lock lock(mu_);
  stopping_ = true;
  tasks_.clear();
  work_.notify_all();
  ended_.wait(lock, [&] { return threads_ == 0; });
}

std::size_t WorkerPool::Threads() {
  std::lock_guard lock(mu_);
  return threads_;
}

void WorkerPool::Submit(std::function<void()> task) {
  std::lock_guard lock(mu_);
  tasks_.push_back(std::move(task));
  // Queued tasks beyond the idle threads each need a thread of their own: waiting for a busy one could
  // mean waiting for a lock that the task queued behind it would release.
  if (tasks_.size() > idle_ && threads_ < options_.maxThreads) startThread();
  work_.notify_one();
}

void WorkerPool::startThread() {
  ++threads_;
  std::thread([this] { run(); }).detach();
}

void WorkerPool::run() {
  std::unique_lock lock(mu_);
  for (;;) {
    ++idle_;
    bool woke = work_.wait_for(lock, options_.idleTime, [&] { return stopping_ || !tasks_.empty(); });
    --idle_;
    if (stopping_ || (!woke && threads_ > options_.minThreads)) break;
    if (tasks_.empty()) continue;
    {
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      try {
        task();
      } catch (const std::exception& e) {
        platform::sentry::CaptureException(platform::Error::New(std::string("request task failed: ") + e.what()));
      } catch (...) {
        platform::sentry::CaptureException(platform::Error::New("request task failed"));
      }
    }  // the task's captures are released before the lock is taken again
    lock.lock();
  }
  --threads_;
  ended_.notify_all();
}

}  // namespace HTTP_API
