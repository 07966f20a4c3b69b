// Card-scheme payments on bills: the "/moje_karte" rows of "/payment_integrations".
#include "onpremise-api/HTTP_API/routes_moje_karte_payments.h"

#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/payments/payments.h"

namespace HTTP_API {
namespace {

using DataStructures::MojeKarteIntegration;
using DataStructures::MojeKarteIntegrationRefund;

// A card code is as good as the card at the scheme: it stays out of error reports.
void blankCardCode(MojeKarteIntegration& body) { body.CardCode.clear(); }
// The refund body is a separate type, so it needs its own function to blank the code.
void blankRefundCardCode(MojeKarteIntegrationRefund& body) { body.CardCode.clear(); }

platform::Result<void> pay(Logic::Payments& c, const platform::Context& ctx, const MojeKarteIntegration& body) {
  return c.MojeKarteIntegrationPayment(ctx, body.BillUuid, body.PaymentTypeId, body.CardCode);
}

platform::Result<void> reverse(Logic::Payments& c, const platform::Context& ctx, const MojeKarteIntegration& body) {
  return c.MojeKarteIntegrationReversal(ctx, body.BillUuid, body.PaymentTypeId, body.CardCode);
}

platform::Result<void> refund(Logic::Payments& c, const platform::Context& ctx,
                              const MojeKarteIntegrationRefund& body) {
  // A refund passes no bill uuid. It hands over the payment type object from the body instead,
  // which is where the amount travels.
  return c.MojeKarteIntegrationRefund(ctx, body.PaymentTypeId, body.CardCode, body.PaymentType);
}

}  // namespace

// The function given here works on what is kept, so the operation still charges the real code.
Body<MojeKarteIntegration> MojeKarteBody() { return {Payload::Spaces, blankCardCode}; }
Body<MojeKarteIntegrationRefund> MojeKarteRefundBody() { return {Payload::Spaces, blankRefundCardCode}; }

RouteRows ApiServer::mojeKarteIntegrationRows() {
  // A failed operation is answered 500 with the error's own text, even when a record is not found.
  // A body that does not decode is answered 400 before the operation runs.
  const Failures fails{500};
  // Payment and reversal read the same body type and differ only in the operation called.
  return {
      Route{http::verb::post, "/moje_karte", {}, call(pay, fails, MojeKarteBody())},
      Route{http::verb::post, "/moje_karte/reversal", {}, call(reverse, fails, MojeKarteBody())},
      Route{http::verb::post, "/moje_karte/refund", {}, call(refund, fails, MojeKarteRefundBody())},
  };
}

}  // namespace HTTP_API
