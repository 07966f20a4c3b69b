/*
 * Converts a bill's buyer by passing the message to one shared helper, after which each public
 * converter adds the single field it takes and handles the helper's error in its own way.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/buyers.h"

#include "libs/platform/tracing/tracer.h"

namespace TarnoGrpcToStruct {

namespace {

// The record both converters share; the caller fills the one field it takes.
platform::Result<std::optional<DataStructures::BuyerOnBill>> convertBuyer(const TarnoEndpointAPI_gRPC::BuyerOnBill* buyer) {
  // Tested before any id is parsed, so a buyer with a name but no id gives none instead of an
  // error. Any record returned further down therefore means buyer is not null.
  if (buyer == nullptr || buyer->id().empty()) return std::nullopt;
  auto id = DataConversion::IdFromGrpc(buyer->id());
  if (!id) return platform::Fail(id.error());
  auto discountId = DataConversion::IdFromGrpc(buyer->predefined_discount_id());
  if (!discountId) return platform::Fail(discountId.error());
  DataStructures::BuyerOnBill out;
  out.Id = *id;
  out.Name = buyer->name();
  out.Address = buyer->address();
  out.Country = buyer->country();
  out.TaxNumber = buyer->tax_number();
  out.PredefinedDiscountId = *discountId;
  out.Type = buyer->type();
  return out;
}

}  // namespace

platform::Result<std::optional<DataStructures::BuyerOnBill>> ConvertBuyerOnBill(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::BuyerOnBill* buyer) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertBuyerOnBill", DataConversion::SpanTypeGrpcToStruct);
  auto out = convertBuyer(buyer);
  // Two layers: out is false on failure, *out when there is no buyer. Only past both may buyer be
  // read.
  if (out && *out) (*out)->PredefinedDiscount = buyer->predefined_discount();
  return out;
}

platform::Result<std::optional<DataStructures::BuyerOnBill>> ConvertBuyerOnBillGrpc(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::BuyerOnBill* buyer) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertBuyerOnBillGrpc", DataConversion::SpanTypeGrpcToStruct);
  auto out = convertBuyer(buyer);
  // Reported with the span's context, so this must run while the span is open.
  if (!out) return platform::Fail(DataConversion::ReportWithBreadcrumbs(span.Ctx(), out.error()));
  if (*out) (*out)->AdditionalInfo = buyer->additional_info();
  return out;
}

}  // namespace TarnoGrpcToStruct
