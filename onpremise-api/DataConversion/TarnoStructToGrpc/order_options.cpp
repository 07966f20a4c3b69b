/*
 * Copies the options attached to bill lines into messages, converting ids and times and leaving
 * prices and quantities as stored. Priced options have a single and a list converter, the list one
 * calling the single one under its own span. Free options are mapped by one inline lambda.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/order_options.h"

#include "libs/platform/tracing/tracer.h"

namespace TarnoStructToGrpc {

namespace msg = TarnoEndpointAPI_gRPC;

// Total price, price, original price and discount are independent copies; none is derived from or
// checked against another.
msg::ProductOrderOptionBill ConvertProductOrderOptionBill(const platform::Context& ctx,
                                                          const DataStructures::ProductOrderOptionBill& option) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertProductOrderOptionBill", DataConversion::SpanTypeStructToGrpc);
  msg::ProductOrderOptionBill out;
  out.set_product_id(DataConversion::IdToGrpc(option.ProductId));
  out.set_group_id(DataConversion::IdToGrpc(option.GroupId));
  out.set_name(option.Name);
  out.set_total_price(option.TotalPrice);
  out.set_price(option.Price);
  out.set_original_price(option.OriginalPrice);
  out.set_discount(option.Discount);
  out.set_ignore_on_receipt(option.IgnoreOnReceipt);
  out.set_quantity(option.Quantity);
  out.set_timestamp(DataConversion::TimeToSeconds(option.Timestamp));
  // The flag is carried, not applied: an option with price 2 and quantity 3 keeps both numbers
  // here whichever way it is set.
  out.set_dont_multiply_option_price_with_quantity(option.DontMultiplyOptionPriceWithQuantity);
  out.set_ignore_on_receipt_but_count_for_stock(option.IgnoreOnReceiptButCountForStock);
  return out;
}

DataConversion::Repeated<msg::ProductOrderOptionBill> ConvertProductOrderOptionsBill(
    const platform::Context& ctx, const platform::List<DataStructures::ProductOrderOptionBill>& options) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertProductOrderOptionsBill", DataConversion::SpanTypeStructToGrpc);
  return DataConversion::ConvertAllToGrpc<msg::ProductOrderOptionBill>(
      options, [&](const DataStructures::ProductOrderOptionBill& o) { return ConvertProductOrderOptionBill(span.Ctx(), o); });
}

// Needs no context because it starts no span and calls no traced converter, which also lets the
// lambda capture nothing.
DataConversion::Repeated<msg::AdditionalOrderOptions> ConvertAdditionalOrderOptionsBill(
    const platform::List<DataStructures::AdditionalOrderOption>& options) {
  return DataConversion::ConvertAllToGrpc<msg::AdditionalOrderOptions>(
      options, [](const DataStructures::AdditionalOrderOption& o) {
        msg::AdditionalOrderOptions m;
        m.set_name(o.Name);
        m.set_quantity(o.Quantity);
        m.set_group_id(DataConversion::IdToGrpc(o.GroupId));
        return m;
      });
}

}  // namespace TarnoStructToGrpc
