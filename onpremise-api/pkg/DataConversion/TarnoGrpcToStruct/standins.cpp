// STAND-INS: see standins.h; this file goes when the owners' converters are merged in.
#include "onpremise-api/pkg/DataConversion/TarnoGrpcToStruct/standins.h"

#include "onpremise-api/pkg/DataConversion/TarnoGrpcToStruct/message_helpers.h"
#include "libs/platform/tracing/tracer.h"

namespace TarnoGrpcToStruct::standin {

namespace msg = TarnoEndpointAPI_gRPC;
using DataConversion::IdFromGrpc;

namespace {

// The braces fill the struct by position, type first and time limit second, so they depend on the
// member order of TimeLimitedPermission.
DataStructures::TimeLimitedPermission convertTimeLimitDetail(const msg::TimeLimitedPermission& right) {
  return {right.type(), right.time_limit()};
}

}  // namespace

// The pointer carries presence, which gives callers three outcomes: an error, a success holding an
// empty optional, and a success holding a group. Testing the result with `!` detects only the
// error, so the optional inside needs its own check.
platform::Result<std::optional<DataStructures::VATGroup>> ConvertVatGroup(const msg::VATGroup* group) {
  if (group == nullptr) return std::nullopt;
  auto id = ReportedPlainly(IdFromGrpc(group->id()));
  if (!id) return platform::Fail(id.error());
  return DataStructures::VATGroup{*id, group->name(), group->percentage()};
}

// The category's own id is checked first. If both ids are bad, the caller gets the error for `id`,
// and `main_category_id` is never looked at.
platform::Result<DataStructures::ProductSubcategory> ConvertProductSubCategory(const msg::ProductSubcategory& category) {
  auto id = ReportedPlainly(IdFromGrpc(category.id()));
  if (!id) return platform::Fail(id.error());
  auto mainCategoryId = ReportedPlainly(IdFromGrpc(category.main_category_id()));
  if (!mainCategoryId) return platform::Fail(mainCategoryId.error());
  return DataStructures::ProductSubcategory{*id, category.name(), *mainCategoryId};
}

// Every step that can fail runs before the first field is assigned, so each early return carries
// just an error and a half-filled product never gets out.
platform::Result<DataStructures::ProductOnBill> ConvertProductOnBill(const msg::ProductOnBill& product) {
  DataStructures::ProductOnBill out;
  auto id = ReportedPlainly(IdFromGrpc(product.id()));
  if (!id) return platform::Fail(id.error());
  // The has_ check is needed because a protobuf getter returns a default instance for an unset
  // message. Its address is never null, so without the check an absent tax group would be treated
  // as a present one with a blank id.
  auto group = ConvertVatGroup(product.has_vat_group() ? &product.vat_group() : nullptr);
  if (!group) return platform::Fail(group.error());
  // No presence check here: an unset category arrives as the default message and goes through the
  // same id checks as a filled one.
  auto category = ConvertProductSubCategory(product.product_category());
  if (!category) return platform::Fail(category.error());
  auto options = DataConversion::DecodeJSONAlways<DataStructures::FreeJSONObject>(product.additional_options());
  if (!ReportedPlainly(options)) return platform::Fail(options.error());
  out.Id = *id;
  out.Name = product.name();
  // `group->` reaches through the result to the optional inside it. From here on, an absent group
  // looks the same as one whose fields all hold default values.
  out.VATGroup = group->value_or(DataStructures::VATGroup{});
  out.ProductCategory = std::move(*category);
  out.AdditionalOptions = std::move(*options);
  out.PrinterIds = DataConversion::IdsFromGrpc(product.printer_ids());
  out.ExternalId = product.external_id();
  out.InvoiceName = product.invoice_name();
  return out;
}

DataConversion::Partial<platform::List<DataStructures::AdditionalOrderOption>> ConvertAdditionalOrderOptionsBill(
    const DataConversion::Repeated<msg::AdditionalOrderOptions>& options) {
  return DataConversion::ConvertEach<DataStructures::AdditionalOrderOption>(
      options, [](const msg::AdditionalOrderOptions& option) -> platform::Result<DataStructures::AdditionalOrderOption> {
        // This error is returned as it is, without ReportedPlainly, unlike the id failures in the
        // product converters above.
        auto groupId = IdFromGrpc(option.group_id());
        if (!groupId) return platform::Fail(groupId.error());
        return DataStructures::AdditionalOrderOption{option.name(), option.quantity(), *groupId};
      });
}

platform::Result<DataStructures::EmployeePermissionGroup> ConvertEmployeePermissionGroup(
    const platform::Context& ctx, const msg::EmployeePermissionGroup& group) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertEmployeePermissionGroup", DataConversion::SpanTypeGrpcToStruct);
  auto id = IdFromGrpc(group.id());
  if (!id) return platform::Fail(id.error());
  DataStructures::EmployeePermissionGroup out;
  out.Id = *id;
  out.Name = group.name();
  out.Permissions = DataConversion::CopyListFromGrpcPresent<std::int64_t>(group.permissions());
  out.EnabledCategories = DataConversion::IdsFromGrpc(group.enabled_categories());
  out.EnabledPaymentTypes = DataConversion::IdsFromGrpc(group.enabled_payment_types());
  // When the rights message is unset, protobuf hands back default instances at both levels, so the
  // reads below need no null checks.
  const auto& rights = group.time_limited_permissions();
  // The entries are matched by position and share one type. Swapping two lines would still
  // compile, but would, for example, give the delete-order limit to the edit right.
  out.TimeLimitedPermissions = {convertTimeLimitDetail(rights.reversal_bills()),
                                convertTimeLimitDetail(rights.delete_order()),
                                convertTimeLimitDetail(rights.edit_ordered_products()),
                                convertTimeLimitDetail(rights.change_buyer()),
                                convertTimeLimitDetail(rights.change_payment_type())};
  return out;
}

platform::Result<DataStructures::Employee> ConvertEmployee(const platform::Context& ctx, const msg::Employee& employee) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertEmployee", DataConversion::SpanTypeGrpcToStruct);
  auto id = IdFromGrpc(employee.id());
  if (!id) return platform::Fail(id.error());
  // Passing the span's context, not `ctx`, nests the group's span under this one. The group is
  // converted only after the employee id has passed, so with both ids bad the employee's error is
  // returned.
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

}  // namespace TarnoGrpcToStruct::standin
