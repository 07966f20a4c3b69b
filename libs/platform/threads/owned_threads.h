// OwnedThreads: the threads of one owner (the HTTP server's worker pool, the scheduler), started and
// joined by it, so that none is ever detached and the owner's stop knows which of its threads have ended.
//
// A thread that has returned is joined by the next Start, or by Join; Join waits for the threads still
// running until a deadline and joins those that end by then. A thread still running at that deadline is
// left as it is: its owner's stop goes on without it, and the process's end takes it (the service ends with
// std::_Exit, which runs no destructor). The destructor joins every thread, however long that takes.
//
// Thread safety: every member may be called from any thread, but not from one of the owned threads (Join
// and the destructor would wait for themselves).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class OwnedThreads {
 public:
  OwnedThreads() = default;
  ~OwnedThreads();
  OwnedThreads(const OwnedThreads&) = delete;
  OwnedThreads& operator=(const OwnedThreads&) = delete;

  // Runs `body` on a new thread; joins the threads that have returned meanwhile. Throws std::system_error
  // when no thread can be had, as std::thread does.
  void Start(std::function<void()> body);
  // Joins every thread that returns by `deadline`; the number still running then.
  std::size_t Join(std::chrono::steady_clock::time_point deadline);
  // The threads not joined yet that have not returned.
  std::size_t Running() const;

 private:
  // Takes the threads that have returned (all of them with `every`) out of the list. REQUIRES: mu_ is held.
  std::vector<std::thread> takeReturned(bool every);

  mutable std::mutex mu_;
  std::condition_variable returned_;
  std::vector<std::thread> threads_;         // GUARDED_BY(mu_)
  std::vector<std::thread::id> returnedIds_;  // GUARDED_BY(mu_); of threads_ that have returned
};

}  // namespace platform
