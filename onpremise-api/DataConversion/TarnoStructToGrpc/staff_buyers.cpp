/*
 * Converts buyers and working-time events into messages by plain field copies, with ids turned
 * into text and event times into seconds. The two functions are independent; only the buyer
 * conversion opens a span.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/staff_buyers.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/frame.h"

namespace TarnoStructToGrpc {

namespace msg = TarnoEndpointAPI_gRPC;
using DataConversion::IdToGrpc;

msg::Buyer ConvertBuyer(const platform::Context& ctx, const DataStructures::Buyer& buyer) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertBuyer", DataConversion::SpanTypeStructToGrpc);
  msg::Buyer out;
  out.set_id(IdToGrpc(buyer.Id));
  out.set_name(buyer.Name);
  out.set_address(buyer.Address);
  out.set_country(buyer.Country);
  out.set_tax_number(buyer.TaxNumber);
  out.set_predefined_discount_id(IdToGrpc(buyer.PredefinedDiscountId));
  out.set_additional_info(buyer.AdditionalInfo);
  out.set_type(buyer.Type);
  // Asking for the mutable part creates it in the message, so it is present even when all three
  // values are at their defaults.
  auto* payment = out.mutable_payment_data();
  payment->set_bic(buyer.PaymentData.BIC);
  payment->set_trr(buyer.PaymentData.TRR);
  payment->set_is_public_funds_user(buyer.PaymentData.IsPublicFundsUser);
  return out;
}

msg::TimeEvent ConvertEmployeeTimeEvent(const DataStructures::TimeEvent& event) {
  msg::TimeEvent out;
  out.set_uuid(event.Uuid);
  out.set_timestamp(DataConversion::TimeToSeconds(event.Timestamp));
  out.set_event_type(event.EventType);
  out.set_employee_id(IdToGrpc(event.EmployeeId));
  // Seconds here too, although a buyer record keeps its last edit as a millisecond number.
  out.set_last_edit_timestamp(DataConversion::TimeToSeconds(event.LastEditTimestamp));
  out.set_deleted(event.Deleted);
  return out;
}

}  // namespace TarnoStructToGrpc
