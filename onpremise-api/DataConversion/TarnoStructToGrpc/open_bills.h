// Open bills (tabs), open tables and the traces of removed work, record to message. Every converter
// opens a span named after itself.
//
// ConvertOrderBill: lines, note, removed lines and packaging lines (carried as bill lines), then the
// table id, buyer (absent when the bill has none), creation time (s), last edit (ms) and creator ids.
// It has no error: a line that cannot be converted leaves the bill without a message. The bill's own
// Type is not carried. ConvertOrderBills: one message per bill, an empty message where a bill gave none.
// ConvertDeletedOrderBill: the archived bill: lines, note, table id, buyer, times, the archive's
// deletion time (s), source type, the removal kind as "type", and the employee when there is one; the
// bill's discount, creator ids, removed and packaging lines, invoice note, order number and own type are
// not carried. ConvertDeletedOrderBills: as ConvertOrderBills.
// ConvertOpenTable: ids as 24 digits, times in s and ms. ConvertOpenTables: one message per table.
// ConvertDeletedProduct: a line removed from a bill with the employee who removed it and the time (s);
// a line that fails fails it. ConvertDeletedProducts: the first failure stops the list and is returned.
// ConvertDeletedOrderProduct: a removed or reduced line kept on its bill; its options go out without
// their price. ConvertDeletedOrderProducts: one message per line. Neither fails.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace TarnoStructToGrpc {

std::optional<TarnoEndpointAPI_gRPC::OrderBill> ConvertOrderBill(const platform::Context& ctx,
                                                                 const DataStructures::OrderBill& bill);
DataConversion::Repeated<TarnoEndpointAPI_gRPC::OrderBill> ConvertOrderBills(
    const platform::Context& ctx, const platform::List<DataStructures::OrderBill>& bills);

std::optional<TarnoEndpointAPI_gRPC::DeletedOrderBill> ConvertDeletedOrderBill(const platform::Context& ctx,
                                                                               const DataStructures::DeletedOrderBill& bill);
DataConversion::Repeated<TarnoEndpointAPI_gRPC::DeletedOrderBill> ConvertDeletedOrderBills(
    const platform::Context& ctx, const platform::List<DataStructures::DeletedOrderBill>& bills);

TarnoEndpointAPI_gRPC::OpenTable ConvertOpenTable(const platform::Context& ctx, const DataStructures::OpenTable& table);
DataConversion::Repeated<TarnoEndpointAPI_gRPC::OpenTable> ConvertOpenTables(
    const platform::Context& ctx, const platform::List<DataStructures::OpenTable>& tables);

platform::Result<TarnoEndpointAPI_gRPC::DeletedProduct> ConvertDeletedProduct(const platform::Context& ctx,
                                                                              const DataStructures::DeletedProduct& product);
DataConversion::Partial<DataConversion::Repeated<TarnoEndpointAPI_gRPC::DeletedProduct>> ConvertDeletedProducts(
    const platform::Context& ctx, const platform::List<DataStructures::DeletedProduct>& products);

TarnoEndpointAPI_gRPC::DeletedOrderProduct ConvertDeletedOrderProduct(const platform::Context& ctx,
                                                                      const DataStructures::DeletedOrderProduct& line);
DataConversion::Repeated<TarnoEndpointAPI_gRPC::DeletedOrderProduct> ConvertDeletedOrderProducts(
    const platform::Context& ctx, const platform::List<DataStructures::DeletedOrderProduct>& lines);

}  // namespace TarnoStructToGrpc
