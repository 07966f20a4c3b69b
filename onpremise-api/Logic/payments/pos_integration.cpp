// The card-terminal provider and the card payment in progress.
#include <utility>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/payments/payments.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/services/PaymentProvider/Besteron/besteron.h"
#include "onpremise-api/services/PaymentProvider/Cloud/cloud.h"
#include "onpremise-api/services/PaymentProvider/None/none.h"

namespace Logic {

Payments::Payments(const PaymentsUses& uses) : PaymentsUses(uses), paymentInProgress{-1, platform::ObjectId().Hex()} {}

platform::Result<void> Payments::InitPaymentProviderAtStartUp(const platform::Context& ctx) {
  if (auto chosen = InitPaymentProvider(ctx); !chosen) {
    CustomSentry::CaptureError(ctx, chosen.error());
    // A register whose provider text names no provider still sells without a terminal; later choices
    // keep their rule (the provider in use stays).
    if (!chosen.error().Is(ErrUnsupportedPosIntegrationProvider)) return platform::Fail(chosen.error());
    posIntegration.store(std::make_shared<None::None>());
  }
  return {};
}

platform::Result<void> Payments::InitPaymentProvider(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "InitPaymentProvider", kSpanType);
  auto installation = configuration.GetOnPremiseData(span.Ctx());
  if (!installation) return platform::Fail(installation.error());
  if (!installation->Adopted || !installation->SuccessfulFirstDownload) return {};
  auto cashRegister = registerSettings.GetCashRegister(span.Ctx());
  if (!cashRegister) return platform::Fail(cashRegister.error());
  if (cashRegister->Disabled) return {};

  // The provider text alone decides; the configuration's on/off flag plays no part.
  const auto& configuration = cashRegister->CashRegisterSettings.PosIntegrationConfiguration;
  std::shared_ptr<PaymentProvider::PaymentProvider> chosen;
  if (configuration.Provider == "None") {
    chosen = std::make_shared<None::None>();
  } else if (configuration.Provider == "Tandrix") {
    // The provider holds the link without owning it: the link outlives this area, and a provider is
    // only used inside a call of this area (PoSIntegration's copies end with the call that took them).
    chosen = Cloud::NewCloudPaymentProvider(std::shared_ptr<Seams::TerminalsCloud>(std::shared_ptr<void>(), &terminalsCloud));
  } else if (configuration.Provider == "Besteron") {
    chosen = Besteron::Besteron::New(configuration);
  } else {
    return platform::Fail(platform::Error::Wrap(ErrUnsupportedPosIntegrationProvider,
                                                "unsupported pos integration provider - " + configuration.Provider));
  }
  posIntegration.store(std::move(chosen));
  return {};
}

DataStructures::PaymentInProgress Payments::GetPaymentInProgress() {
  std::lock_guard lock(paymentInProgressMutex);
  return paymentInProgress;
}

void Payments::SetPaymentInProgress(DataStructures::PaymentInProgress value) {
  std::lock_guard lock(paymentInProgressMutex);
  paymentInProgress = std::move(value);
}

void Payments::SetPaymentStatus(std::int64_t status) {
  std::lock_guard lock(paymentInProgressMutex);
  paymentInProgress.Status = status;
}

}  // namespace Logic
