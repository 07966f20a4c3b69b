// The buyer change of an issued bill asked of the cloud. The remote call comes with the cloud link's
// remote operations; until then the business logic gets a clear "not available".
#include "onpremise-api/gRPCLogic/controller.h"

namespace gRPCLogic {

platform::Result<DataStructures::IssuedBill> Controller::ChangeBuyerGrpc(const platform::Context&, const std::string&,
                                                                         const platform::ObjectId&) {
  return platform::Fail(Seams::NotAvailable("cloud link", "ChangeBuyerGrpc"));
}

}  // namespace gRPCLogic
