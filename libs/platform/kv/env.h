// Env: one store file of nested buckets, opened for this process.
//
// The file is created when missing, readable and writable by its owner alone (0600; so is the engine's
// lock file beside it, "<path>-lock"). Only one Env may have a file open at a time: Open waits, without
// a time-out, until another process (or another Env of this process) has closed it.
//
// View runs a function in a read transaction, Update in a write transaction. Update commits when the
// function succeeds and the engine met no failure, and every commit reaches the disk before Update
// returns; otherwise nothing the function did remains. Writes are serial: each function sees the
// effects of every Update that returned before it was called; read transactions run beside the writes
// and beside each other, each on its own snapshot.
//
// Group commit: the functions of concurrent Updates are applied together, one after another on the
// thread of the first of them, in one write transaction with one disk sync. When one of them fails
// (returns an error, meets an engine failure or throws), the batch is thrown away and applied again
// with each function in a nested transaction of its own, so the failing one is undone alone and the
// others still commit. No Update returns success before the sync that holds its effects. When that sync
// fails, the functions run again one by one, each with its own commit. An exception thrown by a
// function reaches its own caller. A thread that calls Update while it runs a transaction (which the
// REQUIRES below forbids) writes alone, as it would without group commit.
//
// A function may therefore run more than once: when another function of its batch failed, and when the
// file's map is full (Update throws the attempt away, grows the map and runs it again). The function
// given to Update must produce its effects only through the transaction, or reset what it collects each
// time it starts, and must not depend on the thread it runs on.
//
// Open refuses a file that is no store file or that ends before a page the store uses (a file cut short
// would fault the process when the engine touches a page past its end; see file_header.h). A file that
// ends short of its header's last page with every used page within it (a stop, a power cut or a full
// disk right after a commit leaves one, see keepFileWhole) is extended to its header's size and synced
// before the engine sees it, and Notice tells of it. An existing file of zero bytes is opened as a new,
// empty store, as the engine does; FoundEmptyFile tells the caller, who decides what to say (a first
// start killed before its first commit leaves such a file, and so does a store emptied by accident).
//
// After every commit the file is extended to every page its header counts. When that fails (a full
// disk), the commit still stands (it is on disk already): Notice tells of it once, and every later
// commit tries again until one succeeds.
//
// WhenQueued lets a caller learn when its Update has its place in the order of writes: a caller that
// serialises its writers with a lock of its own can give that lock up then, rather than after the disk
// sync, and the next holder's Update is still applied after it.
//
// After Close (or when Open failed) every View and Update returns ErrDatabaseNotOpen.
//
// REQUIRES: no View or Update inside another on the same thread (the engine's writer lock and the map
// growth would deadlock).
//
// Thread safety: View, Update, MapSize, Close and the accessors may be called from any number of
// threads at once; Close waits for running transactions to end.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "libs/platform/errors/error.h"
#include "libs/platform/kv/txn.h"

struct MDB_env;

namespace platform::kv {

struct Options {
  // The map a fresh file starts with; it grows on demand. A file whose map is already larger keeps it.
  std::size_t InitialMapSize = std::size_t{64} << 20;
  unsigned MaxReaders = 256;
  // Told what the store mended or could not do without failing an operation (see above), on the thread
  // of the Open or of the commit; it must not call back into the store. Unset: printed on stdout.
  std::function<void(const Error&)> Notice = nullptr;
};

// Tests stand here between a commit that left the file short of its header and the extension that
// follows it (to copy the file as a stop would leave it, or to end the process there): `hook` runs on the
// committing thread, after the commit reached the disk. An empty function removes it. Process-wide;
// set it while no store is open. Returns the previous hook.
std::function<void()> SetShortFileHookForTesting(std::function<void()> hook);

class Env {
 public:
  static Result<std::unique_ptr<Env>> Open(const std::string& path, Options options = {});

  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;
  ~Env();

  // fn: Result<void>(Txn&).
  template <class F>
  Result<void> View(F&& fn) {
    return view(Body(fn));
  }
  template <class F>
  Result<void> Update(F&& fn) {
    return update(Body(fn));
  }

