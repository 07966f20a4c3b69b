/*
 * Builds the Error for a failed engine call, first asking a swappable free-space probe whether an
 * EIO is really a full disk.
 */
#include "libs/platform/kv/engine_error.h"

#include <lmdb.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform::kv {
namespace {

std::optional<std::uint64_t> filesystemFreeSpace(const std::string& path) {
  struct statvfs fs;
  if (path.empty() || ::statvfs(path.c_str(), &fs) != 0) return std::nullopt;
  // Root may write into the blocks kept for it.
  const std::uint64_t blocks = ::geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
  // POSIX counts these blocks in f_frsize units, not f_bsize.
  return blocks * fs.f_frsize;
}

std::atomic<FreeSpaceProbe> probe = filesystemFreeSpace;

}  // namespace

Error EngineError(std::string_view what, int rc, const std::string& path) {
  if (rc == EIO) {
    // Strictly less: exactly 64 MiB free stays EIO.
    if (auto free = probe.load()(path); free && *free < kNearlyFull) rc = ENOSPC;
  }
  return Error::New(std::string(what) + ": " + mdb_strerror(rc));
}

FreeSpaceProbe SetFreeSpaceProbeForTesting(FreeSpaceProbe replacement) {
  // Null becomes the default here, so EngineError can call the loaded probe unchecked.
  return probe.exchange(replacement != nullptr ? replacement : filesystemFreeSpace);
}

}  // namespace platform::kv
