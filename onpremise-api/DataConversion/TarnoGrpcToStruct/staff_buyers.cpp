/*
 * Converts buyers, employees and their time events, single messages as well as lists. The list
 * functions hand each message to its single converter through ConvertEach, so the rules for one
 * record live in one place. Ids are parsed before a record is built, and an error leaves at once.
 * Buyer errors go back unreported, while time event errors are reported here, so callers must
 * treat the two differently.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/staff_buyers.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/employees.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/message_helpers.h"

namespace TarnoGrpcToStruct {

namespace msg = TarnoEndpointAPI_gRPC;
namespace ds = DataStructures;
using DataConversion::IdFromGrpc;
using DataConversion::SpanTypeGrpcToStruct;

platform::Result<ds::Buyer> ConvertBuyer(const platform::Context& ctx, const msg::Buyer& buyer) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertBuyer", SpanTypeGrpcToStruct);
  auto id = IdFromGrpc(buyer.id());
  if (!id) return platform::Fail(id.error());
  // Parsed only after the buyer id has passed, so when both are bad the caller sees the error of
  // the buyer id.
  auto discountId = IdFromGrpc(buyer.predefined_discount_id());
  if (!discountId) return platform::Fail(discountId.error());

  ds::Buyer out;
  out.SendToCloud = true;
  out.Edited = false;
  out.Id = *id;
  out.Name = buyer.name();
  out.Address = buyer.address();
  out.Country = buyer.country();
  out.TaxNumber = buyer.tax_number();
  out.PredefinedDiscountId = *discountId;
  out.AdditionalInfo = buyer.additional_info();
  out.Type = buyer.type();
  out.LastEditTimestamp = buyer.last_edit_timestamp();
  out.Deleted = buyer.deleted();
  // For an unset sub-message protobuf returns its default instance, so these reads need no
  // presence check.
  const auto& payment = buyer.payment_data();
  out.PaymentData = {payment.bic(), payment.trr(), payment.is_public_funds_user()};
  return out;
}

DataConversion::Partial<platform::List<ds::Buyer>> ConvertBuyers(const platform::Context& ctx,
                                                                 const DataConversion::Repeated<msg::Buyer>& buyers) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertBuyers", SpanTypeGrpcToStruct);
  // The list span's context is passed down, so the span ConvertBuyer opens for each buyer belongs
  // to the list's span.
  return DataConversion::ConvertEach<ds::Buyer>(
      buyers, [&](const msg::Buyer& buyer) { return ConvertBuyer(span.Ctx(), buyer); });
}

DataConversion::Partial<platform::List<ds::Employee>> ConvertEmployees(
    const platform::Context& ctx, const DataConversion::Repeated<msg::Employee>& employees) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertEmployees", SpanTypeGrpcToStruct);
  return DataConversion::ConvertEach<ds::Employee>(
      employees, [&](const msg::Employee& employee) { return ConvertEmployee(span.Ctx(), employee); });
}

platform::Result<ds::TimeEvent> ConvertEmployeeTimeEvent(const platform::Context& ctx, const msg::TimeEvent& event) {
  // Reporting happens at this level, so neither the list function nor a caller should report the
  // same error again.
  auto employeeId = ReportedWithBreadcrumbs(ctx, IdFromGrpc(event.employee_id()));
  if (!employeeId) return platform::Fail(employeeId.error());
  // The values are matched to the members by position, so their order must follow the declaration
  // of ds::TimeEvent.
  return ds::TimeEvent{event.uuid(),
                       DataConversion::TimeFromSeconds(event.timestamp()),
                       event.event_type(),
                       *employeeId,
                       DataConversion::TimeFromSeconds(event.last_edit_timestamp()),
                       event.deleted()};
}

DataConversion::Partial<platform::List<ds::TimeEvent>> ConvertEmployeeTimeEvents(
    const platform::Context& ctx, const DataConversion::Repeated<msg::TimeEvent>& events) {
  return DataConversion::ConvertEach<ds::TimeEvent>(
      events, [&](const msg::TimeEvent& event) { return ConvertEmployeeTimeEvent(ctx, event); });
}

}  // namespace TarnoGrpcToStruct
