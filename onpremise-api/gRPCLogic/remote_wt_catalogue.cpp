// Remote operations of the catalogue screens that the link answers as "not available" until the cloud
// link's remote operations make their calls.
#include "onpremise-api/gRPCLogic/controller.h"

namespace gRPCLogic {

platform::Result<platform::List<DataStructures::ResvoReservedTable>> Controller::GetResvoReservedTables(
    const platform::Context&) {
  return platform::Fail(Seams::NotAvailable("cloud link", "GetResvoReservedTables"));
}

}  // namespace gRPCLogic
