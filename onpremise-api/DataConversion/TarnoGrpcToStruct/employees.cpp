/*
 * Builds employee records from messages, each with its permission group nested inside.
 * ConvertEmployee reads its own id, then calls ConvertEmployeePermissionGroup under its span, and
 * either failure ends the conversion before a record is filled. Within the group only the id can
 * fail.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/employees.h"

#include "libs/platform/tracing/tracer.h"

namespace TarnoGrpcToStruct {

namespace msg = TarnoEndpointAPI_gRPC;

namespace {

// An absent right arrives as protobuf's default message and so becomes an empty type with limit 0.
DataStructures::TimeLimitedPermission convertTimeLimitDetail(const msg::TimeLimitedPermission& right) {
  return {right.type(), right.time_limit()};
}

}  // namespace

platform::Result<DataStructures::Employee> ConvertEmployee(const platform::Context& ctx, const msg::Employee& employee) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertEmployee", DataConversion::SpanTypeGrpcToStruct);
  auto id = DataConversion::IdFromGrpc(employee.id());
  if (!id) return platform::Fail(id.error());
  // No presence check: a missing group is read as a default message, and its empty id makes the
  // employee fail.
  auto group = ConvertEmployeePermissionGroup(span.Ctx(), employee.employee_permission_group());
  if (!group) return platform::Fail(group.error());

  DataStructures::Employee out;
  out.Id = *id;
  out.Name = employee.name();
  out.AccessPIN = employee.access_pin();
  out.PrintName = employee.print_name();
  out.TaxNumber = employee.tax_number();
  out.IsEmployeeForeign = employee.is_employee_foreign();
  out.EmployeePermissionGroup = std::move(*group);
  out.Language = employee.language();
  out.Color = employee.color();
  return out;
}

platform::Result<DataStructures::EmployeePermissionGroup> ConvertEmployeePermissionGroup(
    const platform::Context& ctx, const msg::EmployeePermissionGroup& group) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertEmployeePermissionGroup", DataConversion::SpanTypeGrpcToStruct);
  auto id = DataConversion::IdFromGrpc(group.id());
  if (!id) return platform::Fail(id.error());

  DataStructures::EmployeePermissionGroup out;
  out.Id = *id;
  out.Name = group.name();
  out.Permissions = DataConversion::CopyListFromGrpc<std::int64_t>(group.permissions());
  // A bad entry keeps its place as the zero id, so positions still match the message and the group
  // does not fail.
  out.EnabledCategories = DataConversion::IdsFromGrpc(group.enabled_categories());
  out.EnabledPaymentTypes = DataConversion::IdsFromGrpc(group.enabled_payment_types());
  const auto& rights = group.time_limited_permissions();
  // Filled by position with five values of one type, so the compiler cannot notice a swap. The
  // order must match the record's field order.
  out.TimeLimitedPermissions = {convertTimeLimitDetail(rights.reversal_bills()),
                                convertTimeLimitDetail(rights.delete_order()),
                                convertTimeLimitDetail(rights.edit_ordered_products()),
                                convertTimeLimitDetail(rights.change_buyer()),
                                convertTimeLimitDetail(rights.change_payment_type())};
  return out;
}

}  // namespace TarnoGrpcToStruct
