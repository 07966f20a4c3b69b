/*
 * Implements a lock whose held state is a flag, and a controller of connection and sync values,
 * each under its own mutex. Getters return copies, so two calls in a row may see different
 * moments.
 */
#include "onpremise-api/pkg/MutexLock/mutex_lock.h"

namespace MutexLock {

void SectionLock::Lock() {
  std::unique_lock lock(mu_);
  // The predicate is tested again after each wake, so a caller that finds a TryLock got in first
  // goes back to waiting.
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
  // Notifying outside the block lets the woken waiter take mu_ at once; one is enough, since one
  // caller holds the lock.
  released_.notify_one();
}

bool Controller::GetConnectedStatus() {
  std::lock_guard lock(connectedGrpcMutex);
  return isConnectedGrpc;
}

void Controller::SetConnectedStatus(bool connected) {
  std::lock_guard lock(connectedGrpcMutex);
  isConnectedGrpc = connected;
}

bool Controller::GetSyncInProgress() {
  std::lock_guard lock(syncInProgressMutex);
  return syncInProgress;
}

void Controller::SetSyncInProgress(bool inProgress) {
  std::lock_guard lock(syncInProgressMutex);
  syncInProgress = inProgress;
}

platform::Time Controller::GetLastSuccessfulTime() {
  std::lock_guard lock(lastSuccessfulConnectionTimeMutex);
  return lastSuccessfulConnectionTime;
}

void Controller::SetLastSuccessfulTime(const platform::Time& t) {
  std::lock_guard lock(lastSuccessfulConnectionTimeMutex);
  lastSuccessfulConnectionTime = t;
}

platform::Time Controller::GetLastSuccessfulSyncTime() {
  std::lock_guard lock(lastSuccessfulSyncTimeMutex);
  return lastSuccessfulSyncTime;
}

void Controller::SetLastSuccessfulSyncTime(const platform::Time& t) {
  std::lock_guard lock(lastSuccessfulSyncTimeMutex);
  lastSuccessfulSyncTime = t;
}

}  // namespace MutexLock
