// RepeatLimit: how the error-tracking client keeps one recurring fault from flooding the tracker and the
// console.
//
// A report's key is its message with its endpoint (the request path a request-scoped report carries;
// empty for process-wide reports). Each key may pass PerKey times per Window; the window of a key opens
// with its first report and a report after it has closed opens a new one. Reports beyond that are
// dropped and counted. The table holds at most MaxKeys keys whose window is open; a report with a new
// key when the table is full of open windows is dropped and counted as well, so that a flood of ever
// new messages is bounded too (PerKey * MaxKeys reports per window at most).
//
// Admit also says when to tell the operator how many reports were dropped since it last did: at once
// when it told nothing for a Window (so the first drop of a flood is told at once), otherwise with the
// first report after a Window has passed since it last told. At most one announcement per Window.
//
// The clock is injected so that tests move time instead of sleeping.
//
// Thread safety: every member function may be called from any number of threads at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::sentry {

class RepeatLimit {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  struct Options {
    std::size_t PerKey = 5;
    std::chrono::steady_clock::duration Window = std::chrono::minutes(1);
    std::size_t MaxKeys = 256;
  };

  struct Decision {
    bool Send = false;
    // When not zero: tell the operator that this many reports were dropped since the last announcement.
    std::uint64_t Announce = 0;
  };

  // The default options and the steady clock.
  RepeatLimit();
  explicit RepeatLimit(Options options, Clock clock = std::chrono::steady_clock::now);

  Decision Admit(std::string_view message, std::string_view endpoint);
  // Reports dropped since construction.
  std::uint64_t Dropped() const;
  // Forgets every key, so that each has its whole allowance again; the count of drops stays.
  void ForgetKeys();

 private:
  struct Window {
    std::chrono::steady_clock::time_point opened;
    std::size_t sent = 0;
  };

  // REQUIRES: mu_ held.
  bool admitLocked(const std::string& key, std::chrono::steady_clock::time_point now);

  const Options options_;
  const Clock clock_;
  mutable std::mutex mu_;
  std::unordered_map<std::string, Window> windows_;
  std::uint64_t dropped_ = 0;
  std::uint64_t unannounced_ = 0;
  bool announcedOnce_ = false;
  std::chrono::steady_clock::time_point lastAnnouncement_;
};

}  // namespace platform::sentry
