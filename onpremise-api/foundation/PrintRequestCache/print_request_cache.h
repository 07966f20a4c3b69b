// The print-request cache: on the cash register that owns a printer, it lets each print job relayed by the
// cloud print at most once with success, although the cloud may deliver a job more than once and
// deliveries may overlap.
//
// The cache remembers every job id it has seen (an entry: when it was first seen, whether a delivery has
// printed it, and a lock that the one delivery allowed to print holds). LockPrintRequest(id, timeout):
//   - an empty id is never remembered: the caller gets a fresh entry, locked, and may print;
//   - an id whose entry is confirmed answers "already confirmed" at once, without the lock;
//   - otherwise it tries the entry's lock every 10 ms until the time-out passes (a time-out of 0 never
//     tries): once it has the lock, an entry confirmed meanwhile answers "already confirmed" (the lock
//     released again), else the caller holds the lock and may print; it calls Confirm after a successful
//     print and Unlock on every way out;
//   - the time-out ends it with ErrLockTimeout ("timeout acquiring request lock").
//
// Sweep removes the entries older than kMaxAge whose lock is free at that moment; the sweeper of the
// process-wide cache runs it every kSweepInterval for the life of the process. An id is therefore
// remembered for at least 120 s and at most about 420 s after its first delivery, unless a delivery still
// holds it; a delivery after that prints again.
//
// A delivery that found an entry just before the sweep removed it does not wait on the removed entry: it
// looks the id up again, gets a fresh entry and may print. (Were the removed entry's lock kept forever,
// that delivery would wait out its time-out and the job would never print.)
//
// Thread safety: every operation may be called from any number of threads at once. The table lock is held
// only for the look-up or insert of one id and for one sweep, never while waiting for an entry's lock. An
// entry's lock may be released by another thread than the one that took it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "libs/platform/errors/error.h"
#include "libs/platform/time/duration.h"

namespace PrintRequestCache {

inline const platform::Error ErrLockTimeout = platform::Error::New("timeout acquiring request lock");

inline constexpr std::chrono::seconds kMaxAge{120};
inline constexpr std::chrono::seconds kSweepInterval{300};
inline constexpr std::chrono::milliseconds kRetryInterval{10};

// One remembered job id.
class RequestCache {
 public:
  // The job printed. REQUIRES: the caller holds the lock.
  void Confirm() { confirmed.store(true); }
  // Releases the lock.
  void Unlock() { held.store(false); }
  bool Confirmed() const { return confirmed.load(); }

 private:
  friend class Cache;
  bool tryLock() {
    bool expected = false;
    return held.compare_exchange_strong(expected, true);
  }

  std::chrono::steady_clock::time_point timestamp;  // first delivery; never refreshed
  std::atomic<bool> confirmed{false};
  std::atomic<bool> held{false};
  std::atomic<bool> removed{false};  // set by the sweep while it holds the lock
};

// The result of LockPrintRequest without error.
struct Lock {
  std::shared_ptr<RequestCache> entry;
  // True: printed before; the caller does not hold the lock and prints nothing.
  bool confirmed = false;
};

class Cache {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Pause = std::function<void()>;

  // `now` dates the entries and measures their age; `pause` waits between two tries of a lock. Both are
  // the real ones (steady clock, kRetryInterval) but for tests. The time-out of LockPrintRequest is
  // measured on the steady clock.
  explicit Cache(Clock now = {}, Pause pause = {});
  Cache(const Cache&) = delete;
  Cache& operator=(const Cache&) = delete;

  platform::Result<Lock> LockPrintRequest(const std::string& id, platform::Duration timeout);
  // Removes the entries older than kMaxAge whose lock is free; returns how many.
  std::size_t Sweep();
  // The number of remembered ids.
  std::size_t Size() const;

 private:
  std::shared_ptr<RequestCache> entryFor(const std::string& id);

  const Clock now;
  const Pause pause;
  mutable std::mutex requestMutex;
  std::map<std::string, std::shared_ptr<RequestCache>> requests;  // GUARDED_BY(requestMutex)
};

// The process-wide cache; its sweeper starts with the first use and runs until the process ends.
Cache& Default();
// LockPrintRequest of the process-wide cache.
platform::Result<Lock> LockPrintRequest(const std::string& id, platform::Duration timeout);

}  // namespace PrintRequestCache
