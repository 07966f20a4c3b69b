#include "onpremise-api/Logic/core/sync_lock.h"

namespace Logic {

void SyncLock::Lock() {
  std::unique_lock lock(mu_);
  changed_.wait(lock, [&] { return !held_; });
  // Held while it waits: no holder can hand over more writes meanwhile, so a stream of edits cannot keep
  // this caller waiting for ever.
  held_ = true;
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

SyncLock::Ticket SyncLock::HandOver() {
  Ticket ticket;
  {
    std::lock_guard lock(mu_);
    ticket = handedOver_++;
    held_ = false;
  }
  changed_.notify_all();
  return ticket;
}

void SyncLock::AwaitTurn(Ticket ticket) {
  std::unique_lock lock(mu_);
  changed_.wait(lock, [&] { return done_ == ticket; });
}

void SyncLock::Done(Ticket ticket) {
  {
    std::lock_guard lock(mu_);
    done_ = ticket + 1;
  }
  changed_.notify_all();
}

}  // namespace Logic
