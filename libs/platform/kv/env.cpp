#include "libs/platform/kv/env.h"

#include <fcntl.h>
#include <lmdb.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <utility>

#include "libs/platform/kv/engine_error.h"
#include "libs/platform/kv/errors.h"
#include "libs/platform/kv/file_header.h"
#include "libs/platform/log/log.h"

namespace platform::kv {
namespace {

// Growth doubles small maps and adds this much to large ones; the cap keeps a runaway writer from
// reserving the whole address space.
constexpr std::size_t kGrowthStep = std::size_t{1} << 30;
constexpr std::size_t kMaxMapSize = std::size_t{1} << 40;

// The most Updates one batch applies: a leader keeps its own caller waiting while it applies the others.
constexpr std::size_t kMaxBatch = 128;

// Transactions running on this thread (of any Env). An Update called inside one would wait on a batch
// that cannot end before it does, so it writes alone.
thread_local int runningTransactions = 0;

// The hook of the WhenQueued living on this thread; null when none lives or its Update has run it.
thread_local std::function<void()>* whenQueued = nullptr;

struct Running {
  Running() { ++runningTransactions; }
  ~Running() { --runningTransactions; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
};

Error systemError(std::string_view what, const std::string& path, int err) {
  return Error::New(std::string(what) + " " + path + ": " + std::generic_category().message(err));
}

std::function<void()>& shortFileHook() {
  static std::function<void()> hook;
  return hook;
}

void printNotice(const Error& notice) { log::Out(notice.Message()); }

// Extends the file open as `fd` from `size` to `required` bytes, blocks reserved; the system's error
// number, or 0.
int extendFile(int fd, std::uint64_t size, std::uint64_t required) {
  int rc = 0;
  do {
    rc = ::posix_fallocate(fd, static_cast<off_t>(size), static_cast<off_t>(required - size));
  } while (rc == EINTR);
  return rc;
}

// A file whose used pages all lie within it, shorter than its header counts (file_header.h): extended
// and synced, so that the next Open finds it whole. What happened, to be told.
Error mendShortFile(int fd, const std::string& path, std::uint64_t size, std::uint64_t required) {
  const std::string found = "store file " + path + " held " + std::to_string(size) + " bytes, short of the " +
                            std::to_string(required) + " its header counts, with every page in use within them";
  int err = extendFile(fd, size, required);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (err != 0) {
    return Error::New(found + "; extending it failed: " + std::generic_category().message(err) +
                      " (it opens as it is and is extended after the next commit)");
  }
  return Error::New(found + ": extended to " + std::to_string(required) + " bytes");
}

struct LockedFile {
  int fd;
  bool created;  // by this call
};

// Opens the file, creating it when missing, and waits for its exclusive lock, so only one process works
// on it at a time.
Result<LockedFile> openAndLock(const std::string& path) {
  LockedFile file{-1, false};
  while (file.fd < 0) {
    file.fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (file.fd >= 0 || errno != ENOENT) break;
    file.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    file.created = file.fd >= 0;
    if (file.fd < 0 && errno != EEXIST) break;  // EEXIST: another process made it meanwhile
  }
  if (file.fd < 0) return Fail(systemError("open", path, errno));
  while (::flock(file.fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int err = errno;
    ::close(file.fd);
    return Fail(systemError("lock", path, err));
  }
  return file;
}

}  // namespace

Result<std::unique_ptr<Env>> Env::Open(const std::string& path, Options options) {
  auto file = openAndLock(path);
  if (!file) return Fail(file.error());
  // Under the lock: no other process is writing the file while its header is compared with its size.
  auto check = CheckFile(file->fd, path);
  if (!check) {
    ::close(file->fd);
    return Fail(check.error());
  }
  auto notice = options.Notice ? std::move(options.Notice) : printNotice;
  if (check->Header && check->Size < check->Header->RequiredSize()) {
    notice(mendShortFile(file->fd, path, check->Size, check->Header->RequiredSize()));
  }
  MDB_env* env = nullptr;
  auto giveUp = [&](std::string_view what, int rc) {
    if (env != nullptr) mdb_env_close(env);
    ::close(file->fd);
    return Fail(Error::Wrap(EngineError(what, rc, path), path));
  };
  if (int rc = mdb_env_create(&env); rc != 0) return giveUp("create environment", rc);
  if (int rc = mdb_env_set_maxreaders(env, options.MaxReaders); rc != 0) return giveUp("set readers", rc);
  if (int rc = mdb_env_set_mapsize(env, options.InitialMapSize); rc != 0) return giveUp("set map size", rc);
  // Readers may run on any thread (a request's transaction is not tied to one), hence no thread slots.
  if (int rc = mdb_env_open(env, path.c_str(), MDB_NOSUBDIR | MDB_NOTLS, 0600); rc != 0) {
    return giveUp("open", rc);
  }
  MDB_txn* txn = nullptr;
  MDB_dbi dbi = 0;
  if (int rc = mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn); rc != 0) return giveUp("begin", rc);
  if (int rc = mdb_dbi_open(txn, nullptr, 0, &dbi); rc != 0) {
    mdb_txn_abort(txn);
    return giveUp("open database", rc);
  }
  if (int rc = mdb_txn_commit(txn); rc != 0) return giveUp("commit", rc);
  auto opened = std::unique_ptr<Env>(new Env(path, env, dbi, file->fd, std::move(notice)));
  opened->foundEmptyFile_ = check->Size == 0 && !file->created;
  return opened;
}

Env::Env(std::string path, MDB_env* env, unsigned dbi, int lockFd, std::function<void(const Error&)> notice)
    : path_(std::move(path)), env_(env), dbi_(dbi), lockFd_(lockFd),
      maxKey_(static_cast<std::size_t>(mdb_env_get_maxkeysize(env))), notice_(std::move(notice)) {}

std::function<void()> SetShortFileHookForTesting(std::function<void()> hook) {
  return std::exchange(shortFileHook(), std::move(hook));
}

Env::~Env() { (void)Close(); }

Result<void> Env::Close() {
  std::unique_lock lock(gate_);
  if (closed_) return {};
  closed_ = true;
  mdb_env_close(env_);
  env_ = nullptr;
  ::close(lockFd_);
  return {};
}

std::size_t Env::MapSize() {
  std::shared_lock lock(gate_);
  return closed_ ? 0 : mapSizeLocked();
}

std::size_t Env::mapSizeLocked() const {
  MDB_envinfo info;
  mdb_env_info(env_, &info);
  return info.me_mapsize;
}

Result<void> Env::view(Body body) {
  for (;;) {
    std::shared_lock lock(gate_);
    if (closed_) return Fail(ErrDatabaseNotOpen);
    MDB_txn* raw = nullptr;
    int rc = mdb_txn_begin(env_, nullptr, MDB_RDONLY, &raw);
    if (rc == MDB_MAP_RESIZED) {
      lock.unlock();
      if (auto adopted = adoptMapSize(); !adopted) return adopted;
      continue;
    }
    if (rc != 0) return Fail(EngineError("begin read transaction", rc, path_));
    Txn txn(raw, dbi_, false, maxKey_);
    Running running;
    auto result = body(txn);
    if (txn.failure_) return Fail(*txn.failure_);
    return result;
  }
}

Env::WhenQueued::WhenQueued(std::function<void()> queued) : queued_(std::move(queued)) { whenQueued = &queued_; }

Env::WhenQueued::~WhenQueued() {
  if (whenQueued == &queued_) whenQueued = nullptr;
}

Result<void> Env::update(Body body) {
  if (runningTransactions > 0) return updateAlone(body);
  Writer self(body);
  std::unique_lock lock(queueMutex_);
  writers_.push_back(&self);
  if (whenQueued != nullptr) {
    // Outside the queue's mutex: the hook may take the caller's own locks, and writers behind it may queue
    // meanwhile (they are applied after this one all the same).
    std::function<void()> queued = std::move(*whenQueued);
    whenQueued = nullptr;
    lock.unlock();
    queued();
    lock.lock();
  }
  self.wake.wait(lock, [&] { return self.done || writers_.front() == &self; });
  if (!self.done) {
    // The front of the queue leads: it applies every writer queued so far, its own function first.
    std::vector<Writer*> batch;
    for (Writer* writer : writers_) {
      batch.push_back(writer);
      if (batch.size() == kMaxBatch) break;
    }
    lock.unlock();
    try {
      applyBatch(batch);
    } catch (...) {
      // Only the engine's own bookkeeping can throw here (out of memory): whoever has no answer gets it,
      // and the queue moves on.
      for (Writer* writer : batch) {
        if (!writer->answer && !writer->thrown) writer->thrown = std::current_exception();
      }
    }
    lock.lock();
    for (Writer* writer : batch) {
      writers_.pop_front();
      writer->done = true;
      if (writer != &self) writer->wake.notify_one();
    }
    if (!writers_.empty()) writers_.front()->wake.notify_one();
  }
  lock.unlock();
  if (self.thrown) std::rethrow_exception(self.thrown);
  return std::move(*self.answer);
}

void Env::applyBatch(const std::vector<Writer*>& batch) {
  auto alone = [this](Writer* writer) {
    try {
      writer->answer = updateAlone(writer->body);
    } catch (...) {
      writer->thrown = std::current_exception();
    }
  };
  auto answered = [](const Writer* writer) { return writer->answer.has_value() || writer->thrown; };
  auto answerAll = [&](const std::vector<Writer*>& writers, const Result<void>& answer) {
    for (Writer* writer : writers) {
      if (!answered(writer)) writer->answer = answer;
    }
  };
  if (batch.size() == 1) return alone(batch.front());

  std::vector<Writer*> pending = batch;
  // First every function in the batch's transaction itself; once one of them failed, each in a nested
  // transaction of its own (the engine allocates megabytes for each nested one: the common case, where
  // every write succeeds, goes without them).
  bool isolate = false;
  while (!pending.empty()) {
    std::size_t seen = 0;
    std::optional<std::vector<Writer*>> retryAlone;
    {
      std::shared_lock lock(gate_);
      if (closed_) return answerAll(pending, Fail(ErrDatabaseNotOpen));
      MDB_txn* parent = nullptr;
      int rc = mdb_txn_begin(env_, nullptr, 0, &parent);
      if (rc == MDB_MAP_RESIZED) {
        lock.unlock();
        if (auto adopted = adoptMapSize(); !adopted) return answerAll(pending, adopted);
        continue;
      }
      if (rc != 0) return answerAll(pending, Fail(EngineError("begin write transaction", rc, path_)));
      seen = mapSizeLocked();
      // Owns the handle: leaving the scope without committing aborts the batch.
      Txn batchTxn(parent, dbi_, true, maxKey_);
      std::optional<std::vector<Writer*>> applied;
      if (isolate) {
        applied = applyNested(parent, pending);
      } else if (auto together = applyTogether(batchTxn, pending)) {
        if (!*together) {
          isolate = true;
          continue;
        }
        applied = pending;
      }
      if (applied) {
        rc = batchTxn.commit();
        if (rc == 0) {
          keepFileWhole();
          return answerAll(*applied, Result<void>{});
        }
        if (rc != MDB_MAP_FULL) retryAlone = std::move(*applied);
      }
    }
    if (retryAlone) {
      // The shared sync failed: each writer tries again with a commit of its own, so that one whose
      // change cannot be written fails alone.
      for (Writer* writer : *retryAlone) alone(writer);
      return;
    }
    std::erase_if(pending, answered);
    if (auto grown = grow(seen); !grown) return answerAll(pending, grown);
  }
}

std::optional<bool> Env::applyTogether(Txn& txn, const std::vector<Writer*>& pending) {
  for (Writer* writer : pending) {
    Result<void> result;
    bool threw = false;
    try {
      Running running;
      result = writer->body(txn);
    } catch (...) {
      threw = true;  // thrown again, to its caller, when the batch runs isolated
    }
    if (txn.mapFull_) return std::nullopt;
    if (threw || txn.failure_ || !result) return false;
  }
  return true;
}

std::optional<std::vector<Env::Writer*>> Env::applyNested(MDB_txn* parent, const std::vector<Writer*>& pending) {
  std::vector<Writer*> applied;
  for (Writer* writer : pending) {
    MDB_txn* raw = nullptr;
    if (int rc = mdb_txn_begin(env_, parent, 0, &raw); rc != 0) {
      writer->answer = Fail(EngineError("begin nested transaction", rc, path_));
      continue;
    }
    // Leaving an iteration early aborts the nested transaction with its Txn.
    Txn txn(raw, dbi_, true, maxKey_);
    Result<void> result;
    try {
      Running running;
      result = writer->body(txn);
    } catch (...) {
      writer->thrown = std::current_exception();
    }
    if (txn.mapFull_) {
      writer->thrown = nullptr;  // whatever the function made of the full map, it runs again
      return std::nullopt;
    }
    if (writer->thrown) continue;
    if (txn.failure_) {
      writer->answer = Fail(*txn.failure_);
      continue;
    }
    if (!result) {
      writer->answer = std::move(result);
      continue;
    }
    int rc = txn.commit();
    if (rc == MDB_MAP_FULL) return std::nullopt;
    if (rc != 0) {
      writer->answer = Fail(EngineError("commit", rc, path_));
      continue;
    }
    applied.push_back(writer);
  }
  return applied;
}

void Env::keepFileWhole() {
  MDB_envinfo info;
  MDB_stat stat;
  if (mdb_env_info(env_, &info) != 0 || mdb_env_stat(env_, &stat) != 0) return;
  const FileHeader header{stat.ms_psize, static_cast<std::uint64_t>(info.me_last_pgno), 0};
  const std::uint64_t required = header.RequiredSize();
  int err = 0;
  struct stat st;
  if (::fstat(lockFd_, &st) != 0) {
    err = errno;
  } else if (const auto size = static_cast<std::uint64_t>(st.st_size); size < required) {
    if (shortFileHook()) shortFileHook()();
    // Only ever extends: a writer that began after this commit may already be writing past `required`.
    err = extendFile(lockFd_, size, required);
  }
  if (err == 0) {
    extensionFailing_ = false;
    return;
  }
  // The next Open copes with the file as it is (file_header.h), and the next commit tries again.
  if (extensionFailing_.exchange(true)) return;
  notice_(Error::New("store file " + path_ + ": extending it to " + std::to_string(required) +
                     " bytes after a commit failed: " + std::generic_category().message(err) +
                     " (the commit stands; the next commits try again)"));
}

Result<void> Env::updateAlone(Body body) {
  for (;;) {
    std::size_t seen = 0;
    {
      std::shared_lock lock(gate_);
      if (closed_) return Fail(ErrDatabaseNotOpen);
      MDB_txn* raw = nullptr;
      int rc = mdb_txn_begin(env_, nullptr, 0, &raw);
      if (rc == MDB_MAP_RESIZED) {
        lock.unlock();
        if (auto adopted = adoptMapSize(); !adopted) return adopted;
        continue;
      }
      if (rc != 0) return Fail(EngineError("begin write transaction", rc, path_));
      seen = mapSizeLocked();
      Txn txn(raw, dbi_, true, maxKey_);
      auto result = [&] {
        Running running;
        return body(txn);
      }();
      // A full map makes any outcome of the body meaningless: it may even have swallowed the error.
      if (!txn.mapFull_) {
        if (txn.failure_) return Fail(*txn.failure_);
        if (!result) return result;
        rc = txn.commit();
        if (rc == 0) {
          keepFileWhole();
          return {};
        }
        if (rc != MDB_MAP_FULL) return Fail(EngineError("commit", rc, path_));
      }
    }
    if (auto grown = grow(seen); !grown) return grown;
  }
}

Result<void> Env::grow(std::size_t seen) {
  std::unique_lock lock(gate_);
  if (closed_) return Fail(ErrDatabaseNotOpen);
  std::size_t current = mapSizeLocked();
  if (current > seen) return {};
  if (current >= kMaxMapSize) return Fail(EngineError("grow map", MDB_MAP_FULL, path_));
  std::size_t next = std::min(kMaxMapSize, current + std::min(current, kGrowthStep));
  if (int rc = mdb_env_set_mapsize(env_, next); rc != 0) return Fail(EngineError("grow map", rc, path_));
  return {};
}

Result<void> Env::adoptMapSize() {
  std::unique_lock lock(gate_);
  if (closed_) return Fail(ErrDatabaseNotOpen);
  if (int rc = mdb_env_set_mapsize(env_, 0); rc != 0) return Fail(EngineError("adopt map size", rc, path_));
  return {};
}

}  // namespace platform::kv
