// OneWrite: an edit's store work as one write of the store, what the edit tells its peers held back until
// that write has reached the disk, and the sync lock's hand-over to the next holder once the write is
// queued (SyncLock::HandOver).
//
// The hold and the hand-over follow the thread: inOneWrite, afterWrite and handedOverWriteChanges act on
// the write or the route running on the calling thread.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <functional>
#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"

namespace DB {
class OpenBills;
}

namespace Logic {

class SyncLock;

class OneWrite {
 public:
  OneWrite(DB::OpenBills& openBills, SyncLock& syncLock) : openBills(openBills), syncLock(syncLock) {}
  OneWrite(const OneWrite&) = delete;
  OneWrite& operator=(const OneWrite&) = delete;

  // Runs `work` as one write of the store (DB::OpenBills::InOneWrite, with its REQUIRES): every store
  // operation it calls on this thread joins that write, and the tab pushes and journal writers it starts
  // are held until the write has reached the disk (then started in the order they were asked for, each
  // with the time it was asked at) and dropped when the write fails, so nobody hears of a change the
  // store does not keep. Called inside another, it runs `work` in that one. Answers `work`'s error, or
  // the store's.
  platform::Result<void> inOneWrite(const platform::Context& ctx,
                                    const std::function<platform::Result<void>(const platform::Context&)>& work);
  // Runs `effect` once the inOneWrite this thread is in has reached the disk (dropped when it fails), or
  // at once outside one: for what tells a peer of a change, like the pushes and journal writers.
  static void afterWrite(std::function<void()> effect);

  // Runs `route` holding the sync lock until the first inOneWrite it makes on this thread is queued in the
  // store, then hands the lock over while that write waits for its disk sync (SyncLock::HandOver), naming
  // `billUuid`'s bill as changed (and whatever handedOverWriteChanges adds); the pushes and journal writers
  // it holds then start in lock order. A route that makes no such write keeps the lock to its end.
  // REQUIRES: every read `route` makes that another holder's write may change happens inside that one
  // write or after awaitHandedOverWritesOn for its key, and `route` makes no other store write that needs
  // the lock.
  void RunHandingOverSyncLock(const std::string& billUuid, const std::function<void()>& route);
  // The write this thread's route will hand over also changes `key` (nothing outside such a route).
  static void handedOverWriteChanges(std::string key);
  // Waits until no handed-over write that is still pending names `key`: for a read outside a write.
  void awaitHandedOverWritesOn(const std::string& key);
  // The keys that name a bill and a table to the sync lock.
  static std::string syncKeyOfBill(const std::string& uuid) { return "bill " + uuid; }
  static std::string syncKeyOfTable(const platform::ObjectId& id) { return "table " + id.Hex(); }

 private:
  DB::OpenBills& openBills;
  SyncLock& syncLock;
};

}  // namespace Logic
