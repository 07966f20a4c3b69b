/*
 * Converts option groups with their items, and the options and free options attached to bill
 * lines, from protobuf messages to records. The two halves treat errors differently: the group and
 * item converters report a failure with breadcrumbs where it arises, while the bill converters
 * only return it and leave reporting to their caller. The list functions hand each element to the
 * single converter through ConvertEach. The free-option pair takes no context and opens no span.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/order_options.h"

#include "libs/platform/tracing/tracer.h"

namespace TarnoGrpcToStruct {

using DataConversion::IdFromGrpc;
using DataConversion::ReportWithBreadcrumbs;
using DataConversion::SpanTypeGrpcToStruct;
namespace msg = TarnoEndpointAPI_gRPC;

// Checks the id, then the JSON text, then the items, and stops at the first failure. A group is
// all or nothing: one bad item fails it, even though the items come back as a partial list.
platform::Result<DataStructures::OrderOptionGroup> ConvertOrderOptionGroup(const platform::Context& ctx,
                                                                           const msg::OrderOptionGroup& group) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOrderOptionGroup", SpanTypeGrpcToStruct);
  const platform::Context& c = span.Ctx();
  auto id = IdFromGrpc(group.id());
  if (!id) return platform::Fail(ReportWithBreadcrumbs(c, id.error()));
  auto additional = DataConversion::DecodeJSONAlways<DataStructures::FreeJSONObject>(group.additional_options());
  if (!additional) return platform::Fail(ReportWithBreadcrumbs(c, additional.error()));
  auto items = ConvertOrderOptionItems(c, group.order_option_items());
  // Not reported here, because ConvertOrderOptionItem has already reported this error; doing so
  // again would record the same failure twice.
  if (!items.Ok()) return platform::Fail(items.Err);

  DataStructures::OrderOptionGroup out;
  out.Id = *id;
  out.Name = group.name();
  out.OrderOptionItems = std::move(items.Value);
  // Two similar names with different sources: this one is the object decoded from JSON text above,
  // the next is a plain list of strings copied from the message.
  out.AdditionalOptions = std::move(*additional);
  out.AdditionalOrderOptions = DataConversion::CopyListFromGrpcPresent<std::string>(group.additional_order_options());
  return out;
}

// Any error in the result has already been reported by the group or item converter, so callers
// need only pass it on.
DataConversion::Partial<platform::List<DataStructures::OrderOptionGroup>> ConvertOrderOptionGroups(
    const platform::Context& ctx, const DataConversion::Repeated<msg::OrderOptionGroup>& groups) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOrderOptionGroups", SpanTypeGrpcToStruct);
  return DataConversion::ConvertEach<DataStructures::OrderOptionGroup>(
      groups, [&](const msg::OrderOptionGroup& g) { return ConvertOrderOptionGroup(span.Ctx(), g); });
}

// The id is the only part that can fail; name and disabled flag are copied unchecked.
platform::Result<DataStructures::OrderOptionItem> ConvertOrderOptionItem(const platform::Context& ctx,
                                                                         const msg::OrderOptionItem& item) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOrderOptionItem", SpanTypeGrpcToStruct);
  auto id = IdFromGrpc(item.id());
  if (!id) return platform::Fail(ReportWithBreadcrumbs(span.Ctx(), id.error()));
  DataStructures::OrderOptionItem out;
  out.Id = *id;
  out.Name = item.name();
  out.Disabled = item.disabled();
  return out;
}

DataConversion::Partial<platform::List<DataStructures::OrderOptionItem>> ConvertOrderOptionItems(
    const platform::Context& ctx, const DataConversion::Repeated<msg::OrderOptionItem>& items) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOrderOptionItems", SpanTypeGrpcToStruct);
  return DataConversion::ConvertEach<DataStructures::OrderOptionItem>(
      items, [&](const msg::OrderOptionItem& i) { return ConvertOrderOptionItem(span.Ctx(), i); });
}

// Unlike the group converters, this returns a bad id without reporting it. The product id is
// checked before the group id, so with both bad only the product error is seen.
platform::Result<DataStructures::ProductOrderOptionBill> ConvertOrderOptionBill(
    const platform::Context& ctx, const msg::ProductOrderOptionBill& option) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOrderOptionBill", SpanTypeGrpcToStruct);
  auto productId = IdFromGrpc(option.product_id());
  if (!productId) return platform::Fail(productId.error());
  auto groupId = IdFromGrpc(option.group_id());
  if (!groupId) return platform::Fail(groupId.error());

  DataStructures::ProductOrderOptionBill out;
  out.ProductId = *productId;
  out.GroupId = *groupId;
  out.Name = option.name();
  // The price fields and the discount are copied as sent; nothing is recalculated or checked for
  // agreement, so a total that does not match price and quantity passes through.
  out.TotalPrice = option.total_price();
  out.Price = option.price();
  out.OriginalPrice = option.original_price();
  out.Discount = option.discount();
  out.IgnoreOnReceipt = option.ignore_on_receipt();
  out.Quantity = option.quantity();
  out.Timestamp = DataConversion::TimeFromSeconds(option.timestamp());
  out.DontMultiplyOptionPriceWithQuantity = option.dont_multiply_option_price_with_quantity();
  out.IgnoreOnReceiptButCountForStock = option.ignore_on_receipt_but_count_for_stock();
  return out;
}

DataConversion::Partial<platform::List<DataStructures::ProductOrderOptionBill>> ConvertOrderOptionsBill(
    const platform::Context& ctx, const DataConversion::Repeated<msg::ProductOrderOptionBill>& options) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOrderOptionsBill", SpanTypeGrpcToStruct);
  return DataConversion::ConvertEach<DataStructures::ProductOrderOptionBill>(
      options, [&](const msg::ProductOrderOptionBill& o) { return ConvertOrderOptionBill(span.Ctx(), o); });
}

platform::Result<DataStructures::AdditionalOrderOption> ConvertAdditionalOrderOptionBill(
    const msg::AdditionalOrderOptions& option) {
  auto groupId = IdFromGrpc(option.group_id());
  if (!groupId) return platform::Fail(groupId.error());
  // Filled by position as name, quantity, group id. The id comes last here, while
  // DeletedProductOrderOption in open_bills.cpp starts with it.
  return DataStructures::AdditionalOrderOption{option.name(), option.quantity(), *groupId};
}

DataConversion::Partial<platform::List<DataStructures::AdditionalOrderOption>> ConvertAdditionalOrderOptionsBill(
    const DataConversion::Repeated<msg::AdditionalOrderOptions>& options) {
  // The function itself can be passed because it needs no context; giving it one would call for a
  // lambda, as in the lists above.
  return DataConversion::ConvertEach<DataStructures::AdditionalOrderOption>(options, ConvertAdditionalOrderOptionBill);
}

}  // namespace TarnoGrpcToStruct
