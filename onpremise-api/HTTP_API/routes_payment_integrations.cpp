#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {
namespace {

platform::Result<DataStructures::PaymentInProgress> paymentStatus(Logic::Controller& c,
                                                                  const platform::Context& ctx) {
  return c.GetPaymentStatus(ctx);
}

}  // namespace

// Payments charged through the card terminal, the card scheme and the cashless wallet, and the progress
// of the one in course. No sync lock: a charge can take minutes and touches only its split payments.
RouteGroup Controller::paymentIntegrationsRoutes() {
  return {"/payment_integrations",
          {},
          {
              // The POST routes of the integrations come first, in this order, with their work: "/pos",
              // "/pos/reversal", "/pos/reversal/issued_bill", "/process_payments/issued_bill",
              // "/moje_karte", "/moje_karte/reversal", "/moje_karte/refund", "/kastrel_cashless",
              // "/kastrel_cashless/reversal", "/kastrel_cashless/refund". Their bodies are kept for error
              // reports with "card_code" and "rfid" blanked.
              Route{http::verb::get, "/status", {}, call(paymentStatus, {500})},
          }};
}

}  // namespace HTTP_API
