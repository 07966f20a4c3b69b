#include "libs/platform/threads/owned_threads.h"

#include <algorithm>
#include <utility>

namespace platform {

OwnedThreads::~OwnedThreads() {
  std::vector<std::thread> every;
  {
    std::lock_guard lock(mu_);
    every = takeReturned(true);
  }
  for (auto& thread : every) thread.join();
}

void OwnedThreads::Start(std::function<void()> body) {
  std::vector<std::thread> returned;
  {
    std::lock_guard lock(mu_);
    returned = takeReturned(false);
  }
  // Joined also when no new thread can be had.
  struct JoinReturned {
    std::vector<std::thread>& threads;
    ~JoinReturned() {
      for (auto& thread : threads) thread.join();
    }
  } joinReturned{returned};
  std::lock_guard lock(mu_);
  threads_.emplace_back([this, body = std::move(body)]() mutable {
    body();
    body = nullptr;
    // Last: whoever joins it from here waits for nothing but its return.
    std::lock_guard lock(mu_);
    returnedIds_.push_back(std::this_thread::get_id());
    returned_.notify_all();
  });
}

std::size_t OwnedThreads::Join(std::chrono::steady_clock::time_point deadline) {
  std::vector<std::thread> returned;
  std::size_t running = 0;
  {
    std::unique_lock lock(mu_);
    returned_.wait_until(lock, deadline, [&] { return returnedIds_.size() == threads_.size(); });
    returned = takeReturned(false);
    running = threads_.size();
  }
  for (auto& thread : returned) thread.join();
  return running;
}

std::size_t OwnedThreads::Running() const {
  std::lock_guard lock(mu_);
  return threads_.size() - returnedIds_.size();
}

std::vector<std::thread> OwnedThreads::takeReturned(bool every) {
  std::vector<std::thread> out;
  std::erase_if(threads_, [&](std::thread& thread) {
    const auto id = std::find(returnedIds_.begin(), returnedIds_.end(), thread.get_id());
    if (id == returnedIds_.end() && !every) return false;
    if (id != returnedIds_.end()) returnedIds_.erase(id);
    out.push_back(std::move(thread));
    return true;
  });
  return out;
}

}  // namespace platform
