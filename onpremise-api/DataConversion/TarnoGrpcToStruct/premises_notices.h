// The venue's premises and side records from the cloud, message to record: rooms with their tables,
// hotel rooms, the notices shown on the cash registers with their files, public-sector e-invoice
// recipients, warehouses and warehouse stock.
//
// Every converter with a context opens a span named after itself, except ConvertCashRegisterNotices and
// ConvertCashRegisterNoticeFile.
// ConvertRoom / ConvertTable / ConvertHotelRoom / ConvertWarehouse / ConvertCashRegisterNoticeFile: `id`
//   required, a failure reported with CaptureError and returned with the default record. A room's tables
//   go through ConvertTables (its failure returned without a second report); a table keeps fractions of
//   its coordinates, sizes and rotation and copies its chairs into a present list. A hotel room's
//   `room_id` and `account_id` are the hotel system's own keys, copied unparsed.
// ConvertRooms / ConvertTables / ConvertHotelRooms / ConvertWarehouses: one place per message; the first
//   failure stops the list and comes back with it as far as filled. ConvertWarehouses reports that
//   failure once more with CaptureError.
// ConvertCashRegisterNotice: `id` required (CaptureError); the id lists through ArrayToPrimitiveObjectId;
//   `created_by` read only when not empty, a bad one reported with CaptureError and left as the zero id
//   without failing the notice; `visible_from`, `visible_to`, `created_at` from Unix milliseconds, 0
//   leaving the time unset; each file by ConvertCashRegisterNoticeFile, the file appended to `Files` and
//   its id to `AttachmentIds` in step ([] when none); the first failing file gives the default record and
//   its error. Tag ids stay text. `ClientId` and the last-edit stamp keep their defaults.
// ConvertCashRegisterNotices (no span): an absent message or one without notices gives []; the first
//   failure gives no list at all, only the error.
// ConvertUjpRecipients (span) / ConvertUjpRecipient: eleven texts copied; never fail.
// ConvertWarehouseStocks / ConvertWarehouseStock / ConvertWarehouseStockItems / ConvertWarehouseStockItem
//   (spans): copies, one record per message ([] when none); never fail.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/register_notices.h"
#include "onpremise-api/DataStructures/report_stock.h"
#include "onpremise-api/DataStructures/rooms.h"

namespace TarnoGrpcToStruct {

DataConversion::Partial<platform::List<DataStructures::Room>> ConvertRooms(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::Room>& rooms);
platform::Result<DataStructures::Room> ConvertRoom(const platform::Context& ctx, const TarnoEndpointAPI_gRPC::Room& room);

DataConversion::Partial<platform::List<DataStructures::Table>> ConvertTables(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::Table>& tables);
platform::Result<DataStructures::Table> ConvertTable(const platform::Context& ctx, const TarnoEndpointAPI_gRPC::Table& table);

DataConversion::Partial<platform::List<DataStructures::HotelRoom>> ConvertHotelRooms(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::HotelRoom>& rooms);
platform::Result<DataStructures::HotelRoom> ConvertHotelRoom(const platform::Context& ctx,
                                                              const TarnoEndpointAPI_gRPC::HotelRoom& room);

platform::Result<platform::List<DataStructures::CashRegisterNotice>> ConvertCashRegisterNotices(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::CashRegisterNotices* notices);
platform::Result<DataStructures::CashRegisterNotice> ConvertCashRegisterNotice(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::CashRegisterNotice& notice);
platform::Result<DataStructures::CashRegisterNoticeFile> ConvertCashRegisterNoticeFile(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::CashRegisterNoticeFile& file);

platform::List<DataStructures::UjpRecipient> ConvertUjpRecipients(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::UjpRecipient>& recipients);
DataStructures::UjpRecipient ConvertUjpRecipient(const TarnoEndpointAPI_gRPC::UjpRecipient& recipient);

DataConversion::Partial<platform::List<DataStructures::Warehouse>> ConvertWarehouses(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::Warehouse>& warehouses);
platform::Result<DataStructures::Warehouse> ConvertWarehouse(const platform::Context& ctx,
                                                              const TarnoEndpointAPI_gRPC::Warehouse& warehouse);

platform::Result<platform::List<DataStructures::StockGroup>> ConvertWarehouseStocks(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::StockGroup>& groups);
platform::Result<DataStructures::StockGroup> ConvertWarehouseStock(const platform::Context& ctx,
                                                                    const TarnoEndpointAPI_gRPC::StockGroup& group);
platform::List<DataStructures::StockItems> ConvertWarehouseStockItems(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::StockItems>& items);
DataStructures::StockItems ConvertWarehouseStockItem(const platform::Context& ctx,
                                                     const TarnoEndpointAPI_gRPC::StockItems& item);

}  // namespace TarnoGrpcToStruct
