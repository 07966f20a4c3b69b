// Issued (fiscal) bills, their lines and fiscal data, record to message.
//
// ConvertIssuedBill (span), stopping at the first failure with no message and that error, none of them
// reported here: the table (only when the bill has one; its last edit not sent), the buyer (when there
// is one), the employee, the lines, the payments, the room information (only with an account id), the
// note, the packaging lines, the fiscal data; then ids, the time in seconds and in milliseconds and the
// rest. The change index is never sent; the foreign-company setting always is, all nine fields.
// ConvertIssuedBills (span): one IssuedBills message holding the bills in order; a failing bill fails it.
// ConvertFiscalization (no context): no message for no record; the map always encoded (an absent map
// as null); an encoding failure is returned unreported.
// ConvertIssuedProduct (no context): the additional options always encoded and the custom data encoded
// when present, each failure reported plainly and returned; the consumption tax group only when there is
// one; the VAT group always. The product code is not carried. ConvertIssuedProducts (span): the first
// failure returns no list.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/issued_bill.h"

namespace TarnoStructToGrpc {

platform::Result<TarnoEndpointAPI_gRPC::IssuedBill> ConvertIssuedBill(const platform::Context& ctx,
                                                                      const DataStructures::IssuedBill& bill);
platform::Result<TarnoEndpointAPI_gRPC::IssuedBills> ConvertIssuedBills(
    const platform::Context& ctx, const platform::List<DataStructures::IssuedBill>& bills);

platform::Result<std::optional<TarnoEndpointAPI_gRPC::IssuedBillFiscalization>> ConvertFiscalization(
    const std::optional<DataStructures::FiscalizationData>& fiscalization);

platform::Result<TarnoEndpointAPI_gRPC::IssuedProduct> ConvertIssuedProduct(const DataStructures::IssuedProduct& line);
platform::Result<DataConversion::Repeated<TarnoEndpointAPI_gRPC::IssuedProduct>> ConvertIssuedProducts(
    const platform::Context& ctx, const platform::List<DataStructures::IssuedProduct>& lines);

}  // namespace TarnoStructToGrpc
