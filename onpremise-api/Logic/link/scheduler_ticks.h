// The clock of the interval scheduler: its two tickers (one-minute and three-minute work) behind one
// interface, so that the scheduler's loop waits for whichever comes first, the stop signal included, and
// tests can hand it ticks of their own instead of waiting minutes.
//
// A ticker never piles ticks up. Ticks fall due on the grid start + k·period; a tick the loop takes late
// (its work ran past the next grid points) leaves at most one tick due at once, and the grid points passed
// meanwhile are dropped.
//
// Thread safety: an IntervalTicks belongs to one scheduler run and is used by its thread alone; TickGrid is
// a plain value.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "libs/platform/context/context.h"
#include "libs/platform/time/duration.h"

namespace Logic {

enum class IntervalTick { Stopped, OneMinute, ThreeMinutes };

class IntervalTicks {
 public:
  virtual ~IntervalTicks() = default;
  // Blocks until a tick is due and takes it, or until `stop` is done (Stopped, which wins over a tick
  // that is due at the same time).
  virtual IntervalTick Wait(const platform::Context& stop) = 0;
};

// Makes the ticks of one scheduler run; the tickers start when it is called.
using IntervalTicksFactory = std::function<std::unique_ptr<IntervalTicks>()>;

// One ticker's grid on the steady clock.
class TickGrid {
 public:
  using Clock = std::chrono::steady_clock;
  TickGrid(Clock::time_point start, platform::Duration period) : start_(start), period_(period), due_(start + period) {}

  // When the next tick is (or was) due.
  Clock::time_point Due() const { return due_; }
  // The tick due is taken at `now` (not before it is due): the next falls due at the first grid point
  // after `now`, so work that outlasts several periods finds one tick waiting, not many.
  void Take(Clock::time_point now);

 private:
  Clock::time_point start_;
  platform::Duration period_;
  Clock::time_point due_;
};

// The service's tickers on the steady clock; when both are due, the one-minute tick comes first.
std::unique_ptr<IntervalTicks> NewSteadyIntervalTicks(platform::Duration oneMinute = std::chrono::minutes(1),
                                                      platform::Duration threeMinutes = std::chrono::minutes(3));

}  // namespace Logic
