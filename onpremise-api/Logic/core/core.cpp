#include "onpremise-api/Logic/core/core.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "libs/platform/sentry/client.h"
#include "onpremise-api/pkg/CustomSentry/custom_sentry.h"

namespace Logic {
namespace {

void exitNow(int status) {
  platform::sentry::Flush(std::chrono::seconds(2));
  std::fflush(stdout);
  std::fflush(stderr);
  // Requests may still run on other threads; nothing is torn down under them.
  std::_Exit(status);
}

}  // namespace

std::string FillAbsentSeams(Collaborators& with) {
  std::string absent;
  auto fill = [&absent](auto& slot, auto make, std::string_view name) {
    if (slot) return;
    slot = make();
    absent.append(name).append(", ");
  };
  fill(with.grpc, Seams::AbsentCloudLink, "cloud link");
  fill(with.printRequest, Seams::AbsentPrintDispatcher, "print dispatcher");
  fill(with.localization, Seams::AbsentLocalization, "localisation");
  if (!with.mutexLock) with.mutexLock = std::make_shared<MutexLock::Controller>();
  return absent;
}

namespace {

Collaborators withAbsentSeams(Collaborators with) {
  FillAbsentSeams(with);
  return with;
}

}  // namespace

Core::Core(Collaborators given) : Core(withAbsentSeams(std::move(given)), 0) {}

Core::Core(Collaborators with, int)
    : exitProcess(exitNow),
      grpc(std::move(with.grpc)),
      printRequest(std::move(with.printRequest)),
      db(std::move(with.db)),
      registrationConnector(std::move(with.RegistrationConnector)),
      registrationJWT(std::move(with.RegistrationJWT)),
      localization(std::move(with.localization)),
      mutexLock(std::move(with.mutexLock)) {}

platform::Result<std::string> Core::currentDatabase(const platform::Context& ctx) {
  auto config = db->GetDatabaseConfig(ctx);
  if (!config) {
    CustomSentry::CaptureError(ctx, config.error());
    return platform::Fail(config.error());
  }
  return std::move(config->CurrentlyUsedDatabase);
}

Core::SchedulerHold Core::holdScheduler() {
  auto runs = schedulerRuns;
  {
    std::lock_guard lock(runs->mutex);
    if (runs->closing) return nullptr;
    ++runs->holds;
  }
  // The hold owns nothing; releasing it is what counts. It keeps the bookkeeping alive itself, so the
  // release is safe even when closing wakes on it and finishes first.
  return SchedulerHold(static_cast<void*>(runs.get()), [runs](void*) {
    std::lock_guard lock(runs->mutex);
    --runs->holds;
    runs->released.notify_all();
  });
}

void Core::closeScheduler() {
  auto runs = schedulerRuns;
  std::unique_lock lock(runs->mutex);
  runs->closing = true;
  if (runs->stopLoop) runs->stopLoop();
  runs->released.wait(lock, [&] { return runs->holds == 0; });
}

}  // namespace Logic
