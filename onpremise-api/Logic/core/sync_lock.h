// SyncLock: the business logic's one lock around changes of open bills, tables and the cloud's picture
// of them, with a hand-over for the edits that keep their store work inside one write.
//
// It keeps local edits of open bills and the cloud merge from interleaving. It is a plain exclusive lock,
// not re-entrant, and it may be released on another thread than the one that took it. The HTTP layer
// takes it around the routes that change open bills, split bills, buyers and issued bills; code that runs
// inside such a route must not take it again. The pieces of the core take it only for the route that asks
// them to (OneWrite::RunHandingOverSyncLock).
//
// A holder that only reads and writes inside its own write of the store needs the lock only until that
// write has its place in the store's order of writes (kv::Env::WhenQueued): whoever holds the lock next
// and also works inside one write is applied after it and sees its effects. So such a holder hands the
// lock over (HandOver) while its write still waits for the disk sync, and concurrent edits share syncs.
//
// A holder that reads outside a write (moves, the cloud merge) must not see the store without a write
// that was handed over before it and is still pending, or it could act on a picture that a write
// acknowledged a moment later contradicts: Lock therefore waits, holding the lock, until every write
// handed over before it is done. LockBehindWrites skips that wait, for the holders that may hand over.
// Such a holder may still read a few records outside its write, each named by a key: a handed-over write
// names the keys of what it changes, and AwaitWritesOn(key) waits only for the pending writes that name
// that key (an issue waits for the edits of its own bill, not for everybody's).
//
// Done writes end in the order they were handed over (AwaitTurn before Done), so what a write starts once
// it is on disk (pushes, journal writers) starts in lock order.
//
// Thread safety: every member may be called from any thread; Unlock and HandOver need not run on the
// thread that locked.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Logic {

class SyncLock {
 public:
  using Ticket = std::uint64_t;

  // Takes the lock, then waits until every write handed over before is done.
  void Lock();
  // Takes the lock without waiting for writes handed over before: for a holder whose reads all happen
  // inside its own write, queued behind theirs.
  void LockBehindWrites();
  void Unlock();

  // REQUIRES: the lock is held and the holder's write is queued. Gives the lock up and answers the write's
  // place among the handed-over writes; `keys` name what the write changes (see AwaitWritesOn).
  Ticket HandOver(std::vector<std::string> keys = {});
  // Waits until no write handed over and not yet done names `key`.
  void AwaitWritesOn(const std::string& key);
  // Waits until every write handed over before `ticket` is done.
  void AwaitTurn(Ticket ticket);
  // REQUIRES: AwaitTurn(ticket) returned. The write of `ticket` is done (whether it succeeded or not).
  void Done(Ticket ticket);

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  bool held_ = false;
  Ticket handedOver_ = 0;  // tickets given out so far
  Ticket done_ = 0;        // every ticket below this is done
  // The keys of the pending tickets that named any.
  std::map<Ticket, std::vector<std::string>> keysOf_;
};

}  // namespace Logic
