/*
 * Turns open bills, open tables and removed order lines from protobuf messages into DataStructures
 * records. The steps that can fail run before the record is declared, so a failure returns only
 * its error and never a half-filled record. Each list function runs its single-record counterpart
 * through ConvertEach, handing over its own span's context. ConvertOpenTab ties the most together:
 * it calls the buyer, note and line converters from other headers as well as
 * ConvertDeletedOrderProducts below.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/open_bills.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/bill_lines.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/bill_notes.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/buyers.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/order_options.h"

namespace TarnoGrpcToStruct {

using DataConversion::IdFromGrpc;
using DataConversion::SpanTypeGrpcToStruct;
namespace msg = TarnoEndpointAPI_gRPC;

// With several bad parts, the order of the checks decides which error the caller sees: a bad table
// id hides a bad buyer. The line converters return partial lists, but here any error in them fails
// the whole bill and the partial list is dropped.
platform::Result<DataStructures::OrderBill> ConvertOpenTab(const platform::Context& ctx, const msg::OrderBill& bill) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOpenTab", SpanTypeGrpcToStruct);
  const platform::Context& c = span.Ctx();
  auto tableId = IdFromGrpc(bill.table_id());
  if (!tableId) return platform::Fail(tableId.error());
  // A protobuf getter returns a default instance for an unset message, so has_buyer is the only
  // way to tell "no buyer" from an empty one; null carries that on.
  auto buyer = ConvertBuyerOnBill(c, bill.has_buyer() ? &bill.buyer() : nullptr);
  if (!buyer) return platform::Fail(buyer.error());
  auto lines = ConvertOrderProducts(c, bill.products());
  if (!lines.Ok()) return platform::Fail(lines.Err);
  auto createdBy = IdFromGrpc(bill.bill_created_by());
  if (!createdBy) return platform::Fail(createdBy.error());
  auto createdByEmployee = IdFromGrpc(bill.bill_created_by_employee());
  if (!createdByEmployee) return platform::Fail(createdByEmployee.error());
  // The one conversion here without an error check; its result goes straight into the record.
  auto note = ConvertBillNote(c, bill.has_bill_note() ? &bill.bill_note() : nullptr);
  auto removed = ConvertDeletedOrderProducts(c, bill.deleted_order_products());
  if (!removed.Ok()) return platform::Fail(removed.Err);
  // Packaging items use the same converter as ordinary lines, so one bad packaging line also fails
  // the bill.
  auto packaging = ConvertOrderProducts(c, bill.returnable_packaging_items());
  if (!packaging.Ok()) return platform::Fail(packaging.Err);

  DataStructures::OrderBill out;
  out.UUId = bill.uuid();
  out.TableId = *tableId;
  out.Products = std::move(lines.Value);
  out.Discount = bill.discount();
  out.TotalPrice = bill.total_price();
  out.Buyer = std::move(*buyer);
  out.NotIssued = bill.not_issued();
  out.Notes = bill.notes();
  // The two times use different units: 1709629200 here and 1709629200000 in the next field are the
  // same moment. Swapping the helpers would put one of them far off.
  out.Timestamp = DataConversion::TimeFromSeconds(bill.timestamp());
  out.LastEditTimestamp = DataConversion::TimeFromMillis(bill.last_edit_timestamp());
  out.BillNote = std::move(note);
  out.InvoiceNote = bill.invoice_note();
  out.BillCreatedBy = *createdBy;
  out.BillCreatedByEmployee = *createdByEmployee;
  out.DeletedOrderProducts = std::move(removed.Value);
  out.ReturnablePackagingItems = std::move(packaging.Value);
  out.SourceType = bill.source_type();
  out.OrderNumber = bill.order_number();
  return out;
}

// The partial result is passed on as it is, so callers must check Err before treating the list as
// complete.
DataConversion::Partial<platform::List<DataStructures::OrderBill>> ConvertOpenTabs(
    const platform::Context& ctx, const DataConversion::Repeated<msg::OrderBill>& bills) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOpenTabs", SpanTypeGrpcToStruct);
  return DataConversion::ConvertEach<DataStructures::OrderBill>(
      bills, [&](const msg::OrderBill& b) { return ConvertOpenTab(span.Ctx(), b); });
}

// The result has three outcomes: an error, success without a record for a null message, and
// success with a record. Callers must test both layers before reading the table.
platform::Result<std::optional<DataStructures::OpenTable>> ConvertOpenTable(const platform::Context& ctx,
                                                                           const msg::OpenTable* table) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOpenTable", SpanTypeGrpcToStruct);
  if (table == nullptr) return std::nullopt;
  auto tableId = IdFromGrpc(table->table_id());
  if (!tableId) return platform::Fail(tableId.error());
  auto roomId = IdFromGrpc(table->room_id());
  if (!roomId) return platform::Fail(roomId.error());
  // Only the user id may be empty; the conversion can still fail, hence the check after it.
  auto userId = DataConversion::OptionalIdFromGrpc(table->user_id());
  if (!userId) return platform::Fail(userId.error());

  DataStructures::OpenTable out;
  out.TableId = *tableId;
  out.RoomId = *roomId;
  out.RoomName = table->room_name();
  out.TableName = table->table_name();
  out.Timestamp = DataConversion::TimeFromSeconds(table->timestamp());
  out.UserId = *userId;
  out.LastEditTimestamp = DataConversion::TimeFromMillis(table->last_edit_timestamp());
  out.Hidden = table->hidden();
  return out;
}

platform::Result<platform::List<DataStructures::OpenTable>> ConvertOpenTables(
    const platform::Context& ctx, const DataConversion::Repeated<msg::OpenTable>& tables) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOpenTables", SpanTypeGrpcToStruct);
  return DataConversion::ConvertEach<DataStructures::OpenTable>(
             tables,
             [&](const msg::OpenTable& t) -> platform::Result<DataStructures::OpenTable> {
               // The address of a list element is never null, so the "no record" outcome cannot
               // occur here and value_or merely unwraps the optional.
               auto table = ConvertOpenTable(span.Ctx(), &t);
               if (!table) return platform::Fail(table.error());
               return table->value_or(DataStructures::OpenTable{});
             })
      .ToResult();
}

// The span opens before the null check, so calls without a message are traced too. Otherwise the
// product id, the free options and the removed options are checked in that order, and the first
// failure ends the conversion.
platform::Result<DataStructures::DeletedOrderProduct> ConvertDeletedOrderProduct(const platform::Context& ctx,
                                                                                 const msg::DeletedOrderProduct* line) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertDeletedOrderProduct", SpanTypeGrpcToStruct);
  if (line == nullptr) return DataStructures::DeletedOrderProduct{};
  auto productId = IdFromGrpc(line->product_id());
  if (!productId) return platform::Fail(productId.error());
  auto freeOptions = ConvertAdditionalOrderOptionsBill(line->additional_order_options());
  if (!freeOptions.Ok()) return platform::Fail(freeOptions.Err);
  auto options = DataConversion::ConvertEach<DataStructures::DeletedProductOrderOption>(
      line->order_options(),
      [](const msg::DeletedProductOrderOption& o) -> platform::Result<DataStructures::DeletedProductOrderOption> {
        auto id = IdFromGrpc(o.product_id());
        if (!id) return platform::Fail(id.error());
        // Filled by position, so it depends on the field order of the struct. An option named
        // "Cheese" with quantity 2 becomes {id, "Cheese", 2, 0}, where the last 0 is the price.
        return DataStructures::DeletedProductOrderOption{*id, o.name(), o.quantity(), 0};
      });
  if (!options.Ok()) return platform::Fail(options.Err);

  DataStructures::DeletedOrderProduct out;
  out.ProductId = *productId;
  out.ProductUUID = line->product_uuid();
  out.Name = line->name();
  out.Quantity = line->quantity();
  out.OrderOptions = std::move(options.Value);
  out.AdditionalOrderOptions = std::move(freeOptions.Value);
  out.OriginalQuantity = line->original_quantity();
  out.Notes = line->notes();
  out.Price = line->price();
  return out;
}

DataConversion::Partial<platform::List<DataStructures::DeletedOrderProduct>> ConvertDeletedOrderProducts(
    const platform::Context& ctx, const DataConversion::Repeated<msg::DeletedOrderProduct>& lines) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertDeletedOrderProducts", SpanTypeGrpcToStruct);
  // Elements are passed by address and are never null, so the default record for a null line
  // cannot end up in this list.
  return DataConversion::ConvertEach<DataStructures::DeletedOrderProduct>(
      lines, [&](const msg::DeletedOrderProduct& l) { return ConvertDeletedOrderProduct(span.Ctx(), &l); });
}

}  // namespace TarnoGrpcToStruct
