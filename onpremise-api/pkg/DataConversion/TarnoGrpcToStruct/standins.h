// STAND-INS, to be removed when the owners' converters are merged in.
//
// The converters of this folder for buyers, deposits, packaging and delivery orders call a few nested
// converters that belong to the bill, catalogue and staff conversions: the tax group, the product
// sub-category, the bill line's product and free options, and the employee with its permission group.
// Those are being written beside this code. Until they are here, the converters below stand in for
// them, in namespace `standin` so that no caller can keep using one by accident once the owners' versions
// exist: removing these two files turns every `standin::` call into a compile error that points at the
// place to switch to the owner's converter of the same name.
//
// Each follows its owner's rules as far as the converters of this folder rely on them:
//   - ConvertVatGroup: an absent group gives no group and no error; otherwise the id is required and a
//     failure is reported plainly (no breadcrumbs) and returned.
//   - ConvertProductSubCategory: `id`, then `main_category_id`, both required, failures reported plainly.
//   - ConvertProductOnBill: `id` (required, reported plainly), the tax group (absent: the zero group),
//     the sub-category, then `additional_options` always decoded (a failure reported plainly); the first
//     failure gives the default record and that error. Printer ids through ArrayToPrimitiveObjectId.
//   - ConvertAdditionalOrderOptionsBill: a list as long as the input; `group_id` required; the first
//     failure stops it (not reported).
//   - ConvertEmployee / ConvertEmployeePermissionGroup: employee id, then the group (absent: fails on
//     its empty id); the group's category and payment-type lists never fail (bad entries the zero id,
//     reported plainly); absent time-limited rights leave all five empty. Not reported.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/staff.h"
#include "onpremise-api/pkg/DataConversion/frame.h"

namespace TarnoGrpcToStruct::standin {

platform::Result<std::optional<DataStructures::VATGroup>> ConvertVatGroup(const TarnoEndpointAPI_gRPC::VATGroup* group);

platform::Result<DataStructures::ProductSubcategory> ConvertProductSubCategory(
    const TarnoEndpointAPI_gRPC::ProductSubcategory& category);

platform::Result<DataStructures::ProductOnBill> ConvertProductOnBill(const TarnoEndpointAPI_gRPC::ProductOnBill& product);

DataConversion::Partial<platform::List<DataStructures::AdditionalOrderOption>> ConvertAdditionalOrderOptionsBill(
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::AdditionalOrderOptions>& options);

platform::Result<DataStructures::EmployeePermissionGroup> ConvertEmployeePermissionGroup(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::EmployeePermissionGroup& group);

platform::Result<DataStructures::Employee> ConvertEmployee(const platform::Context& ctx,
                                                            const TarnoEndpointAPI_gRPC::Employee& employee);

}  // namespace TarnoGrpcToStruct::standin
