// Clock: the present moment every operation of the business logic reads, so that a test can fix it. It
// is the machine's clock unless a test sets another.
//
// Thread safety: now() may be called from any number of threads at once; SetClockForTesting runs before
// the clock is shared.
#pragma once

#include <functional>
#include <utility>

#include "libs/platform/time/time.h"

namespace Logic {

class Clock {
 public:
  Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  platform::Time now() const { return clock(); }

  // Another clock, set before the root is shared.
  void SetClockForTesting(std::function<platform::Time()> testClock) { clock = std::move(testClock); }

 private:
  std::function<platform::Time()> clock = [] { return platform::Time::Now(); };
};

}  // namespace Logic
