// DeadlineTimer: the timer of an owner that keeps work for later (the push queue's deadlines, the
// journal's retry of a refused drain) on an executor's timers, so that the owner's next deadline is met
// with nothing else coming along.
//
// Arm(when) asks for a wake at `when`. A timer armed and not yet fired that wakes at or before `when`
// stands for it: the owner's wake looks at everything it keeps and arms the next deadline itself. A timer
// that fires no longer stands for any later deadline, so its wake may arm the next one. Each timer is
// known by a token of this object's from the moment it is asked for, not by the executor's id, which
// comes back only once the timer is armed and may come after the timer has fired (the stop's beginning
// fires every timer at once): a timer that fired, however early, is forgotten once its wake returns, and
// never keeps a later Arm from arming.
//
// Close, which the owner calls in its destructor before what the wake touches goes: from its start no wake
// runs and nothing is armed; it cancels what is armed and waits for the wakes running on other threads.
// Timers the executor refuses (its stop has begun) are not armed: there is nothing later to wake for.
//
// Thread safety: Arm may be called from any thread, the wake included. Close (and the destructor, which
// closes) may be called from any thread but no other may call Arm once the owner's destruction has begun,
// except the wake itself.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "libs/platform/context/executor.h"

namespace platform {

class DeadlineTimer {
 public:
  using SteadyTime = std::chrono::steady_clock::time_point;

  // `wake` runs on a worker of `executor` once at each deadline armed; `name` labels its timers.
  DeadlineTimer(Executor& executor, std::string name, std::function<void()> wake);
  DeadlineTimer(const DeadlineTimer&) = delete;
  DeadlineTimer& operator=(const DeadlineTimer&) = delete;
  ~DeadlineTimer();

  // A wake at `when`, unless a timer not yet fired wakes at or before it, the timer is closed or the
  // executor refuses it.
  void Arm(SteadyTime when);
  // No wake runs from here on and none is armed; returns once no wake runs on another thread. Again: nothing.
  void Close();

 private:
  struct Armed {
    SteadyTime at;
    std::optional<Executor::TimerId> id;       // once the executor answered
    std::optional<std::thread::id> firingOn;  // the wake's thread, while it runs
  };

  void fire(std::uint64_t token);

  Executor& executor;
  const std::string name;
  const std::function<void()> wake;

  std::mutex mu;
  std::condition_variable wakeEnded;
  std::map<std::uint64_t, Armed> armed;  // GUARDED_BY(mu): asked for and not yet returned from its wake
  std::uint64_t lastToken = 0;            // GUARDED_BY(mu)
  bool closed = false;                    // GUARDED_BY(mu)
};

}  // namespace platform
