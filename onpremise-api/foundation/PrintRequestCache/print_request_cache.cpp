#include "onpremise-api/foundation/PrintRequestCache/print_request_cache.h"

#include <thread>
#include <utility>

namespace PrintRequestCache {

Cache::Cache(Clock now, Pause pause)
    : now(now ? std::move(now) : Clock([] { return std::chrono::steady_clock::now(); })),
      pause(pause ? std::move(pause) : Pause([] { std::this_thread::sleep_for(kRetryInterval); })) {}

std::shared_ptr<RequestCache> Cache::entryFor(const std::string& id) {
  std::lock_guard lock(requestMutex);
  auto& entry = requests[id];
  if (!entry) {
    entry = std::make_shared<RequestCache>();
    entry->timestamp = now();
  }
  return entry;
}

platform::Result<Lock> Cache::LockPrintRequest(const std::string& id, platform::Duration timeout) {
  if (id.empty()) {
    auto entry = std::make_shared<RequestCache>();
    entry->timestamp = now();
    entry->tryLock();
    return Lock{std::move(entry), false};
  }
  auto entry = entryFor(id);
  if (entry->Confirmed()) return Lock{std::move(entry), true};

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (entry->tryLock()) {
      // Confirmed by an overlapping delivery that held the lock before.
      if (entry->Confirmed()) {
        entry->Unlock();
        return Lock{std::move(entry), true};
      }
      if (!entry->removed.load()) return Lock{std::move(entry), false};
      // The sweep removed it after this delivery found it: look again, which makes a fresh entry.
      entry->Unlock();
      entry = entryFor(id);
      if (entry->Confirmed()) return Lock{std::move(entry), true};
      continue;
    }
    pause();
  }
  return platform::Fail(ErrLockTimeout);
}

std::size_t Cache::Sweep() {
  std::lock_guard lock(requestMutex);
  const auto at = now();
  std::size_t removed = 0;
  for (auto it = requests.begin(); it != requests.end();) {
    auto& entry = *it->second;
    if (at - entry.timestamp > kMaxAge && entry.tryLock()) {
      // Released again once marked, so that a delivery waiting on it learns and looks the id up afresh.
      entry.removed.store(true);
      entry.Unlock();
      it = requests.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

std::size_t Cache::Size() const {
  std::lock_guard lock(requestMutex);
  return requests.size();
}

Cache& Default() {
  // Never destroyed: the sweeper uses it until the process ends.
  static Cache* cache = [] {
    auto* made = new Cache();
    std::thread([made] {
      for (;;) {
        std::this_thread::sleep_for(kSweepInterval);
        made->Sweep();
      }
    }).detach();
    return made;
  }();
  return *cache;
}

platform::Result<Lock> LockPrintRequest(const std::string& id, platform::Duration timeout) {
  return Default().LockPrintRequest(id, timeout);
}

}  // namespace PrintRequestCache
