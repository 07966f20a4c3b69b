#include "libs/platform/context/deadline_timer.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

DeadlineTimer::DeadlineTimer(Executor& executor, std::string name, std::function<void()> wake)
    : executor(executor), name(std::move(name)), wake(std::move(wake)) {}

DeadlineTimer::~DeadlineTimer() { Close(); }

void DeadlineTimer::Arm(SteadyTime when) {
  std::uint64_t token = 0;
  {
    std::lock_guard lock(mu);
    if (closed) return;
    for (const auto& [other, timer] : armed) {
      if (!timer.firingOn && timer.at <= when) return;  // it wakes first, and its wake arms what is left
    }
    token = ++lastToken;
    armed.emplace(token, Armed{when, std::nullopt, std::nullopt});
  }
  const auto id = executor.SubmitAt(when, name, [this, token] { fire(token); });
  std::unique_lock lock(mu);
  auto it = armed.find(token);
  if (it == armed.end()) return;  // it has fired, and its wake has returned
  if (!id) {
    // Refused once the executor's stop has begun, when every timer has fired: nothing is left to wake for.
    armed.erase(it);
    return;
  }
  it->second.id = id;
  if (!closed) return;
  // Closed while this one was being armed (by a wake that Close waits for): it must not outlive the owner.
  if (!it->second.firingOn) armed.erase(it);
  lock.unlock();
  executor.Cancel(*id);
}

void DeadlineTimer::fire(std::uint64_t token) {
  {
    std::lock_guard lock(mu);
    auto it = armed.find(token);
    if (it == armed.end()) return;
    if (closed) {
      armed.erase(it);
      return;
    }
    it->second.firingOn = std::this_thread::get_id();
  }
  // However the wake ends, the timer is forgotten: a fired one never stands for a later deadline.
  struct Returned {
    DeadlineTimer& timer;
    std::uint64_t token;
    ~Returned() {
      std::lock_guard lock(timer.mu);
      timer.armed.erase(token);
      timer.wakeEnded.notify_all();
    }
  } returned{*this, token};
  wake();
}

void DeadlineTimer::Close() {
  std::vector<Executor::TimerId> ids;
  {
    std::lock_guard lock(mu);
    if (closed) return;
    closed = true;
    for (const auto& [token, timer] : armed) {
      if (timer.id) ids.push_back(*timer.id);
    }
  }
  // Each is removed unrun, or has ended (a wake it ran is waited for below as well).
  for (const auto id : ids) executor.Cancel(id);
  std::unique_lock lock(mu);
  // A timer that fired before its id was known is waited for here too.
  wakeEnded.wait(lock, [&] {
    return std::none_of(armed.begin(), armed.end(), [](const auto& entry) {
      return entry.second.firingOn && *entry.second.firingOn != std::this_thread::get_id();
    });
  });
}

}  // namespace platform
