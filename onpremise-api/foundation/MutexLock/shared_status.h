// SharedStatus: the one shared status object of the process. It holds what the business logic and the
// cloud link share about the cloud connection, and the three locks that keep the interval-scheduler
// start, the catalogue refresh and the time-limited-rights flag from running twice at once.
//
// Start-up makes exactly one, with every flag false and every time zero, and hands it to the
// business logic and the cloud link. Each value and each section has a lock of its own and every operation takes exactly one,
// so the object cannot deadlock against itself. Getters and setters hold their lock only for the read or
// write; the Lock.../Unlock... pairs leave the section locked between the two calls, and the Unlock may
// come from another thread than the Lock (a refresh may end on another thread than it began).
//
// Unlocking a section that is not locked is a fault of the caller; it is ignored rather than corrupting
// the lock.
//
// Thread safety: every operation may be called from any thread at any time.
#pragma once

#include <condition_variable>
#include <mutex>

#include "libs/platform/time/time.h"

namespace MutexLock {

// An exclusive lock that any thread may release.
class SectionLock {
 public:
  void Lock();
  // True when taken; false at once when another holder has it.
  bool TryLock();
  void Unlock();

 private:
  std::mutex mu_;
  std::condition_variable released_;
  bool held_ = false;
};

class SharedStatus {
 public:
  bool GetConnectedStatus();
  void SetConnectedStatus(bool connected);
  bool GetSyncInProgress();
  void SetSyncInProgress(bool inProgress);
  platform::Time GetLastSuccessfulTime();
  void SetLastSuccessfulTime(const platform::Time& t);
  platform::Time GetLastSuccessfulSyncTime();
  void SetLastSuccessfulSyncTime(const platform::Time& t);

  void LockIsIntervalCheckingEnabled() { isIntervalCheckingEnabledMutex.Lock(); }
  void UnlockIsIntervalCheckingEnabled() { isIntervalCheckingEnabledMutex.Unlock(); }
  // True when this caller now runs the refresh; false when another refresh holds it.
  bool LockRefreshDatabase() { return refreshDatabaseMutex.TryLock(); }
  void UnlockRefreshDatabase() { refreshDatabaseMutex.Unlock(); }
  void LockTimeLimitedPermissionMutex() { timeLimitedPermissionMutex.Lock(); }
  void UnlockTimeLimitedPermissionMutex() { timeLimitedPermissionMutex.Unlock(); }

 private:
  std::mutex connectedGrpcMutex;
  bool isConnectedGrpc = false;
  std::mutex syncInProgressMutex;
  bool syncInProgress = false;
  std::mutex lastSuccessfulConnectionTimeMutex;
  platform::Time lastSuccessfulConnectionTime;
  std::mutex lastSuccessfulSyncTimeMutex;
  platform::Time lastSuccessfulSyncTime;

  SectionLock isIntervalCheckingEnabledMutex;
  SectionLock refreshDatabaseMutex;
  SectionLock timeLimitedPermissionMutex;
};

}  // namespace MutexLock
