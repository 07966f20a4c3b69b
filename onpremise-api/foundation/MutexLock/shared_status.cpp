/*
 * Admits one holder at a time to a section by means of a plain flag, and copies status values in
 * and out under a mutex apiece. A section's mutex is held only while its flag is read or changed,
 * so the flag alone carries the lock between calls. That is what lets another thread release it.
 */
#include "onpremise-api/foundation/MutexLock/shared_status.h"

namespace MutexLock {

void SectionLock::Lock() {
  std::unique_lock lock(mu_);
  // The condition is tested again after each wake-up, which may be spurious or come after a
  // TryLock has already taken the section.
  released_.wait(lock, [&] { return !held_; });
  held_ = true;
}

bool SectionLock::TryLock() {
  std::lock_guard lock(mu_);
  if (held_) return false;
  held_ = true;
  return true;
}

void SectionLock::Unlock() {
  {
    std::lock_guard lock(mu_);
    held_ = false;
  }
  // Sent after mu_ is released, so the woken thread need not wait for it. One is enough, since
  // only one waiter can take the section.
  released_.notify_one();
}

bool SharedStatus::GetConnectedStatus() {
  std::lock_guard lock(connectedGrpcMutex);
  return isConnectedGrpc;
}

void SharedStatus::SetConnectedStatus(bool connected) {
  std::lock_guard lock(connectedGrpcMutex);
  isConnectedGrpc = connected;
}

bool SharedStatus::GetSyncInProgress() {
  std::lock_guard lock(syncInProgressMutex);
  return syncInProgress;
}

void SharedStatus::SetSyncInProgress(bool inProgress) {
  std::lock_guard lock(syncInProgressMutex);
  syncInProgress = inProgress;
}

platform::Time SharedStatus::GetLastSuccessfulTime() {
  std::lock_guard lock(lastSuccessfulConnectionTimeMutex);
  return lastSuccessfulConnectionTime;
}

void SharedStatus::SetLastSuccessfulTime(const platform::Time& t) {
  std::lock_guard lock(lastSuccessfulConnectionTimeMutex);
  lastSuccessfulConnectionTime = t;
}

platform::Time SharedStatus::GetLastSuccessfulSyncTime() {
  std::lock_guard lock(lastSuccessfulSyncTimeMutex);
  return lastSuccessfulSyncTime;
}

void SharedStatus::SetLastSuccessfulSyncTime(const platform::Time& t) {
  std::lock_guard lock(lastSuccessfulSyncTimeMutex);
  lastSuccessfulSyncTime = t;
}

}  // namespace MutexLock
