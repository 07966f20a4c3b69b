/*
 * Maps integration kinds between text and enum number; both functions must cover the same pairs,
 * or a kind is lost on a round trip.
 */
#include "libs/CommonLib/pkg/Enums/payment_integration_type.h"

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/CommonLib/pkg/PaymentIntegrations/payment_integrations.h"

namespace CommonLib::Enums::PaymentTypeIntegrationProviders {

namespace pi = CommonLib::PaymentIntegrations;

TarnoEndpointAPI_gRPC::PaymentIntegrationType ToGrpc(std::string_view integrationType) {
  if (integrationType == pi::kIntegrationPos) return TarnoEndpointAPI_gRPC::POS;
  if (integrationType == pi::kIntegrationMojeKarte) return TarnoEndpointAPI_gRPC::MOJE_KARTE;
  if (integrationType == pi::kIntegrationKastrelCashless) return TarnoEndpointAPI_gRPC::KASTREL_CASHLESS;
  // Unknown text is not kept: "cash" becomes NONE, which FromGrpc turns into the empty text.
  return TarnoEndpointAPI_gRPC::NONE;
}

std::string FromGrpc(std::int32_t value) {
  switch (value) {
    case TarnoEndpointAPI_gRPC::POS:
      return std::string(pi::kIntegrationPos);
    case TarnoEndpointAPI_gRPC::MOJE_KARTE:
      return std::string(pi::kIntegrationMojeKarte);
    case TarnoEndpointAPI_gRPC::KASTREL_CASHLESS:
      return std::string(pi::kIntegrationKastrelCashless);
    // NONE has no case of its own, so 0 and an undeclared number such as 7 give the same empty
    // text.
    default:
      return {};
  }
}

}  // namespace CommonLib::Enums::PaymentTypeIntegrationProviders
