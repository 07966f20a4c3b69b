// The main of every test program: GoogleTest's flags and tests, then the end of the process made safe
// with background work still out.
//
// The process's background executor is never destroyed, and its workers and timers would otherwise
// outlive main: a task still running, or a timer firing, while the exit-time destructors free what it
// touches (the named errors a context's cancellation copies, a test's globals) reads freed memory. So once
// the tests have run, the executor is shut down (Executor::Shutdown): its stop signal ends the tasks'
// waits on peers, every timer fires, the tasks are waited for, and the workers are joined, all before main
// returns. A task still running past the deadline is named on standard error, and the process ends
// without running the destructors it may meet (std::_Exit, after LeakSanitizer's check under
// AddressSanitizer, which std::_Exit skips), with the tests' own result.
//
// Thread safety: main's thread only.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "libs/platform/context/background.h"

namespace {

// Far more than a task left at the end of a test needs once its waits on peers have ended.
constexpr auto kEndOfBackgroundWork = std::chrono::seconds(10);

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  const auto left = platform::BackgroundExecutor().Shutdown(std::chrono::steady_clock::now() + kEndOfBackgroundWork);
  if (left.empty()) return result;
  std::string names;
  for (const auto& task : left) {
    char line[200];
    std::snprintf(line, sizeof line, "%s%s (running for %.1f s)", names.empty() ? "" : ", ", task.name.c_str(),
                  std::chrono::duration<double>(task.running).count());
    names += line;
  }
  std::fprintf(stderr, "background tasks still running %lld s after the tests: %s; ending without destructors\n",
               static_cast<long long>(kEndOfBackgroundWork.count()), names.c_str());
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_do_leak_check();
#endif
  std::_Exit(result);
}
