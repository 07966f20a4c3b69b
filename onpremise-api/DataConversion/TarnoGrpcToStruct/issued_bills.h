// Issued (fiscal) bills, their lines and fiscal data, message to record.
//
// ConvertIssuedBillGrpc (span), stopping at the first failure with the error: id and certificate id
// (required, reported with breadcrumbs); the time (from timestamp_ms when it is above 0, else from the
// seconds field); table; buyer (taking the additional info, not the discount); employee; lines;
// payments (whose error is ignored: the bill keeps the payments converted before it); room information
// (only with an account id); note; packaging lines; logo id (required, reported with breadcrumbs);
// fiscal data (always decoded, so empty data fails the bill); then the copies, the foreign-company
// setting only when the message has one. Fiscal codes outside the fiscal data are ignored; the last
// edit stays the zero time and the sync flags false.
// ConvertIssuedBillsGrpc (no span): the frame's list rule; the first failure is reported with
// breadcrumbs (again) and comes back with the list.
// ConvertFiscalization (no context): no record for no message; the data decoded into a fresh map, a
// failure reported plainly.
// ConvertIssuedProduct (span): product id (required) and additional options (decoded even from empty
// bytes), each failure reported with breadcrumbs; VAT group (absent: the zero group), sub-category,
// ingredients, packaging item, consumption tax group (when present), additional product options, custom
// data (decoded when the bytes are not empty, a failure reported with breadcrumbs). The product code
// stays empty. ConvertIssuedProducts (span): the list rule, unreported.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/issued_bill.h"

namespace TarnoGrpcToStruct {

platform::Result<DataStructures::IssuedBill> ConvertIssuedBillGrpc(const platform::Context& ctx,
                                                                   const TarnoEndpointAPI_gRPC::IssuedBill& bill);
DataConversion::Partial<platform::List<DataStructures::IssuedBill>> ConvertIssuedBillsGrpc(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::IssuedBill>& bills);

platform::Result<std::optional<DataStructures::FiscalizationData>> ConvertFiscalization(
    const TarnoEndpointAPI_gRPC::IssuedBillFiscalization* fiscalization);

platform::Result<DataStructures::IssuedProduct> ConvertIssuedProduct(const platform::Context& ctx,
                                                                     const TarnoEndpointAPI_gRPC::IssuedProduct& line);
DataConversion::Partial<platform::List<DataStructures::IssuedProduct>> ConvertIssuedProducts(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::IssuedProduct>& lines);

}  // namespace TarnoGrpcToStruct
