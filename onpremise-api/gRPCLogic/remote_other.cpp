// Remote operations that the business logic asks the cloud directly, one call each, nothing stored: staff
// schedules and time events, room charges, e-invoice recipients, warehouse stock and the fuel station's
// state.
#include <string>

#include "onpremise-api/DataConversion/TarnoGrpcToStruct/premises_notices.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/doms_gas_station_state.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/staff_buyers.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataConversion/room_charges.h"
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace gRPCLogic {
namespace {

using Client = Tarno_gRPC::TarnoEndpointAPIGRPCClient;
using DataConversion::ReportWithBreadcrumbs;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::tracing::StartSpan;

}  // namespace

Result<pb::EmployeesSchedules> CloudLink::GetEmployeesSchedules(const Context& ctx, const std::string& weekStart,
                                                                 bool onlyCurrentEmployee,
                                                                 const std::string& requestingEmployeeId) {
  auto span = StartSpan(ctx, "GetEmployeesSchedules", kSpanType);
  // The printout and the preview show this as "no connection" instead of waiting out the deadline.
  if (!mutexLock_->GetConnectedStatus()) return Fail(Seams::ErrNoConnection);
  pb::EmployeeScheduleRequest request;
  request.set_any_date_in_week(weekStart);
  request.set_only_current_employee(onlyCurrentEmployee);
  request.set_requesting_employee_id(requestingEmployeeId);
  auto reply = call(span.Ctx(), "GetEmployeesSchedules", &Client::GetEmployeesSchedules, request);
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  return reply;
}

Result<void> CloudLink::LogEmployeeTimeEvent(const Context& ctx, const DataStructures::TimeEvent& event) {
  // The event is stored before this runs, and the periodic pass sends what was missed here.
  if (!mutexLock_->GetConnectedStatus()) return {};
  auto reply = call(ctx, "LogEmployeeTimeEvent", &Client::LogEmployeeTimeEvent,
                    TarnoStructToGrpc::ConvertEmployeeTimeEvent(event));
  if (!reply) return Fail(ReportWithBreadcrumbs(ctx, reply.error()));
  return {};
}

Result<void> CloudLink::ChargeRoom(const Context& ctx, const DataStructures::ChargeRequest& request) {
  auto span = StartSpan(ctx, "ChargeRoom", kSpanType);
  auto reply = call(span.Ctx(), "ChargeRoom", &Client::ChargeRoom, DataConversion::ConvertChargeRequest(span.Ctx(), request));
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  // Only a confirmation without an error code says the room was charged: taking any other code for
  // success would issue the bill as charged to a room that was not. The refusal is the cloud's answer,
  // not a fault here, so it goes to the caller unreported.
  if (reply->error() != 0) return Fail(reply->message());
  return {};
}

Result<platform::List<DataStructures::UjpRecipient>> CloudLink::GetUjpRecipients(const Context& ctx,
                                                                                  const std::string& taxNumber) {
  auto span = StartSpan(ctx, "GetUjpRecipients", kSpanType);
  pb::BuyerTax request;
  request.set_tax_number(taxNumber);
  auto reply = call(span.Ctx(), "GetUjpRecipients", &Client::GetUjpRecipients, request);
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  return TarnoGrpcToStruct::ConvertUjpRecipients(span.Ctx(), reply->recipients());
}

Result<platform::List<DataStructures::StockGroup>> CloudLink::GetWarehouseStockGrpc(const Context& ctx) {
  auto span = StartSpan(ctx, "GetWarehouseStockGrpc", kSpanType);
  auto reply = call(span.Ctx(), "GetStockForCurrentBusinessUnit", &Client::GetStockForCurrentBusinessUnit, pb::Empty());
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  return TarnoGrpcToStruct::ConvertWarehouseStocks(span.Ctx(), reply->stock_groups());
}

Result<platform::List<DataStructures::StockGroup>> CloudLink::GetWarehouseStockCurrentGrpc(const Context& ctx) {
  auto span = StartSpan(ctx, "GetWarehouseStockCurrentGrpc", kSpanType);
  auto reply = call(span.Ctx(), "GetRealTimeStockForCurrentBusinessUnit",
                    &Client::GetRealTimeStockForCurrentBusinessUnit, pb::Empty());
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  return TarnoGrpcToStruct::ConvertWarehouseStocks(span.Ctx(), reply->stock_groups());
}

// Sent whatever the link's status says: a snapshot that misses is replaced by the next minute's.
Result<void> CloudLink::SendDomsGasStationState(const Context& ctx,
                                                 const CommonLib::DataStructures::DomsGasStationState& state) {
  auto span = StartSpan(ctx, "SendDomsGasStationState", kSpanType);
  auto reply = call(span.Ctx(), "SendDomsGasStationState", &Client::SendDomsGasStationState,
                    TarnoStructToGrpc::ConvertDomsGasStationState(state));
  if (!reply) return Fail(reply.error());
  return {};
}

}  // namespace gRPCLogic
