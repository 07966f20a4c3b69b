// The service's entry point. It takes no arguments; settings come from the environment.
// For now it only starts, says so, and stops cleanly on SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>

namespace {

const char* envOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

}  // namespace

int main() {
  // Block the stop signals before any thread starts so that only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::printf("onpremise-api %s (%s) starting\n", envOr("VERSION", "dev"), envOr("ENVIRONMENT", "dev"));
  std::fflush(stdout);

  int received = 0;
  sigwait(&stopSignals, &received);
  std::printf("onpremise-api stopping (signal %d)\n", received);
  return 0;
}
