#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/payments/payments.h"

namespace HTTP_API {
namespace {

platform::Result<DataStructures::PaymentInProgress> paymentStatus(Logic::Payments& c,
                                                                  const platform::Context& ctx) {
  return c.GetPaymentStatus(ctx);
}

}  // namespace

// Payments charged through the card terminal, the card scheme and the cashless wallet, and the progress
// of the one in course. No sync lock: a charge can take minutes and touches only its split payments.
RouteGroup ApiServer::paymentIntegrationsRoutes() {
  RouteRows rows;
  for (RouteRows run : {posIntegrationRows(), mojeKarteIntegrationRows(), kastrelCashlessRows()}) {
    for (auto& row : run) rows.push_back(std::move(row));
  }
  rows.emplace_back(Route{http::verb::get, "/status", {}, call(paymentStatus, {500})});
  return {"/payment_integrations", {}, std::move(rows)};
}

}  // namespace HTTP_API
