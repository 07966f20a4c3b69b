#include "libs/platform/kv/env.h"

#include <fcntl.h>
#include <lmdb.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <system_error>

#include "libs/platform/kv/engine_error.h"
#include "libs/platform/kv/errors.h"
#include "libs/platform/kv/file_header.h"

namespace platform::kv {
namespace {

// Growth doubles small maps and adds this much to large ones; the cap keeps a runaway writer from
// reserving the whole address space.
constexpr std::size_t kGrowthStep = std::size_t{1} << 30;
constexpr std::size_t kMaxMapSize = std::size_t{1} << 40;

Error systemError(std::string_view what, const std::string& path, int err) {
  return Error::New(std::string(what) + " " + path + ": " + std::generic_category().message(err));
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

Error EngineError(std::string_view what, int rc) {
  return Error::New(std::string(what) + ": " + mdb_strerror(rc));
}

Result<std::unique_ptr<Env>> Env::Open(const std::string& path, Options options) {
  auto file = openAndLock(path);
  if (!file) return Fail(file.error());
  // Under the lock: no other process is writing the file while its header is compared with its size.
  auto check = CheckFile(file->fd, path);
  if (!check) {
    ::close(file->fd);
    return Fail(check.error());
  }
  MDB_env* env = nullptr;
  auto giveUp = [&](std::string_view what, int rc) {
    if (env != nullptr) mdb_env_close(env);
    ::close(file->fd);
    return Fail(Error::Wrap(EngineError(what, rc), path));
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
  auto opened = std::unique_ptr<Env>(new Env(path, env, dbi, file->fd));
  opened->foundEmptyFile_ = check->Size == 0 && !file->created;
  return opened;
}

Env::Env(std::string path, MDB_env* env, unsigned dbi, int lockFd)
    : path_(std::move(path)), env_(env), dbi_(dbi), lockFd_(lockFd),
      maxKey_(static_cast<std::size_t>(mdb_env_get_maxkeysize(env))) {}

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
    if (rc != 0) return Fail(EngineError("begin read transaction", rc));
    Txn txn(raw, dbi_, false, maxKey_);
    auto result = body(txn);
    if (txn.failure_) return Fail(*txn.failure_);
    return result;
  }
}

Result<void> Env::update(Body body) {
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
      if (rc != 0) return Fail(EngineError("begin write transaction", rc));
      seen = mapSizeLocked();
      Txn txn(raw, dbi_, true, maxKey_);
      auto result = body(txn);
      // A full map makes any outcome of the body meaningless: it may even have swallowed the error.
      if (!txn.mapFull_) {
        if (txn.failure_) return Fail(*txn.failure_);
        if (!result) return result;
        rc = txn.commit();
        if (rc == 0) return {};
        if (rc != MDB_MAP_FULL) return Fail(EngineError("commit", rc));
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
  if (current >= kMaxMapSize) return Fail(EngineError("grow map", MDB_MAP_FULL));
  std::size_t next = std::min(kMaxMapSize, current + std::min(current, kGrowthStep));
  if (int rc = mdb_env_set_mapsize(env_, next); rc != 0) return Fail(EngineError("grow map", rc));
  return {};
}

Result<void> Env::adoptMapSize() {
  std::unique_lock lock(gate_);
  if (closed_) return Fail(ErrDatabaseNotOpen);
  if (int rc = mdb_env_set_mapsize(env_, 0); rc != 0) return Fail(EngineError("adopt map size", rc));
  return {};
}

}  // namespace platform::kv
