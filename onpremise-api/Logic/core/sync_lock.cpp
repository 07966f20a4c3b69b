/*
 * Combines a flag for the lock with two counters for handed-over writes, guarded by one mutex and
 * one condition variable. Writes are pending while done_ is below handedOver_, and waiters recheck
 * their own condition when woken.
 */
#include "onpremise-api/Logic/core/sync_lock.h"

#include <utility>

namespace Logic {

void SyncLock::Lock() {
  std::unique_lock lock(mu_);
  changed_.wait(lock, [&] { return !held_; });
  // Held while it waits: no holder can hand over more writes meanwhile, so a stream of edits cannot keep
  // this caller waiting for ever.
  held_ = true;
  // The wait releases mu_ while held_ stays true, so Done can still run.
  changed_.wait(lock, [&] { return done_ == handedOver_; });
}

void SyncLock::LockBehindWrites() {
  std::unique_lock lock(mu_);
  changed_.wait(lock, [&] { return !held_; });
  held_ = true;
}

void SyncLock::Unlock() {
  {
    std::lock_guard lock(mu_);
    held_ = false;
  }
  changed_.notify_all();
}

SyncLock::Ticket SyncLock::HandOver(std::vector<std::string> keys) {
  Ticket ticket;
  {
    std::lock_guard lock(mu_);
    // Numbered before held_ clears, so tickets follow lock order: with 0 and 1 handed out, Done(0)
    // sets done_ to 1 and lets ticket 1 pass AwaitTurn.
    ticket = handedOver_++;
    if (!keys.empty()) keysOf_.emplace(ticket, std::move(keys));
    held_ = false;
  }
  changed_.notify_all();
  return ticket;
}

void SyncLock::AwaitWritesOn(const std::string& key) {
  std::unique_lock lock(mu_);
  changed_.wait(lock, [&] {
    for (const auto& [ticket, keys] : keysOf_) {
      for (const auto& named : keys) {
        if (named == key) return false;
      }
    }
    return true;
  });
}

void SyncLock::AwaitTurn(Ticket ticket) {
  std::unique_lock lock(mu_);
  changed_.wait(lock, [&] { return done_ == ticket; });
}

void SyncLock::Done(Ticket ticket) {
  {
    std::lock_guard lock(mu_);
    done_ = ticket + 1;
    keysOf_.erase(ticket);
  }
  changed_.notify_all();
}

}  // namespace Logic
