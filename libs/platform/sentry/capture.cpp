#include "libs/platform/sentry/capture.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace platform::sentry {
namespace {

std::mutex hookMutex;
CaptureHook& hook() {
  static CaptureHook h;
  return h;
}

void echo(const std::string& message) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::printf("[SENTRY CONSOLE] %s: %s\n", stamp, message.c_str());
  std::fflush(stdout);
}

}  // namespace

void CaptureException(const Error& err) {
  echo(err.Message());
  CaptureHook observer;
  {
    std::lock_guard lock(hookMutex);
    observer = hook();
  }
  if (observer) observer(err);
}

CaptureHook SetCaptureHookForTesting(CaptureHook h) {
  std::lock_guard lock(hookMutex);
  std::swap(hook(), h);
  return h;
}

}  // namespace platform::sentry
