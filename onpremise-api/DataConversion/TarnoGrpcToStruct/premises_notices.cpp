/*
 * Turns cloud protobuf messages about a venue's premises, notices, recipients and stock into the
 * program's own records. Control runs from list to record to nested list, and a span's context is
 * handed down where inner converters take one, so that their spans nest under the outer span.
 * Errors travel the other way: the place that parses an id reports the failure, and callers mostly
 * just pass it up. The return type shows what survives a failure: a Partial keeps its list beside
 * the error, a Result holds either a value or an error, and a plain return type cannot fail. No
 * state is kept between calls.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/premises_notices.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/message_helpers.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"

namespace TarnoGrpcToStruct {

namespace msg = TarnoEndpointAPI_gRPC;
namespace ds = DataStructures;
using DataConversion::IdFromGrpc;
using DataConversion::IdsFromGrpc;
using DataConversion::SpanTypeGrpcToStruct;
using platform::tracing::StartSpan;

DataConversion::Partial<platform::List<ds::Room>> ConvertRooms(const platform::Context& ctx,
                                                               const DataConversion::Repeated<msg::Room>& rooms) {
  auto span = StartSpan(ctx, "ConvertRooms", SpanTypeGrpcToStruct);
  // The lambda uses span.Ctx(), not ctx, so that the rooms' spans become children of this one. An
  // error in Err has already been reported by the room or one of its tables, so it is returned
  // without another report.
  return DataConversion::ConvertEach<ds::Room>(rooms, [&](const msg::Room& room) { return ConvertRoom(span.Ctx(), room); });
}

platform::Result<ds::Room> ConvertRoom(const platform::Context& ctx, const msg::Room& room) {
  auto span = StartSpan(ctx, "ConvertRoom", SpanTypeGrpcToStruct);
  // Parsed before the tables, so a room with a bad id fails at once with one report and its tables
  // are not converted.
  auto id = ReportedWithBreadcrumbs(span.Ctx(), IdFromGrpc(room.id()));
  if (!id) return platform::Fail(id.error());
  auto tables = ConvertTables(span.Ctx(), room.tables());
  // A room is all or nothing: one bad table drops the room along with the tables that did convert.
  // ConvertTable has already reported the error, and reporting here would count it twice.
  if (!tables.Ok()) return platform::Fail(std::move(tables.Err));
  return ds::Room{*id, room.name(), std::move(tables.Value), room.order_index()};
}

DataConversion::Partial<platform::List<ds::Table>> ConvertTables(const platform::Context& ctx,
                                                                 const DataConversion::Repeated<msg::Table>& tables) {
  auto span = StartSpan(ctx, "ConvertTables", SpanTypeGrpcToStruct);
  return DataConversion::ConvertEach<ds::Table>(tables,
                                                [&](const msg::Table& table) { return ConvertTable(span.Ctx(), table); });
}

platform::Result<ds::Table> ConvertTable(const platform::Context& ctx, const msg::Table& table) {
  auto span = StartSpan(ctx, "ConvertTable", SpanTypeGrpcToStruct);
  auto id = ReportedWithBreadcrumbs(span.Ctx(), IdFromGrpc(table.id()));
  if (!id) return platform::Fail(id.error());
  ds::Table out;
  out.Id = *id;
  out.Name = table.name();
  out.ShapeType = table.shape_type();
  // The Present variant gives a table without chairs an empty list, not a null one. Order is kept,
  // so chairs 4, 2 stay {4, 2}.
  out.Chairs = DataConversion::CopyListFromGrpcPresent<std::int64_t>(table.chairs());
  out.X = table.x();
  out.Y = table.y();
  out.XSize = table.x_size();
  out.YSize = table.y_size();
  out.R = table.r();
  out.Hidden = table.hidden();
  out.Color = table.color();
  out.Angle = table.angle();
  return out;
}

DataConversion::Partial<platform::List<ds::HotelRoom>> ConvertHotelRooms(
    const platform::Context& ctx, const DataConversion::Repeated<msg::HotelRoom>& rooms) {
  auto span = StartSpan(ctx, "ConvertHotelRooms", SpanTypeGrpcToStruct);
  return DataConversion::ConvertEach<ds::HotelRoom>(
      rooms, [&](const msg::HotelRoom& room) { return ConvertHotelRoom(span.Ctx(), room); });
}

// Parses just the message's own id. The hotel's keys can be texts such as "101" or "ACC-9", which
// would fail as an ObjectId and reject a good room.
platform::Result<ds::HotelRoom> ConvertHotelRoom(const platform::Context& ctx, const msg::HotelRoom& room) {
  auto span = StartSpan(ctx, "ConvertHotelRoom", SpanTypeGrpcToStruct);
  auto id = ReportedWithBreadcrumbs(span.Ctx(), IdFromGrpc(room.id()));
  if (!id) return platform::Fail(id.error());
  return ds::HotelRoom{*id, room.room_id(), room.premise_name(), room.room_name(), room.account_id()};
}

// The hand-written loop makes the result all or nothing, which ConvertEach would not: with three
// notices and a bad second one, the first is discarded, the third is not converted and the caller
// gets just the error.
platform::Result<platform::List<ds::CashRegisterNotice>> ConvertCashRegisterNotices(const platform::Context& ctx,
                                                                                     const msg::CashRegisterNotices* notices) {
  auto out = platform::List<ds::CashRegisterNotice>::Empty();
  if (notices == nullptr) return out;
  out.reserve(static_cast<std::size_t>(notices->notices_size()));
  for (const auto& notice : notices->notices()) {
    auto converted = ConvertCashRegisterNotice(ctx, notice);
    if (!converted) return platform::Fail(converted.error());
    out.push_back(std::move(*converted));
  }
  return out;
}

platform::Result<ds::CashRegisterNotice> ConvertCashRegisterNotice(const platform::Context& ctx,
                                                                   const msg::CashRegisterNotice& notice) {
  auto span = StartSpan(ctx, "ConvertCashRegisterNotice", SpanTypeGrpcToStruct);
  auto id = ReportedWithBreadcrumbs(span.Ctx(), IdFromGrpc(notice.id()));
  if (!id) return platform::Fail(id.error());

  ds::CashRegisterNotice out;
  out.Id = *id;
  out.Title = notice.title();
  // IdsFromGrpc gives no result to check, so a bad entry cannot fail the notice. It is reported
  // and leaves a zero id in its place: {valid, "x"} becomes {valid, zero}, which keeps positions
  // in line with the message.
  out.TagIds = IdsFromGrpc(notice.tag_ids());
  out.BusinessUnitIds = IdsFromGrpc(notice.business_unit_ids());
  out.PermissionIds = IdsFromGrpc(notice.permission_ids());
  out.Visible = notice.visible();
  out.Content = notice.content();
  out.Tags = ConvertAllPresent<ds::NoticeTag>(
      notice.tags(), [](const msg::NoticeTag& tag) { return ds::NoticeTag{tag.id(), tag.text(), tag.color()}; });
  out.CreatedByName = notice.created_by_name();
  // An empty id does not parse, so without this check a notice with no author would send a report.
  if (!notice.created_by().empty()) {
    // An unreadable author is worth a report but not worth losing the notice.
    if (auto createdBy = ReportedWithBreadcrumbs(span.Ctx(), IdFromGrpc(notice.created_by()))) {
      out.ModificationInfo.CreatedBy = *createdBy;
    }
  }
  // Without the unset case, a 0 here would turn into a real date in 1970.
  out.VisibleFrom = DataConversion::TimeFromMillisOrUnset(notice.visible_from());
  out.VisibleTo = DataConversion::TimeFromMillisOrUnset(notice.visible_to());
  out.ModificationInfo.CreatedAt = DataConversion::TimeFromMillisOrUnset(notice.created_at());
  // Marked before the loop, because a notice with no files never reaches push_back and its lists
  // would not be marked as present.
  out.Files.MarkFilled();
  out.AttachmentIds.MarkFilled();
  for (const auto& file : notice.files()) {
    auto converted = ConvertCashRegisterNoticeFile(span.Ctx(), file);
    if (!converted) return platform::Fail(converted.error());
    // The id has to be read before the move on the next line. Pushing to both lists in the same
    // pass keeps AttachmentIds[i] equal to the id of Files[i].
    out.AttachmentIds.push_back(converted->Id);
    out.Files.push_back(std::move(*converted));
  }
  return out;
}

platform::Result<ds::CashRegisterNoticeFile> ConvertCashRegisterNoticeFile(const platform::Context& ctx,
                                                                           const msg::CashRegisterNoticeFile& file) {
  auto id = ReportedWithBreadcrumbs(ctx, IdFromGrpc(file.id()));
  if (!id) return platform::Fail(id.error());
  ds::CashRegisterNoticeFile out;
  out.Id = *id;
  out.DisplayName = file.display_name();
  out.MinioObject = file.minio_object();
  out.Extension = file.extension();
  out.ContentType = file.content_type();
  out.FileSize = file.file_size();
  return out;
}

platform::List<ds::UjpRecipient> ConvertUjpRecipients(const platform::Context& ctx,
                                                      const DataConversion::Repeated<msg::UjpRecipient>& recipients) {
  auto span = StartSpan(ctx, "ConvertUjpRecipients", SpanTypeGrpcToStruct);
  return ConvertAllPresent<ds::UjpRecipient>(recipients, ConvertUjpRecipient);
}

// Filled by position, so the order here must follow the fields of ds::UjpRecipient. With texts
// throughout, swapping two would still compile and silently put a value in the wrong field.
ds::UjpRecipient ConvertUjpRecipient(const msg::UjpRecipient& r) {
  return {r.tax_id(),  r.ident_no(),   r.prorup_ident(), r.name(),          r.address(), r.city(),
          r.country(), r.account_no(), r.payment_bic(),  r.recipient_bic(), r.rec_type()};
}

DataConversion::Partial<platform::List<ds::Warehouse>> ConvertWarehouses(
    const platform::Context& ctx, const DataConversion::Repeated<msg::Warehouse>& warehouses) {
  auto span = StartSpan(ctx, "ConvertWarehouses", SpanTypeGrpcToStruct);
  auto out = DataConversion::ConvertEach<ds::Warehouse>(
      warehouses, [&](const msg::Warehouse& warehouse) { return ConvertWarehouse(span.Ctx(), warehouse); });
  // ConvertWarehouse has already reported this error, so one bad warehouse gives two reports. The
  // room, table and hotel room lists send no second one, and a test expects the pair here.
  if (!out.Ok()) CustomSentry::CaptureError(span.Ctx(), out.Err);
  return out;
}

platform::Result<ds::Warehouse> ConvertWarehouse(const platform::Context& ctx, const msg::Warehouse& warehouse) {
  auto span = StartSpan(ctx, "ConvertWarehouse", SpanTypeGrpcToStruct);
  auto id = ReportedWithBreadcrumbs(span.Ctx(), IdFromGrpc(warehouse.id()));
  if (!id) return platform::Fail(id.error());
  return ds::Warehouse{*id, warehouse.name()};
}

platform::Result<platform::List<ds::StockGroup>> ConvertWarehouseStocks(
    const platform::Context& ctx, const DataConversion::Repeated<msg::StockGroup>& groups) {
  auto span = StartSpan(ctx, "ConvertWarehouseStocks", SpanTypeGrpcToStruct);
  // The dereference needs no check because ConvertWarehouseStock has no failing path. If one is
  // added there, this lambda must handle the error before reading the value.
  return ConvertAllPresent<ds::StockGroup>(
      groups, [&](const msg::StockGroup& group) { return *ConvertWarehouseStock(span.Ctx(), group); });
}

platform::Result<ds::StockGroup> ConvertWarehouseStock(const platform::Context& ctx, const msg::StockGroup& group) {
  auto span = StartSpan(ctx, "ConvertWarehouseStock", SpanTypeGrpcToStruct);
  return ds::StockGroup{group.name(), ConvertWarehouseStockItems(span.Ctx(), group.stock_items())};
}

platform::List<ds::StockItems> ConvertWarehouseStockItems(const platform::Context& ctx,
                                                          const DataConversion::Repeated<msg::StockItems>& items) {
  auto span = StartSpan(ctx, "ConvertWarehouseStockItems", SpanTypeGrpcToStruct);
  return ConvertAllPresent<ds::StockItems>(
      items, [&](const msg::StockItems& item) { return ConvertWarehouseStockItem(span.Ctx(), item); });
}

ds::StockItems ConvertWarehouseStockItem(const platform::Context& ctx, const msg::StockItems& item) {
  auto span = StartSpan(ctx, "ConvertWarehouseStockItem", SpanTypeGrpcToStruct);
  // Stock is handed over as it arrives, negative amounts included. Code and name are filled by
  // position and must keep their order.
  return {item.product_code(), item.product_name(), item.stock(), item.unit()};
}

}  // namespace TarnoGrpcToStruct
