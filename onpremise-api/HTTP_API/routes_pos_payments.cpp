// Card-terminal payments on bills: the "/pos" rows of "/payment_integrations". Each body names the bill
// and the payment type; the payment type itself is read from the store by the operation.
#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/payments/payments.h"

namespace HTTP_API {
namespace {

using DataStructures::PosIntegration;

platform::Result<void> posPayment(Logic::Payments& c, const platform::Context& ctx, const PosIntegration& body) {
  return c.PosIntegrationPayment(ctx, body.BillUuid, body.PaymentTypeId);
}

platform::Result<void> posReversal(Logic::Payments& c, const platform::Context& ctx, const PosIntegration& body) {
  return c.PosReversalPayment(ctx, body.BillUuid, body.PaymentTypeId);
}

platform::Result<void> posReversalOnIssuedBill(Logic::Payments& c, const platform::Context& ctx,
                                               const PosIntegration& body) {
  return c.PosReversalPaymentOnIssuedBill(ctx, body.BillUuid, body.PaymentTypeId);
}

// Only "bill_uuid" (an issued bill's) is read.
platform::Result<platform::List<DataStructures::ProcessPaymentsFrontend>> processPaymentsFromIssuedBill(
    Logic::Payments& c, const platform::Context& ctx, const PosIntegration& body) {
  return c.CreateProcessPaymentsFromIssuedBill(ctx, body.BillUuid);
}

}  // namespace

RouteRows ApiServer::posIntegrationRows() {
  const Failures fails{500};
  const Body<PosIntegration> body{Payload::Spaces};
  return {
      Route{http::verb::post, "/pos", {}, call(posPayment, fails, body)},
      Route{http::verb::post, "/pos/reversal", {}, call(posReversal, fails, body)},
      Route{http::verb::post, "/pos/reversal/issued_bill", {}, call(posReversalOnIssuedBill, fails, body)},
      Route{http::verb::post, "/process_payments/issued_bill", {}, call(processPaymentsFromIssuedBill, fails, body)},
  };
}

}  // namespace HTTP_API
