// The periodic pass's exchanges with the cloud; answering "not available" until they are built.
#include "onpremise-api/gRPCLogic/controller.h"

namespace gRPCLogic {

using platform::Context;
using platform::Fail;
using platform::Result;

Result<void> Controller::GetBillsFromOtherCashRegistersSync(const Context&) {
  return Fail(Seams::NotAvailable("cloud link", "GetBillsFromOtherCashRegistersSync"));
}
Result<Seams::ReceivedOpenTabs> Controller::SyncWithCloud(const Context&, bool) {
  return Fail(Seams::NotAvailable("cloud link", "SyncWithCloud"));
}
Result<Seams::ReceivedOpenTabs> Controller::SendUpdatedOpenTabsAndProcessPayments(const Context&, bool) {
  return Fail(Seams::NotAvailable("cloud link", "SendUpdatedOpenTabsAndProcessPayments"));
}
Result<void> Controller::SyncEmployeeTimeEvents(const Context&) {
  return Fail(Seams::NotAvailable("cloud link", "SyncEmployeeTimeEvents"));
}

}  // namespace gRPCLogic
