// Open bills (tabs), open tables and the removed lines kept on a bill, message to record. Every
// converter opens a span named after itself. Invalid ids are returned, not reported here.
//
// ConvertOpenTab, in this order, stopping at the first failure: table id (required, so an absent
// message fails here), buyer (absent or with an empty id: none), lines, the two creator ids (required),
// note (an empty one dropped), removed lines, packaging lines; times from seconds and milliseconds in
// the machine's zone; Type left empty. ConvertOpenTabs: the frame's list rule (the partial list comes
// back with the error).
// ConvertOpenTable: an absent message (nullptr) gives no record and no error; table and room ids
// required, an empty user id is the zero id; total, bill count and colours stay empty.
// ConvertOpenTables: one record per message; a failure returns no list at all.
// ConvertDeletedOrderProduct: an absent message (nullptr) gives the default record and no error;
// otherwise the product id (required), the free options, then each removed option with its product id
// required; option prices stay 0 and the course absent. ConvertDeletedOrderProducts: the list rule.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace TarnoGrpcToStruct {

platform::Result<DataStructures::OrderBill> ConvertOpenTab(const platform::Context& ctx,
                                                           const TarnoEndpointAPI_gRPC::OrderBill& bill);
DataConversion::Partial<platform::List<DataStructures::OrderBill>> ConvertOpenTabs(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::OrderBill>& bills);

platform::Result<std::optional<DataStructures::OpenTable>> ConvertOpenTable(const platform::Context& ctx,
                                                                           const TarnoEndpointAPI_gRPC::OpenTable* table);
platform::Result<platform::List<DataStructures::OpenTable>> ConvertOpenTables(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::OpenTable>& tables);

platform::Result<DataStructures::DeletedOrderProduct> ConvertDeletedOrderProduct(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::DeletedOrderProduct* line);
DataConversion::Partial<platform::List<DataStructures::DeletedOrderProduct>> ConvertDeletedOrderProducts(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::DeletedOrderProduct>& lines);

}  // namespace TarnoGrpcToStruct
