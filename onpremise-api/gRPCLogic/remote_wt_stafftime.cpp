// Remote operations of employee time, answering "not available" until the cloud link makes their calls.
#include "onpremise-api/gRPCLogic/controller.h"

namespace gRPCLogic {

platform::Result<void> Controller::LogEmployeeTimeEvent(const platform::Context&, const DataStructures::TimeEvent&) {
  return platform::Fail(Seams::NotAvailable("cloud link", "LogEmployeeTimeEvent"));
}

}  // namespace gRPCLogic
