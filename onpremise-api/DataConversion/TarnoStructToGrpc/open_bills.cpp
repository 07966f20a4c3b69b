/*
 * Turns stored bills, open tables and removed lines into protobuf messages, one record at a time
 * or as whole lists. Each list converter hands a helper a lambda that calls its single-record
 * counterpart, so field mapping lives in one place per type. Bill converters ask for their product
 * lines first and give up before creating a message when those fail, so a caller sees a complete
 * bill or none. The context of the current span is passed to the nested converters that take one,
 * which ties their spans to it. Nothing is kept between calls.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/open_bills.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/bill_lines.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/bill_notes.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/buyers.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/employees.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/order_options.h"

namespace TarnoStructToGrpc {

using DataConversion::IdToGrpc;
using DataConversion::SpanTypeStructToGrpc;
using DataConversion::TimeToMillis;
using DataConversion::TimeToSeconds;
namespace msg = TarnoEndpointAPI_gRPC;

// Both the products and the packaging go through ConvertOrderProducts, and a failure in either
// ends the conversion with nullopt; the reason for the failure is not passed on. A bill with three
// good products and one packaging line that fails therefore gives no message at all.
std::optional<msg::OrderBill> ConvertOrderBill(const platform::Context& ctx, const DataStructures::OrderBill& bill) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOrderBill", SpanTypeStructToGrpc);
  // Nested converters get the span's context instead of ctx, so their work is traced under this
  // bill.
  const platform::Context& c = span.Ctx();
  auto lines = ConvertOrderProducts(c, bill.Products);
  // Checked before the note and removed lines are converted, so a bill that cannot be sent costs
  // no further work. The value may be moved out below only because this check passed.
  if (!lines.Ok()) return std::nullopt;
  auto note = ConvertBillNote(c, bill.BillNote);
  auto removed = ConvertDeletedOrderProducts(c, bill.DeletedOrderProducts);
  auto packaging = ConvertOrderProducts(c, bill.ReturnablePackagingItems);
  if (!packaging.Ok()) return std::nullopt;

  msg::OrderBill out;
  out.set_table_id(IdToGrpc(bill.TableId));
  // Calling mutable_buyer() creates the submessage, even if nothing is written to it. It is
  // therefore called only when a buyer came back; otherwise the field stays unset and a receiver
  // can tell that there was none. The bill note below follows the same rule.
  if (auto buyer = ConvertBuyerOnBill(c, bill.Buyer)) *out.mutable_buyer() = std::move(*buyer);
  out.set_timestamp(TimeToSeconds(bill.Timestamp));
  // The two times use different units: a moment 1,700,000,000 seconds after the epoch goes out as
  // 1700000000 in timestamp but as 1700000000000 in last_edit_timestamp. Swapping the helpers
  // would shift the value by a factor of 1000.
  out.set_last_edit_timestamp(TimeToMillis(bill.LastEditTimestamp));
  out.set_bill_created_by(IdToGrpc(bill.BillCreatedBy));
  out.set_bill_created_by_employee(IdToGrpc(bill.BillCreatedByEmployee));
  out.set_uuid(bill.UUId);
  *out.mutable_products() = std::move(lines.Value);
  out.set_total_price(bill.TotalPrice);
  out.set_not_issued(bill.NotIssued);
  out.set_notes(bill.Notes);
  out.set_discount(bill.Discount);
  if (note) *out.mutable_bill_note() = std::move(*note);
  *out.mutable_deleted_order_products() = std::move(removed);
  *out.mutable_returnable_packaging_items() = std::move(packaging.Value);
  out.set_source_type(bill.SourceType);
  out.set_invoice_note(bill.InvoiceNote);
  out.set_order_number(bill.OrderNumber);
  return out;
}

DataConversion::Repeated<msg::OrderBill> ConvertOrderBills(const platform::Context& ctx,
                                                           const platform::List<DataStructures::OrderBill>& bills) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOrderBills", SpanTypeStructToGrpc);
  // Positions are kept: if the second of three bills yields nullopt, the result still has three
  // messages and the middle one has only default values.
  return DataConversion::ConvertAllToGrpc<msg::OrderBill>(
      bills, [&](const DataStructures::OrderBill& b) { return ConvertOrderBill(span.Ctx(), b); });
}

// Reads from two levels: the nested OrderBill supplies the bill's own data, the surrounding record
// supplies the deletion time, type and employee. Packaging lines are not converted here, so unlike
// in ConvertOrderBill they cannot make the conversion fail.
std::optional<msg::DeletedOrderBill> ConvertDeletedOrderBill(const platform::Context& ctx,
                                                             const DataStructures::DeletedOrderBill& archived) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertDeletedOrderBill", SpanTypeStructToGrpc);
  const platform::Context& c = span.Ctx();
  // A reference into the caller's record, not a copy; archived has to stay alive and unchanged
  // during the call.
  const DataStructures::OrderBill& bill = archived.OrderBill;
  auto lines = ConvertOrderProducts(c, bill.Products);
  if (!lines.Ok()) return std::nullopt;

  msg::DeletedOrderBill out;
  if (auto note = ConvertBillNote(c, bill.BillNote)) *out.mutable_bill_note() = std::move(*note);
  out.set_table_id(IdToGrpc(bill.TableId));
  if (auto buyer = ConvertBuyerOnBill(c, bill.Buyer)) *out.mutable_buyer() = std::move(*buyer);
  out.set_timestamp(TimeToSeconds(bill.Timestamp));
  out.set_last_edit_timestamp(TimeToMillis(bill.LastEditTimestamp));
  out.set_deleted_timestamp(TimeToSeconds(archived.DeletedTimestamp));
  out.set_source_type(bill.SourceType);
  // Taken from the archive record, not from the bill inside it.
  out.set_type(archived.Type);
  // The employee is dereferenced only after this test; without one the field stays unset.
  if (archived.Employee) *out.mutable_employee() = ConvertEmployee(c, *archived.Employee);
  out.set_uuid(bill.UUId);
  *out.mutable_products() = std::move(lines.Value);
  out.set_total_price(bill.TotalPrice);
  out.set_not_issued(bill.NotIssued);
  out.set_notes(bill.Notes);
  return out;
}

DataConversion::Repeated<msg::DeletedOrderBill> ConvertDeletedOrderBills(
    const platform::Context& ctx, const platform::List<DataStructures::DeletedOrderBill>& bills) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertDeletedOrderBills", SpanTypeStructToGrpc);
  return DataConversion::ConvertAllToGrpc<msg::DeletedOrderBill>(
      bills, [&](const DataStructures::DeletedOrderBill& b) { return ConvertDeletedOrderBill(span.Ctx(), b); });
}

// A flat copy with no nested records, so there is no failure path and the message is returned
// directly.
msg::OpenTable ConvertOpenTable(const platform::Context& ctx, const DataStructures::OpenTable& table) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOpenTable", SpanTypeStructToGrpc);
  msg::OpenTable out;
  out.set_table_id(IdToGrpc(table.TableId));
  out.set_room_id(IdToGrpc(table.RoomId));
  out.set_room_name(table.RoomName);
  out.set_table_name(table.TableName);
  out.set_timestamp(TimeToSeconds(table.Timestamp));
  out.set_user_id(IdToGrpc(table.UserId));
  out.set_last_edit_timestamp(TimeToMillis(table.LastEditTimestamp));
  out.set_hidden(table.Hidden);
  return out;
}

DataConversion::Repeated<msg::OpenTable> ConvertOpenTables(const platform::Context& ctx,
                                                           const platform::List<DataStructures::OpenTable>& tables) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOpenTables", SpanTypeStructToGrpc);
  return DataConversion::ConvertAllToGrpc<msg::OpenTable>(
      tables, [&](const DataStructures::OpenTable& t) { return ConvertOpenTable(span.Ctx(), t); });
}

// Unlike the bill converters, this one hands the line's error to its caller instead of reducing it
// to an absent value.
platform::Result<msg::DeletedProduct> ConvertDeletedProduct(const platform::Context& ctx,
                                                            const DataStructures::DeletedProduct& product) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertDeletedProduct", SpanTypeStructToGrpc);
  msg::Employee employee = ConvertEmployee(span.Ctx(), product.Employee);
  auto line = ConvertOrderProduct(span.Ctx(), product.Product);
  // Must come before *line is read, since a failed result holds no message to move.
  if (!line) return platform::Fail(line.error());
  msg::DeletedProduct out;
  out.set_bill_uuid(product.BillUuid);
  *out.mutable_employee() = std::move(employee);
  *out.mutable_product() = std::move(*line);
  out.set_deleted_time(TimeToSeconds(product.DeletedTime));
  return out;
}

DataConversion::Partial<DataConversion::Repeated<msg::DeletedProduct>> ConvertDeletedProducts(
    const platform::Context& ctx, const platform::List<DataStructures::DeletedProduct>& products) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertDeletedProducts", SpanTypeStructToGrpc);
  // ConvertEachToGrpc is used because the lambda returns a Result: when the second of three
  // products fails, the third is not converted. The ConvertAllToGrpc lists in this namespace carry
  // on to the end instead.
  return DataConversion::ConvertEachToGrpc<msg::DeletedProduct>(
      products, [&](const DataStructures::DeletedProduct& p) { return ConvertDeletedProduct(span.Ctx(), p); });
}

msg::DeletedOrderProduct ConvertDeletedOrderProduct(const platform::Context& ctx,
                                                    const DataStructures::DeletedOrderProduct& line) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertDeletedOrderProduct", SpanTypeStructToGrpc);
  msg::DeletedOrderProduct out;
  *out.mutable_additional_order_options() = ConvertAdditionalOrderOptionsBill(line.AdditionalOrderOptions);
  // add_order_options() appends an element owned by out and returns a pointer to it, so the
  // setters write in place and nothing has to be freed. An empty option list leaves the field
  // empty.
  for (const auto& option : line.OrderOptions) {
    msg::DeletedProductOrderOption* o = out.add_order_options();
    o->set_product_id(IdToGrpc(option.ProductId));
    o->set_name(option.Name);
    o->set_quantity(option.Quantity);
  }
  out.set_product_id(IdToGrpc(line.ProductId));
  out.set_product_uuid(line.ProductUUID);
  out.set_name(line.Name);
  // Both quantities are sent as stored; no difference is calculated, so a reader wanting the
  // removed amount has to compare them.
  out.set_quantity(line.Quantity);
  out.set_original_quantity(line.OriginalQuantity);
  out.set_notes(line.Notes);
  out.set_price(line.Price);
  return out;
}

DataConversion::Repeated<msg::DeletedOrderProduct> ConvertDeletedOrderProducts(
    const platform::Context& ctx, const platform::List<DataStructures::DeletedOrderProduct>& lines) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertDeletedOrderProducts", SpanTypeStructToGrpc);
  return DataConversion::ConvertAllToGrpc<msg::DeletedOrderProduct>(
      lines, [&](const DataStructures::DeletedOrderProduct& l) { return ConvertDeletedOrderProduct(span.Ctx(), l); });
}

}  // namespace TarnoStructToGrpc
