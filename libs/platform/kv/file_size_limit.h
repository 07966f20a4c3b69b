// FileSizeLimit: while one lives, this process may write no file past `limit` bytes, as a full disk
// would stop it: a write that would cross the limit is cut short there, one that starts past it and
// an extension past it fail ("File too large"). For tests of the store on a full disk; the signal the
// system sends on such writes is ignored meanwhile.
//
// Thread safety: process-wide; one at a time.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>

namespace platform::kv {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t limit) {
    if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) std::abort();
    previous_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(limit);
    if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) std::abort();
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_ = SIG_DFL;
};

}  // namespace platform::kv
