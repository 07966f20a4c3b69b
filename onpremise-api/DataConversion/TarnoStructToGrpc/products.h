// Products as bill lines carry them, record to message, with the small parts that issued-bill lines
// share: tax rates, sub-category, course and additional product options. None of these take a context
// or open a span.
//
// ConvertProductOnBill: the VAT group always sent (the zero group as such), the sub-category, the
// additional options always encoded (an absent map as null; a failure reported plainly and returned
// with no message), printer ids as 24-digit texts in order.
// ConvertVatGroup, ConvertVatGroupWithTaxAmount: id as 24 digits, name, percentage (and tax amount).
// ConvertProductSubCategory: both ids as 24 digits. ConvertCourseMenu and
// ConvertAdditionalProductOptions: no message for an absent record; never fail.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace TarnoStructToGrpc {

platform::Result<TarnoEndpointAPI_gRPC::ProductOnBill> ConvertProductOnBill(const DataStructures::ProductOnBill& product);

TarnoEndpointAPI_gRPC::VATGroup ConvertVatGroup(const DataStructures::VATGroup& group);
TarnoEndpointAPI_gRPC::VATGroupWithTaxAmount ConvertVatGroupWithTaxAmount(const DataStructures::VATGroupWithTaxAmount& group);
TarnoEndpointAPI_gRPC::ProductSubcategory ConvertProductSubCategory(const DataStructures::ProductSubcategory& category);
std::optional<TarnoEndpointAPI_gRPC::CourseMenu> ConvertCourseMenu(const std::optional<DataStructures::CourseMenu>& course);
std::optional<TarnoEndpointAPI_gRPC::AdditionalProductOptions> ConvertAdditionalProductOptions(
    const std::optional<DataStructures::AdditionalProductOptions>& options);

}  // namespace TarnoStructToGrpc
