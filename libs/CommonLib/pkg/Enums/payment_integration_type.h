// Payment-integration kinds on the cloud protocol: the kind texts of a payment type ("pos",
// "moje_karte", "kastrel_cashless") and the cloud enum PaymentIntegrationType (1, 2, 3), in both
// directions. Every other text is NONE (0) and every other number the empty text; texts are compared
// exactly, so "POS" or " pos" is NONE.
//
// Thread safety: pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>


// The protocol's enumeration, declared with its fixed underlying type so that callers that only pass the
// value on need not parse the generated protocol.
namespace TarnoEndpointAPI_gRPC {
enum PaymentIntegrationType : int;
}  // namespace TarnoEndpointAPI_gRPC

namespace CommonLib::Enums::PaymentTypeIntegrationProviders {

TarnoEndpointAPI_gRPC::PaymentIntegrationType ToGrpc(std::string_view integrationType);

// Takes the raw number, since a peer may send numbers outside the enum.
std::string FromGrpc(std::int32_t value);

}  // namespace CommonLib::Enums::PaymentTypeIntegrationProviders
