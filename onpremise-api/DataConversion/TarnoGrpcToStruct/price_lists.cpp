/*
 * Turns price lists, their items, modificators and predefined discounts from protobuf messages
 * into records. Each list converter runs ConvertEach over a single-record converter, and the error
 * that stops it comes back in the Partial beside the list. The single-record converters report a
 * bad id themselves before returning it. Validity rules go through one helper shared by price
 * lists and modificators, which cannot fail. The list converters differ in reporting: modificators
 * and predefined discounts report a failure once more, price lists and their items do not.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/price_lists.h"

#include "libs/platform/tracing/tracer.h"

namespace TarnoGrpcToStruct {

using DataConversion::IdFromGrpc;
using DataConversion::IdsFromGrpc;
using DataConversion::ReportWithBreadcrumbs;
using DataConversion::SpanTypeGrpcToStruct;
using DataConversion::TimeFromSeconds;
namespace msg = TarnoEndpointAPI_gRPC;

// Both callers store the result unchecked, as there is no failing path. For an unset message the
// protobuf getter hands over the default instance, so the flags come out false and both day lists
// empty. Nothing is checked for consistency: ValidFrom may lie after ValidTo.
DataStructures::ValidConditions ConvertValidCondition(const platform::Context& ctx,
                                                      const msg::ValidConditions& conditions) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertValidCondition", SpanTypeGrpcToStruct);
  DataStructures::ValidConditions out;
  out.Interval = conditions.interval();
  // The four times in this record are read as seconds, while notices use milliseconds. The helper
  // must match the unit: taken as milliseconds, 1709629200 would land in January 1970.
  out.ValidFrom = TimeFromSeconds(conditions.valid_from());
  out.ValidTo = TimeFromSeconds(conditions.valid_to());
  // Both day lists are present even with no entries, so readers get an empty list and not a null
  // one.
  out.Days = DataConversion::CopyListFromGrpcPresent<std::int64_t>(conditions.days());
  out.Weekdays = DataConversion::CopyListFromGrpcPresent<std::int64_t>(conditions.weekdays());
  out.StartHour = TimeFromSeconds(conditions.start_hour());
  out.EndHour = TimeFromSeconds(conditions.end_hours());
  out.ValidInfinite = conditions.is_valid_infinite();
  out.IsWholeDay = conditions.is_whole_day();
  return out;
}

platform::Result<DataStructures::PriceList> ConvertPriceList(const platform::Context& ctx, const msg::PriceList& list) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertPriceList", SpanTypeGrpcToStruct);
  auto id = IdFromGrpc(list.id());
  // ReportWithBreadcrumbs returns the error it was given, so reporting and failing fit in one
  // statement.
  if (!id) return platform::Fail(ReportWithBreadcrumbs(span.Ctx(), id.error()));
  DataStructures::PriceList out;
  out.Id = *id;
  out.Name = list.name();
  out.Priority = list.priority();
  out.ValidConditions = ConvertValidCondition(span.Ctx(), list.valid_conditions());
  out.Active = list.active();
  return out;
}

DataConversion::Partial<platform::List<DataStructures::PriceList>> ConvertPriceLists(
    const platform::Context& ctx, const DataConversion::Repeated<msg::PriceList>& lists) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertPriceLists", SpanTypeGrpcToStruct);
  // ConvertPriceList has already reported the error, so a failing price list gives one report.
  return DataConversion::ConvertEach<DataStructures::PriceList>(
      lists, [&](const msg::PriceList& l) { return ConvertPriceList(span.Ctx(), l); });
}

// Needs all three ids. They are checked in order and the first bad one ends the work, so an item
// with both a bad item_id and a bad price_list_id gives one report, for item_id.
platform::Result<DataStructures::PriceListItem> ConvertPriceListItem(const platform::Context& ctx,
                                                                     const msg::PriceListItem& item) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertPriceListItem", SpanTypeGrpcToStruct);
  const platform::Context& c = span.Ctx();
  auto id = IdFromGrpc(item.id());
  if (!id) return platform::Fail(ReportWithBreadcrumbs(c, id.error()));
  auto itemId = IdFromGrpc(item.item_id());
  if (!itemId) return platform::Fail(ReportWithBreadcrumbs(c, itemId.error()));
  auto listId = IdFromGrpc(item.price_list_id());
  if (!listId) return platform::Fail(ReportWithBreadcrumbs(c, listId.error()));
  // Filled by position, with the price between the item id and the list id. The ids come from the
  // same parser, so swapping two would compile and link the price to the wrong record.
  return DataStructures::PriceListItem{*id, *itemId, item.price(), *listId};
}

DataConversion::Partial<platform::List<DataStructures::PriceListItem>> ConvertPriceListItems(
    const platform::Context& ctx, const DataConversion::Repeated<msg::PriceListItem>& items) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertPriceListItems", SpanTypeGrpcToStruct);
  return DataConversion::ConvertEach<DataStructures::PriceListItem>(
      items, [&](const msg::PriceListItem& i) { return ConvertPriceListItem(span.Ctx(), i); });
}

platform::Result<DataStructures::Modificator> ConvertModificator(const platform::Context& ctx,
                                                                 const msg::Modificator& modificator) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertModificator", SpanTypeGrpcToStruct);
  auto id = IdFromGrpc(modificator.id());
  if (!id) return platform::Fail(ReportWithBreadcrumbs(span.Ctx(), id.error()));
  DataStructures::Modificator out;
  out.Id = *id;
  out.Name = modificator.name();
  out.Priority = modificator.priority();
  out.Discount = modificator.discount();
  // These three lists come back without a result to check, so a bad entry in them cannot fail the
  // modificator; its own id can.
  out.ProductsIds = IdsFromGrpc(modificator.products_ids());
  out.CategoriesIds = IdsFromGrpc(modificator.categories_ids());
  out.OrderOptionsCategoriesIds = IdsFromGrpc(modificator.order_options_categories_ids());
  out.ValidConditions = ConvertValidCondition(span.Ctx(), modificator.valid_conditions());
  out.Active = modificator.active();
  return out;
}

DataConversion::Partial<platform::List<DataStructures::Modificator>> ConvertModificators(
    const platform::Context& ctx, const DataConversion::Repeated<msg::Modificator>& modificators) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertModificators", SpanTypeGrpcToStruct);
  const platform::Context& c = span.Ctx();
  // The lambda names its return type because its two returns have different types, which the
  // compiler could not deduce.
  return DataConversion::ConvertEach<DataStructures::Modificator>(
      modificators, [&](const msg::Modificator& m) -> platform::Result<DataStructures::Modificator> {
        auto converted = ConvertModificator(c, m);
        // The second report for the same error, after the one from ConvertModificator. The first
        // failure stops the list, so two bad modificators still give two reports, both about the
        // first.
        if (!converted) return platform::Fail(ReportWithBreadcrumbs(c, converted.error()));
        return converted;
      });
}

// Just the id can fail. Name and discount are copied unchecked, so an empty name or a discount of
// 0 is accepted.
platform::Result<DataStructures::PredefinedDiscount> ConvertPredefinedDiscount(const platform::Context& ctx,
                                                                               const msg::PredefinedDiscount& discount) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertPredefinedDiscount", SpanTypeGrpcToStruct);
  auto id = IdFromGrpc(discount.id());
  if (!id) return platform::Fail(ReportWithBreadcrumbs(span.Ctx(), id.error()));
  return DataStructures::PredefinedDiscount{*id, discount.name(), discount.discount()};
}

DataConversion::Partial<platform::List<DataStructures::PredefinedDiscount>> ConvertPredefinedDiscounts(
    const platform::Context& ctx, const DataConversion::Repeated<msg::PredefinedDiscount>& discounts) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertPredefinedDiscounts", SpanTypeGrpcToStruct);
  const platform::Context& c = span.Ctx();
  return DataConversion::ConvertEach<DataStructures::PredefinedDiscount>(
      discounts, [&](const msg::PredefinedDiscount& d) -> platform::Result<DataStructures::PredefinedDiscount> {
        auto converted = ConvertPredefinedDiscount(c, d);
        // Doubles the report from ConvertPredefinedDiscount, as ConvertModificators does for its
        // records, so one bad discount is seen twice.
        if (!converted) return platform::Fail(ReportWithBreadcrumbs(c, converted.error()));
        return converted;
      });
}

}  // namespace TarnoGrpcToStruct
