#include "onpremise-api/Logic/controller.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "libs/platform/sentry/client.h"
#include "onpremise-api/pkg/CustomSentry/custom_sentry.h"
#include "onpremise-api/pkg/PaymentProvider/Besteron/besteron.h"
#include "onpremise-api/pkg/PaymentProvider/Cloud/cloud.h"
#include "onpremise-api/pkg/PaymentProvider/None/none.h"

namespace Logic {
namespace {

// What the business logic reaches but is not built yet; each answers "not available".
constexpr std::string_view kNotBuiltYet =
    "fuel forecourt";

void exitNow(int status) {
  platform::sentry::Flush(std::chrono::seconds(2));
  std::fflush(stdout);
  std::fflush(stderr);
  // Requests may still run on other threads; nothing is torn down under them.
  std::_Exit(status);
}

}  // namespace

namespace {

// Fills each empty seam with its absent form; returns the names of those it filled, each followed by ", ".
std::string fillAbsentSeams(Collaborators& with) {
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

Collaborators withAbsentSeams(Collaborators with) {
  fillAbsentSeams(with);
  return with;
}

}  // namespace

Controller::Controller(Collaborators given)
    : Controller(withAbsentSeams(std::move(given)), 0) {}

Controller::Controller(Collaborators with, int)
    : exitProcess(exitNow),
      grpc(std::move(with.grpc)),
      printRequest(std::move(with.printRequest)),
      db(std::move(with.db)),
      registrationConnector(std::move(with.RegistrationConnector)),
      registrationJWT(std::move(with.RegistrationJWT)),
      paymentInProgress{-1, platform::ObjectId().Hex()},
      localization(std::move(with.localization)),
      mutexLock(std::move(with.mutexLock)) {}

platform::Result<std::shared_ptr<Controller>> NewController(const platform::Context& ctx, Collaborators with) {
  std::string absent = fillAbsentSeams(with);
  absent.append(kNotBuiltYet);
  std::printf("Not available yet (their calls answer \"not available\"): %s\n", absent.c_str());

  auto c = std::make_shared<Controller>(std::move(with));
  if (auto chosen = c->InitPaymentProvider(ctx); !chosen) {
    CustomSentry::CaptureError(ctx, chosen.error());
    // A register whose provider text names no provider still sells without a terminal; later choices
    // keep their rule (the provider in use stays).
    if (!chosen.error().Is(ErrUnsupportedPosIntegrationProvider)) return platform::Fail(chosen.error());
    c->posIntegration.store(std::make_shared<None::None>());
  }
  return c;
}

platform::Result<void> Controller::InitPaymentProvider(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "InitPaymentProvider", kSpanType);
  auto installation = db->GetOnPremiseData(span.Ctx());
  if (!installation) return platform::Fail(installation.error());
  if (!installation->Adopted || !installation->SuccessfulFirstDownload) return {};
  auto cashRegister = GetCashRegister(span.Ctx());
  if (!cashRegister) return platform::Fail(cashRegister.error());
  if (cashRegister->Disabled) return {};

  // The provider text alone decides; the configuration's on/off flag plays no part.
  const auto& configuration = cashRegister->CashRegisterSettings.PosIntegrationConfiguration;
  std::shared_ptr<PaymentProvider::PaymentProvider> chosen;
  if (configuration.Provider == "None") {
    chosen = std::make_shared<None::None>();
  } else if (configuration.Provider == "Tandrix") {
    chosen = Cloud::NewCloudPaymentProvider(grpc);
  } else if (configuration.Provider == "Besteron") {
    chosen = Besteron::Besteron::New(configuration);
  } else {
    return platform::Fail(platform::Error::Wrap(ErrUnsupportedPosIntegrationProvider,
                                                "unsupported pos integration provider - " + configuration.Provider));
  }
  posIntegration.store(std::move(chosen));
  return {};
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

void Controller::SetPaymentStatus(std::int64_t status) {
  std::lock_guard lock(paymentInProgressMutex);
  paymentInProgress.Status = status;
}

}  // namespace Logic
