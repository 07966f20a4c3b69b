// Issuing delivery-platform orders.
#include "onpremise-api/Logic/controller.h"
#include "onpremise-api/pkg/Seams/seams.h"

namespace Logic {

// Readiness has no step of its own: the arguments go on unchanged, and the caller gets exactly the
// result of CreateWoltIssuedBill.
platform::Result<DataStructures::WoltOrderBill> Controller::MarkWoltOrderAsReady(const platform::Context& ctx,
                                                                                 const std::string& woltId,
                                                                                 const platform::ObjectId& employeeId) {
  return CreateWoltIssuedBill(ctx, woltId, employeeId);
}

// Ends each call with the NotAvailable error. The parameters are unnamed because none is read, so
// the outcome does not depend on the order or the employee.
platform::Result<DataStructures::WoltOrderBill> Controller::CreateWoltIssuedBill(const platform::Context&,
                                                                                 const std::string&,
                                                                                 const platform::ObjectId&) {
  return std::unexpected(Seams::NotAvailable("delivery-order issuing", "CreateWoltIssuedBill"));
}

}  // namespace Logic
