#include <optional>
#include <string>
#include <utility>

#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/payments/payments.h"

namespace HTTP_API {
namespace {

// The body of a new split payment: a whole process-payment record, so that every key the record has is
// checked for its kind, although only the bill, the payment type, the amount and the custom data reach
// the operation.
using NewProcessPayment = DataStructures::ProcessPayments;

// "custom_data" left out (or null) keeps the stored custom data; given, even as {}, it replaces it.
platform::Result<platform::List<DataStructures::ProcessPaymentsFrontend>> createProcessPayment(
    Logic::Payments& c, const platform::Context& ctx, const NewProcessPayment& body) {
  std::optional<platform::Map<std::string>> customData;
  if (!body.CustomData.IsNull()) customData = body.CustomData;
  return c.CreateProcessPayment(ctx, body.BillUuid, body.PaymentTypeId, body.Amount, customData);
}

platform::Result<void> updatePaymentsOnBill(Logic::Payments& c, const platform::Context& ctx,
                                            const std::string& billUuid,
                                            platform::List<DataStructures::ProcessPayments> payments) {
  return c.UpdatePaymentsOnBill(ctx, std::move(payments), billUuid);
}

platform::Result<platform::List<DataStructures::ProcessPaymentsFrontend>> deleteProcessPayment(
    Logic::Payments& c, const platform::Context& ctx, const std::string& billUuid,
    const platform::ObjectId& paymentTypeId) {
  return c.DeleteProcessPayment(ctx, paymentTypeId, billUuid);
}

}  // namespace

// The payment types and the split payments of bills. No sync lock: the store's one-writer transactions
// and the root's own serialisation of these records suffice, and the employee's rights are checked
// by the operations.
RouteGroup ApiServer::paymentTypesRoutes() {
  using L = Logic::Payments;
  const Failures fails{500};
  // A payment type id that does not parse matches no payment: answered as the store's "not found" would be.
  const Id paymentTypeId{"payment_type_id", 500, false, "not found"};
  return {"/payment_types",
          {},
          {
              Route{http::verb::get, "/", {}, call(&L::GetPaymentTypes, fails)},
              Route{http::verb::post, "/process_payment", {},
                    call(createProcessPayment, fails, Body<NewProcessPayment>{Payload::Spaces})},
              Route{http::verb::delete_, "/process_payment/:bill_uuid/:payment_type_id", {},
                    call(deleteProcessPayment, fails, Text{"bill_uuid"}, paymentTypeId)},
              Route{http::verb::delete_, "/process_payment/:bill_uuid", {},
                    call(&L::DeleteAllProcessPayments, fails, Text{"bill_uuid"})},
              Route{http::verb::get, "/process_payment/:bill_uuid", {},
                    call(&L::GetProcessPayments, fails, Text{"bill_uuid"})},
              Route{http::verb::patch, "/update_bill_payments/:bill_uuid", {},
                    call(updatePaymentsOnBill, fails, Text{"bill_uuid"},
                         Body<platform::List<DataStructures::ProcessPayments>>{Payload::Spaces})},
          }};
}

}  // namespace HTTP_API
