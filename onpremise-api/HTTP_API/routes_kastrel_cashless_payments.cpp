// Cashless wallet payments on bills: the "/kastrel_cashless" rows of "/payment_integrations".
#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/payments/payments.h"

namespace HTTP_API {
namespace {

using DataStructures::KastrelCashlessIntegration;
using DataStructures::KastrelCashlessIntegrationRefund;

// The copies kept for error reports carry neither the holder's card nor a device key the body may hold.
void blankCard(KastrelCashlessIntegration& body) { body.Rfid.clear(); }
void blankCardAndSettings(KastrelCashlessIntegrationRefund& body) {
  body.Rfid.clear();
  body.PaymentType.PaymentType.IntegrationConfig = {};
  body.PaymentType.PaymentType.MyCardsConfig.reset();
}

platform::Result<void> payCashless(Logic::Payments& c, const platform::Context& ctx, const KastrelCashlessIntegration& b) {
  return c.KastrelCashlessIntegrationPayment(ctx, b.BillUuid, b.PaymentTypeId, b.Rfid);
}

// The card is not needed: the wallet knows whose charge it reverses.
platform::Result<void> reverseCashless(Logic::Payments& c, const platform::Context& ctx,
                               const KastrelCashlessIntegration& b) {
  return c.KastrelCashlessIntegrationReversal(ctx, b.BillUuid, b.PaymentTypeId);
}

platform::Result<void> refundCashless(Logic::Payments& c, const platform::Context& ctx,
                              const KastrelCashlessIntegrationRefund& b) {
  return c.KastrelCashlessIntegrationRefund(ctx, b.PaymentTypeId, b.Rfid, b.PaymentType);
}

}  // namespace

RouteRows ApiServer::kastrelCashlessRows() {
  const Failures fails{500};
  return {
      Route{http::verb::post, "/kastrel_cashless", {},
            call(payCashless, fails, Body<KastrelCashlessIntegration>{Payload::Spaces, blankCard})},
      Route{http::verb::post, "/kastrel_cashless/reversal", {},
            call(reverseCashless, fails, Body<KastrelCashlessIntegration>{Payload::Spaces, blankCard})},
      Route{http::verb::post, "/kastrel_cashless/refund", {},
            call(refundCashless, fails, Body<KastrelCashlessIntegrationRefund>{Payload::Spaces, blankCardAndSettings})},
  };
}

}  // namespace HTTP_API
