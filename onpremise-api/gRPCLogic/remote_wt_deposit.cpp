// The deposit-specification calls of the cloud link. Until the remote operations are built they answer
// "not available", so a save keeps its cash-up locally with "sync_failed" and the minute exchange keeps
// today's cash-ups as they are.
#include "onpremise-api/gRPCLogic/controller.h"

namespace gRPCLogic {

platform::Result<void> Controller::CreateOrUpdateDepositSpecification(const platform::Context&,
                                                                      const pb::DepositSpecification&) {
  return platform::Fail(Seams::NotAvailable("cloud link", "CreateOrUpdateDepositSpecification"));
}

platform::Result<platform::List<DataStructures::DepositSpecification>> Controller::GetDepositSpecificationsArrayGrpc(
    const platform::Context&, const platform::List<DataStructures::DepositSpecification>&) {
  return platform::Fail(Seams::NotAvailable("cloud link", "GetDepositSpecificationsArrayGrpc"));
}

}  // namespace gRPCLogic
