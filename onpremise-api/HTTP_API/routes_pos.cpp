#include "libs/platform/ids/uuid.h"
#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/payments/payments.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace HTTP_API {
namespace {

// {"error": text, "uuid": uuid}: the terminal request routes' answer, success ("success") or not.
void answerWithUuid(Request& r, unsigned status, std::string_view text, const std::string& uuid) {
  struct Answer {
    std::string Error;
    std::string Uuid;
    static constexpr auto JsonFields() {
      using namespace platform::json;
      return Fields(Field<&Answer::Error>("error"), Field<&Answer::Uuid>("uuid"));
    }
  };
  auto json = platform::json::Encode(Answer{std::string(text), uuid});
  if (!json) return r.AbortWithError(500, json.error().Message());
  r.JSON(status, *json);
  if (status != 200) r.Abort();
}

// Reads the body, keeps it as the payload of error reports, then names the transaction afresh: a new
// uuid, the terminal's own receipt number (-1 asks for the counter) and the time now. False when the
// request has been answered.
bool terminalRequest(Request& r, DataStructures::CardPaymentRequest& request) {
  if (!r.BindJSON(request)) return false;
  r.SetCtx(usercontext::WithPayload(r.Ctx(), request, "  "));
  auto uuid = platform::NewUUID();
  if (!uuid) {
    r.AbortWithError(500, uuid.error().Message());
    return false;
  }
  request.Uuid = std::move(*uuid);
  request.BillNumber = -1;
  request.Timestamp = platform::Time::Now();
  return true;
}

}  // namespace

// Drives the card terminal directly. No sync lock: terminal calls take long and touch no open bill.
RouteGroup ApiServer::posRoutes() {
  auto payment = [c = c](Request& r) {
    DataStructures::CardPaymentRequest request;
    if (!terminalRequest(r, request)) return;
    auto paid = Logic::AreaOf<Logic::Payments>(*c).SendPaymentToPos(r.Ctx(), request);
    if (!paid) return answerWithUuid(r, 500, paid.error().Message(), request.Uuid);
    answerWithUuid(r, 200, "success", request.Uuid);
  };
  auto refund = [c = c](Request& r) {
    DataStructures::CardPaymentRequest request;
    if (!terminalRequest(r, request)) return;
    auto refunded = Logic::AreaOf<Logic::Payments>(*c).SendSaleRefundToPos(r.Ctx(), request);
    if (!refunded.Err.Empty()) return answerWithUuid(r, 400, "REFUND_FAILED", request.Uuid);
    answerWithUuid(r, 200, "success", request.Uuid);
  };
  return {"/pos",
          {},
          {
              Route{http::verb::post, "/diagnosis", {}, call(&Logic::Payments::GetPosDiagnosis, {500})},
              Route{http::verb::post, "/request_payment", {}, Custom(payment)},
              // A refund pays money out unchecked: only an employee who may issue bills asks for one.
              Route{http::verb::post,
                    "/request_refund",
                    {refusePermission(DataStructures::PermissionNoIssuing)},
                    Custom(refund)},
              Route{http::verb::get, "/remove_last_payment", {}, call(&Logic::Payments::RemoveLastPayment, {500})},
              Route{http::verb::get, "/check_payment_status", {}, call(&Logic::Payments::CheckPaymentStatus, {500})},
          }};
}

}  // namespace HTTP_API
