#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/issuing/issuing.h"

namespace HTTP_API {

// Finding, counting and tracing issued bills. All of them only read, so none holds the sync lock; the
// counters tell nothing about any one bill and need no right.
RouteRows ApiServer::issuedBillQueryRows() {
  using L = Logic::Issuing;
  auto issuedBills = [this] { return HandlersChain{checkPermissions(DataStructures::PermissionIssuedBills)}; };
  return {
      Route{http::verb::get, "/find_bills/:bill_identifier", issuedBills(),
            call(&L::GetIssuedBillsByIdentifier, {500}, Text{"bill_identifier"})},
      Route{http::verb::get, "/find_bill/:bill_uuid", issuedBills(),
            call(&L::GetIssuedBillById, {500}, Text{"bill_uuid"})},
      Route{http::verb::get, "/find_bill/update_payment_types/:bill_uuid", issuedBills(),
            call(&L::GetIssuedBillForUpdatePaymentTypesById, {500}, Text{"bill_uuid"})},
      Route{http::verb::post, "/find_bills/filter", issuedBills(),
            call(&L::GetIssuedBillsByFilterEncoded, {500}, Body<DataStructures::Filter>{})},
      Route{http::verb::get, "/issued_bills/count", {}, call(&L::GetIssuedBillsCount, {422})},
      Route{http::verb::get, "/reversal_bills/count", {}, call(&L::GetReversalBillsCount, {422})},
      Route{http::verb::get, "/unsynced_bills/count", {}, call(&L::GetUnsyncedBillsCount, {422})},
      Route{http::verb::get, "/bill_history/:uuid", issuedBills(),
            call(&L::GetIssuedBillHistory, {422}, Text{"uuid"})},
  };
}

}  // namespace HTTP_API
