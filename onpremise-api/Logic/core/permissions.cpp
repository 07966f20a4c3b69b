#include <span>

#include "libs/CommonLib/CommonFunctions/common_functions.h"
#include "onpremise-api/Logic/core/core.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"
#include "onpremise-api/pkg/usercontext/usercontext.h"

namespace Logic {

namespace {

bool holds(const DataStructures::Employee& employee, std::int64_t code) {
  const auto& codes = employee.EmployeePermissionGroup.Permissions;
  return CommonFunctions::ContainsInt(std::span<const std::int64_t>(codes.data(), codes.size()), code);
}

// The employee the request names, read afresh from the catalogue set in use.
platform::Result<DataStructures::Employee> actingEmployee(Core& controller, const platform::Context& ctx) {
  return controller.GetEmployeeById(ctx, usercontext::GetUserId(ctx));
}

}  // namespace

bool Core::checkTimeLimitedPermission(const platform::Time& reference, const std::string& type,
                                            std::int64_t timeLimit) const {
  if (type == "disabled") return false;
  if (type == "enabled") return true;
  const std::int64_t nowSeconds = now().Unix();
  const std::int64_t referenceSeconds = reference.Unix();
  if (nowSeconds < referenceSeconds) return false;
  return nowSeconds - referenceSeconds < timeLimit;
}

bool Core::canEdit(const platform::Context& ctx, const platform::ObjectId& tableId) {
  auto span = platform::tracing::StartSpan(ctx, "canEdit", kSpanType);
  // A table that is not open holds no bill anyone else started. Only who holds it counts, so its bills
  // are not read: the check costs the same on a table of a thousand bills.
  auto table = db->GetStoredOpenTableById(span.Ctx(), tableId);
  if (!table) return table.error().Is(InternalErrors::ErrNotFound);
  auto employee = actingEmployee(*this, span.Ctx());
  if (!employee) return false;
  return holds(*employee, PermissionEditAllTables) || table->UserId == employee->Id || table->UserId.IsZero();
}

bool Core::canEditPrintedItems(const platform::Context& ctx, const std::string& billUuid,
                                     const std::string& lineUuid) {
  auto span = platform::tracing::StartSpan(ctx, "canEditPrintedItems", kSpanType);
  auto employee = actingEmployee(*this, span.Ctx());
  if (!employee) return false;
  // A bill or line that is gone has nothing printed to protect; the edit itself will find it missing.
  auto bill = db->GetBillById(span.Ctx(), billUuid);
  if (!bill) return bill.error().Is(InternalErrors::ErrNotFound);
  auto line = db->GetItemOnBillByUuid(span.Ctx(), billUuid, lineUuid);
  if (!line) return line.error().Is(InternalErrors::ErrNotFound);
  const auto& right = employee->EmployeePermissionGroup.TimeLimitedPermissions.EditOrderedProducts;
  return !line->Printed || checkTimeLimitedPermission(line->Timestamp, right.Type, right.TimeLimit);
}

bool Core::canDeleteBill(const platform::Context& ctx, const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(ctx, "canDeleteBill", kSpanType);
  auto employee = actingEmployee(*this, span.Ctx());
  if (!employee) return false;
  auto bill = db->GetBillById(span.Ctx(), billUuid);
  if (!bill) return false;
  const auto& right = employee->EmployeePermissionGroup.TimeLimitedPermissions.DeleteOrder;
  if (checkTimeLimitedPermission(bill->Timestamp, right.Type, right.TimeLimit)) return true;
  for (const auto& line : bill->Products) {
    if (line.Printed) return false;
  }
  return true;
}

bool Core::canAddDiscount(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "canAddDiscount", kSpanType);
  auto employee = actingEmployee(*this, span.Ctx());
  return employee && holds(*employee, PermissionAddDiscount);
}

bool Core::canViewHistory(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "canViewHistory", kSpanType);
  auto employee = actingEmployee(*this, span.Ctx());
  return employee && holds(*employee, PermissionViewHistory);
}

bool Core::canViewAllCategories(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "canViewAllCategories", kSpanType);
  auto employee = actingEmployee(*this, span.Ctx());
  return employee && !holds(*employee, PermissionOnlyEnabledCategories);
}

platform::Result<platform::ObjectId> Core::canViewAllBills(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "canViewAllBills", kSpanType);
  auto employee = actingEmployee(*this, span.Ctx());
  if (!employee) return platform::Fail(employee.error());
  if (holds(*employee, PermissionViewAllBills)) return platform::ObjectId();
  return employee->Id;
}

}  // namespace Logic
