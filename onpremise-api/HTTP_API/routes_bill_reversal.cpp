#include <string>

#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/HTTP_API/path_texts.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace HTTP_API {
namespace {

// {"error": text, "uuid": uuid}: the reversal route's answer, success ("success") or not.
struct ReversalAnswer {
  std::string Error;
  std::string Uuid;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&ReversalAnswer::Error>("error"), Field<&ReversalAnswer::Uuid>("uuid"));
  }
};

}  // namespace

// Reversing an issued bill. It holds the sync lock: the check that the bill has no reversal yet must not
// race another reversal of the same bill.
RouteRows ApiServer::reversalRows() {
  auto reverse = [c = c](Request& r) {
    auto billUuid = TextParam(r, "bill_uuid");
    if (!billUuid) return;
    DataStructures::IssuedBill request;
    if (!r.BindJSON(request)) return;
    r.SetCtx(usercontext::WithPayload(r.Ctx(), request, "\t"));
    // The path names the bill; a body that names another one does not redirect the reversal.
    request.UUId = std::move(*billUuid);
    auto outcome = Logic::AreaOf<Logic::Issuing>(*c).CreateReversalBill(r.Ctx(), request);
    const bool ok = outcome.Err.Empty();
    auto json = platform::json::Encode(ReversalAnswer{ok ? "success" : outcome.Err.Message(), outcome.Uuid});
    if (!json) return r.AbortWithError(500, json.error().Message());
    r.JSON(ok ? 200 : 500, *json);
    if (!ok) r.Abort();
  };
  RouteRows rows;
  rows.emplace_back(
      Route{http::verb::post, "/bill_reversal/:bill_uuid", {LockParallelExecution()}, Custom(reverse, {"bill_uuid"})});
  return rows;
}

}  // namespace HTTP_API
