// The merge of the cloud's open bills and tables into the store; answering "not available" until built.
#include "onpremise-api/gRPCLogic/controller.h"

namespace gRPCLogic {

platform::Result<void> Controller::JoinOpenTabsAndTablesLocalGrpc(const platform::Context&,
                                                                  const platform::List<DataStructures::OrderBill>&,
                                                                  const platform::List<DataStructures::OpenTable>&) {
  return platform::Fail(Seams::NotAvailable("cloud link", "JoinOpenTabsAndTablesLocalGrpc"));
}

}  // namespace gRPCLogic
