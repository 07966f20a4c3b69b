// The request bodies of the card-scheme rows of "/payment_integrations": decoded, and kept for error
// reports as indented JSON with the card code blanked (the operation still gets it as sent).
//
// Thread safety: plain values.
#pragma once

#include "onpremise-api/DataStructures/wallet.h"
#include "onpremise-api/HTTP_API/endpoint.h"

namespace HTTP_API {

Body<DataStructures::MojeKarteIntegration> MojeKarteBody();
Body<DataStructures::MojeKarteIntegrationRefund> MojeKarteRefundBody();

}  // namespace HTTP_API
