/*
 * Builds the message for a room-charge request from the top down: the request converter fills its
 * own fields and hands the list on, and the list converter calls the single-charge converter for
 * each element. Each level passes its span's context to the next, so the spans nest the way the
 * calls do.
 */
#include "onpremise-api/DataConversion/room_charges.h"

#include <cstdint>

#include "libs/platform/tracing/tracer.h"

namespace DataConversion {

namespace msg = TarnoEndpointAPI_gRPC;

msg::ChargeRequest ConvertChargeRequest(const platform::Context& ctx, const DataStructures::ChargeRequest& request) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertChargeRequest", SpanTypeDataConversion);
  msg::ChargeRequest out;
  out.set_roomname(request.RoomName);
  out.set_customerid(request.CustomerId);
  out.set_accountid(request.AccountId);
  *out.mutable_charges() = ConvertCharges(span.Ctx(), request.Charges);
  return out;
}

Repeated<msg::Charge> ConvertCharges(const platform::Context& ctx, const platform::List<DataStructures::Charge>& charges) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertCharges", SpanTypeDataConversion);
  Repeated<msg::Charge> out;
  out.Reserve(static_cast<int>(charges.size()));
  for (const auto& charge : charges) *out.Add() = ConvertCharge(span.Ctx(), charge);
  return out;
}

msg::Charge ConvertCharge(const platform::Context& ctx, const DataStructures::Charge& charge) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertCharge", SpanTypeDataConversion);
  msg::Charge out;
  out.set_text(charge.Text);
  // The plain form is used, so a time never set goes out as -62135596800 and not as 0; fractions
  // of a second are dropped.
  out.set_servicedatetime(TimeToSeconds(charge.ServiceDateTime));
  // The cast wraps modulo 2^64: -1 becomes 18446744073709551615, and a reader that casts back to a
  // signed 64-bit number gets -1 again.
  out.set_pricesingle(static_cast<std::uint64_t>(charge.PriceSingle));
  out.set_quantity(static_cast<std::uint64_t>(charge.Quantity));
  out.set_currency(charge.Currency);
  out.set_taxrate(static_cast<std::uint64_t>(charge.TaxRate));
  // Calling the mutable accessor creates the nested message, so it is present even when all three
  // texts are empty.
  auto* extra = out.mutable_additionaldata();
  extra->set_cashregister(charge.AdditionalData.CashRegister);
  extra->set_businesspremise(charge.AdditionalData.BusinessPremise);
  extra->set_invoiceid(charge.AdditionalData.InvoiceId);
  return out;
}

}  // namespace DataConversion