  // While one lives on a thread, the next Update that thread makes runs `queued` once, on that thread, as
  // soon as its function is in the queue of writers, before it waits: every Update that any thread starts
  // after that is applied after it (in the same batch or a later one). An Update that writes alone (see
  // above) never runs it; neither does one that never reaches the queue. `queued` must not throw. Not nested.
  class WhenQueued {
   public:
    explicit WhenQueued(std::function<void()> queued);
    ~WhenQueued();
    WhenQueued(const WhenQueued&) = delete;
    WhenQueued& operator=(const WhenQueued&) = delete;

   private:
    std::function<void()> queued_;
  };

  // Releases the file (and the other process waiting in Open). Closing twice is no error.
  Result<void> Close();

  const std::string& Path() const { return path_; }
  // True when Open found the file already there with zero bytes (not when Open created it).
  bool FoundEmptyFile() const { return foundEmptyFile_; }
  // The current size of the map in bytes (0 after Close).
  std::size_t MapSize();

 private:
  // A non-owning reference to the caller's function, so a transaction costs no allocation.
  class Body {
   public:
    template <class F>
      requires(!std::is_same_v<std::remove_cv_t<F>, Body>)
    explicit Body(F& fn)
        : fn_(const_cast<void*>(static_cast<const void*>(&fn))),
          call_([](void* f, Txn& txn) -> Result<void> { return (*static_cast<F*>(f))(txn); }) {}
    Result<void> operator()(Txn& txn) const { return call_(fn_, txn); }

   private:
    void* fn_;
    Result<void> (*call_)(void*, Txn&);
  };

  Env(std::string path, MDB_env* env, unsigned dbi, int lockFd, std::function<void(const Error&)> notice);

  // One Update waiting in the queue: its function, and its answer once the batch holding it is done.
  struct Writer {
    explicit Writer(Body b) : body(b) {}
    Body body;
    std::optional<Result<void>> answer;
    std::exception_ptr thrown;
    bool done = false;
    std::condition_variable wake;
  };

  Result<void> view(Body body);
  Result<void> update(Body body);
  // One function in a write transaction of its own (the path of a lone writer).
  Result<void> updateAlone(Body body);
  // After a commit: extends the file (never shrinks it) to every page the header counts, pages the engine
  // took and gave back within the commit included, so that the next Open finds it whole. A failure is
  // told once (until an extension succeeds again); the commit stands.
  // REQUIRES: gate_ held.
  void keepFileWhole();
  // Answers every writer of `batch` (the leader's thread; the queue's mutex not held).
  void applyBatch(const std::vector<Writer*>& batch);
  // REQUIRES (both): gate_ held shared and the batch's write transaction open.
  // Runs the functions of `pending` one after another in `txn` itself and answers none: true when all
  // succeeded, false as soon as one failed or threw, nothing when the map filled up.
  std::optional<bool> applyTogether(Txn& txn, const std::vector<Writer*>& pending);
  // Runs `pending` one by one in nested transactions of `parent`; answers the failed ones and gives the
  // ones applied to `parent`, or nothing when the map filled up (every writer not answered stays pending).
  std::optional<std::vector<Writer*>> applyNested(MDB_txn* parent, const std::vector<Writer*>& pending);
  // REQUIRES: gate_ held (shared or exclusive).
  std::size_t mapSizeLocked() const;
  // Grows the map unless another writer already grew it past `seen`.
  Result<void> grow(std::size_t seen);
  // Takes over a map that another process grew.
  Result<void> adoptMapSize();

  const std::string path_;
  // Every transaction holds gate_ shared; changing the map size and closing hold it exclusively, as
  // the engine allows those only while no transaction of this process is open.
  std::shared_mutex gate_;
  MDB_env* env_;
  unsigned dbi_;
  int lockFd_;
  bool closed_ = false;
  bool foundEmptyFile_ = false;
  std::size_t maxKey_;
  const std::function<void(const Error&)> notice_;
  // Set while extensions after commits fail, so that a full disk is told of once.
  std::atomic<bool> extensionFailing_ = false;
  // The writers waiting for their Update, oldest first; the front one applies the next batch.
  std::mutex queueMutex_;
  std::deque<Writer*> writers_;
};

}  // namespace platform::kv
