/*
 * Copies an employee and the employee's permission group into protobuf messages. The employee
 * converter calls the group converter, which in turn writes each time-limited right through one
 * small helper. Each of the two public converters opens its own span, and neither has a failure
 * path.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/employees.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/frame.h"

namespace TarnoStructToGrpc {

namespace msg = TarnoEndpointAPI_gRPC;

namespace {

// Writes into a sub-message the caller has already created, so an empty right still goes out as a
// present message with default values.
void convertTimeLimitDetail(const DataStructures::TimeLimitedPermission& right, msg::TimeLimitedPermission* out) {
  out->set_type(right.Type);
  out->set_time_limit(right.TimeLimit);
}

}  // namespace

msg::Employee ConvertEmployee(const platform::Context& ctx, const DataStructures::Employee& employee) {
  // The span's own context, not `ctx`, is handed to the group converter below, so that the group's
  // span starts from this one. The span stays open until the function returns and thus covers the
  // nested call.
  auto span = platform::tracing::StartSpan(ctx, "ConvertEmployee", DataConversion::SpanTypeStructToGrpc);
  msg::Employee out;
  out.set_id(DataConversion::IdToGrpc(employee.Id));
  out.set_name(employee.Name);
  out.set_print_name(employee.PrintName);
  out.set_tax_number(employee.TaxNumber);
  *out.mutable_employee_permission_group() = ConvertEmployeePermissionGroup(span.Ctx(), employee.EmployeePermissionGroup);
  out.set_language(employee.Language);
  out.set_color(employee.Color);
  out.set_is_employee_foreign(employee.IsEmployeeForeign);
  return out;
}

msg::EmployeePermissionGroup ConvertEmployeePermissionGroup(const platform::Context& ctx,
                                                            const DataStructures::EmployeePermissionGroup& group) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertEmployeePermissionGroup", DataConversion::SpanTypeStructToGrpc);
  msg::EmployeePermissionGroup out;
  out.set_id(DataConversion::IdToGrpc(group.Id));
  out.set_name(group.Name);
  DataConversion::CopyListToGrpc(group.Permissions, out.mutable_permissions());
  DataConversion::IdsToGrpc(group.EnabledCategories, out.mutable_enabled_categories());
  const auto& rights = group.TimeLimitedPermissions;
  // mutable_ creates the sub-message here and in each call below. A right added to the record
  // needs its own line, since nothing loops over them.
  auto* outRights = out.mutable_time_limited_permissions();
  convertTimeLimitDetail(rights.ReversalBills, outRights->mutable_reversal_bills());
  convertTimeLimitDetail(rights.DeleteOrder, outRights->mutable_delete_order());
  convertTimeLimitDetail(rights.EditOrderedProducts, outRights->mutable_edit_ordered_products());
  convertTimeLimitDetail(rights.ChangeBuyer, outRights->mutable_change_buyer());
  convertTimeLimitDetail(rights.ChangePaymentType, outRights->mutable_change_payment_type());
  return out;
}

}  // namespace TarnoStructToGrpc
