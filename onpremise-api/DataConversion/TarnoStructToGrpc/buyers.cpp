/*
 * Copies the buyer of a bill into its message, or gives none when the bill has no buyer.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/buyers.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/frame.h"

namespace TarnoStructToGrpc {

std::optional<TarnoEndpointAPI_gRPC::BuyerOnBill> ConvertBuyerOnBill(
    const platform::Context& ctx, const std::optional<DataStructures::BuyerOnBill>& buyer) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertBuyerOnBill", DataConversion::SpanTypeStructToGrpc);
  if (!buyer) return std::nullopt;
  TarnoEndpointAPI_gRPC::BuyerOnBill out;
  out.set_id(DataConversion::IdToGrpc(buyer->Id));
  out.set_name(buyer->Name);
  out.set_address(buyer->Address);
  out.set_country(buyer->Country);
  out.set_tax_number(buyer->TaxNumber);
  // The discount and the additional info are both sent whatever the kind of bill, as each reading
  // converter picks the one it needs.
  out.set_predefined_discount(buyer->PredefinedDiscount);
  // Without a predefined discount this is 24 zeros.
  out.set_predefined_discount_id(DataConversion::IdToGrpc(buyer->PredefinedDiscountId));
  out.set_additional_info(buyer->AdditionalInfo);
  out.set_type(buyer->Type);
  return out;
}

}  // namespace TarnoStructToGrpc
