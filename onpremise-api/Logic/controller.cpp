#include "onpremise-api/Logic/controller.h"

#include <utility>

#include "onpremise-api/pkg/CustomSentry/custom_sentry.h"

namespace Logic {

Controller::Controller(Collaborators with)
    : grpc(std::move(with.grpc)),
      printRequest(std::move(with.printRequest)),
      db(std::move(with.db)),
      registrationConnector(std::move(with.RegistrationConnector)),
      paymentInProgress{-1, platform::ObjectId().Hex()},
      localization(std::move(with.localization)),
      mutexLock(std::move(with.mutexLock)) {}

platform::Result<std::shared_ptr<Controller>> NewController(const platform::Context&, Collaborators with) {
  // The card-terminal provider is chosen here once its package exists; nothing else can fail.
  return std::make_shared<Controller>(std::move(with));
}

platform::Result<std::string> Controller::currentDatabase(const platform::Context& ctx) {
  auto config = db->GetDatabaseConfig(ctx);
  if (!config) {
    CustomSentry::CaptureError(ctx, config.error());
    return platform::Fail(config.error());
  }
  return std::move(config->CurrentlyUsedDatabase);
}

DataStructures::PaymentInProgress Controller::GetPaymentInProgress() {
  std::lock_guard lock(paymentInProgressMutex);
  return paymentInProgress;
}

void Controller::SetPaymentInProgress(DataStructures::PaymentInProgress value) {
  std::lock_guard lock(paymentInProgressMutex);
  paymentInProgress = std::move(value);
}

}  // namespace Logic
