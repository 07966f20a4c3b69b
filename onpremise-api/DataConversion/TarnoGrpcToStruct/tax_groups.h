// Tax rates (VAT groups), message to record. None of these take a context or open a span.
//
// ConvertVatGroup, ConvertVatGroupWithTaxAmount: an absent message (nullptr) gives no record and no
// error; otherwise the id is required, and a failure is reported without breadcrumbs and gives no record.
// ConvertVatGroups: one record per message in order, the first failure stops the list; an entry that
// gives no record leaves the zero group in its place. The caller reports nothing again.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/catalogue.h"

namespace TarnoGrpcToStruct {

platform::Result<std::optional<DataStructures::VATGroup>> ConvertVatGroup(const TarnoEndpointAPI_gRPC::VATGroup* group);
platform::Result<std::optional<DataStructures::VATGroupWithTaxAmount>> ConvertVatGroupWithTaxAmount(
    const TarnoEndpointAPI_gRPC::VATGroupWithTaxAmount* group);
DataConversion::Partial<platform::List<DataStructures::VATGroup>> ConvertVatGroups(
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::VATGroup>& groups);

}  // namespace TarnoGrpcToStruct
