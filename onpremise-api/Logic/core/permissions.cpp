/*
 * The checks resolve the acting employee through Staff and weigh that record, where needed,
 * against a stored table or bill. A check that reads for itself and the overload that is handed
 * the records end in the same private rule, editRule for tables and printedItemsRule for lines, so
 * both give the same answer. Rights with a time limit go through checkTimeLimitedPermission, the
 * one place here that reads the clock. No result is kept between calls: a change of rights or of a
 * bill counts from the next check that reads it.
 */
#include "onpremise-api/Logic/core/permissions.h"

#include <algorithm>
#include <optional>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/core/staff.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {

namespace {

using DataStructures::HoldsPermission;

// The employee the request names, read afresh from the catalogue set in use.
platform::Result<DataStructures::Employee> actingEmployee(Staff& staff, const platform::Context& ctx) {
  // The Result goes back unopened, because a failed read means different things to the callers:
  // the boolean checks refuse, while canViewAllBills passes the error on.
  return staff.GetEmployeeById(ctx, usercontext::GetUserId(ctx));
}

}  // namespace

bool Permissions::checkTimeLimitedPermission(const platform::Time& reference, const std::string& type,
                                             std::int64_t timeLimit) const {
  // The two fixed types are settled before the clock is read, so `reference` and `timeLimit` have
  // no effect on them.
  if (type == "disabled") return false;
  if (type == "enabled") return true;
  const std::int64_t nowSeconds = clock.now().Unix();
  const std::int64_t referenceSeconds = reference.Unix();
  // Without this line a reference in the future would give a negative age, which is below any
  // ordinary limit and would be allowed.
  if (nowSeconds < referenceSeconds) return false;
  // The limit itself is already too late: with 600, an age of 599 seconds passes and one of 600
  // does not. A limit of 0 refuses even within the same second.
  return nowSeconds - referenceSeconds < timeLimit;
}

bool Permissions::editRule(const platform::Context& ctx, const platform::ObjectId& tableId,
                           const ActingEmployee& employee) {
  // A table that is not open holds no bill anyone else started. Only who holds it counts, so its bills
  // are not read: the check costs the same on a table of a thousand bills.
  auto table = openBills.GetStoredOpenTableById(ctx, tableId);
  // Not-found allows before the employee is asked for, so on a table that is not open even an
  // unknown employee passes. Any other store error refuses.
  if (!table) return table.error().Is(InternalErrors::ErrNotFound);
  // Asked for only now, after the table was found, which spares the employee read for a table that
  // is not open. The reference points into the caller's storage and must stay valid until this
  // rule returns.
  const auto& acting = employee();
  if (!acting) return false;
  // A table with a zero UserId is open to every employee who could be read; one who could not be
  // read was already refused above.
  return HoldsPermission(acting->EmployeePermissionGroup, DataStructures::PermissionEditAllTables) ||
         table->UserId == acting->Id || table->UserId.IsZero();
}

bool Permissions::canEdit(const platform::Context& ctx, const platform::ObjectId& tableId) {
  auto span = platform::tracing::StartSpan(ctx, "canEdit", kSpanType);
  // Lives in this frame so that the lambda can return a reference that outlasts its own call. The
  // optional also means that asking twice would read the employee once.
  std::optional<platform::Result<DataStructures::Employee>> read;
  return editRule(span.Ctx(), tableId, [&]() -> const platform::Result<DataStructures::Employee>& {
    if (!read) read = actingEmployee(staff, span.Ctx());
    return *read;
  });
}

bool Permissions::canEdit(const platform::Context& ctx, const platform::ObjectId& tableId,
                          const ActingEmployee& employee) {
  auto span = platform::tracing::StartSpan(ctx, "canEdit", kSpanType);
  return editRule(span.Ctx(), tableId, employee);
}

bool Permissions::printedItemsRule(const platform::Result<DataStructures::Employee>& employee,
                                   const platform::Result<DataStructures::OrderBill>& bill,
                                   const std::string& lineUuid) const {
  // Judged before the bill, so an employee who could not be read is refused even when the bill is
  // gone.
  if (!employee) return false;
  // A bill or line that is gone has nothing printed to protect; the edit itself will find it missing.
  if (!bill) return bill.error().Is(InternalErrors::ErrNotFound);
  const auto line = std::find_if(bill->Products.begin(), bill->Products.end(),
                                 [&](const DataStructures::OrderProducts& l) { return l.ProductUUId == lineUuid; });
  if (line == bill->Products.end()) return true;
  const auto& right = employee->EmployeePermissionGroup.TimeLimitedPermissions.EditOrderedProducts;
  // The right matters only for a printed line, and its time runs from the line's own timestamp,
  // not the bill's.
  return !line->Printed || checkTimeLimitedPermission(line->Timestamp, right.Type, right.TimeLimit);
}

bool Permissions::canEditPrintedItems(const platform::Context& ctx, const std::string& billUuid,
                                      const std::string& lineUuid) {
  auto span = platform::tracing::StartSpan(ctx, "canEditPrintedItems", kSpanType);
  auto employee = actingEmployee(staff, span.Ctx());
  // Refusing here saves the bill read, whose result could not change the answer.
  if (!employee) return false;
  return printedItemsRule(employee, openBills.GetBillById(span.Ctx(), billUuid), lineUuid);
}

bool Permissions::canEditPrintedItems(const platform::Context& ctx,
                                      const platform::Result<DataStructures::Employee>& employee,
                                      const platform::Result<DataStructures::OrderBill>& bill,
                                      const std::string& lineUuid) {
  auto span = platform::tracing::StartSpan(ctx, "canEditPrintedItems", kSpanType);
  return printedItemsRule(employee, bill, lineUuid);
}

bool Permissions::canDeleteBill(const platform::Context& ctx, const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(ctx, "canDeleteBill", kSpanType);
  auto employee = actingEmployee(staff, span.Ctx());
  if (!employee) return false;
  auto bill = openBills.GetBillById(span.Ctx(), billUuid);
  // Stricter than printedItemsRule: a missing bill refuses here instead of allowing.
  if (!bill) return false;
  const auto& right = employee->EmployeePermissionGroup.TimeLimitedPermissions.DeleteOrder;
  // Failing the right is not final. A bill without printed lines, an empty one included, may still
  // be deleted, even when the type is "disabled".
  if (checkTimeLimitedPermission(bill->Timestamp, right.Type, right.TimeLimit)) return true;
  for (const auto& line : bill->Products) {
    if (line.Printed) return false;
  }
  return true;
}

bool Permissions::canAddDiscount(const platform::Context& ctx) {
  // The employee is read under the caller's context, before the other overload opens its span.
  return canAddDiscount(ctx, actingEmployee(staff, ctx));
}

bool Permissions::canAddDiscount(const platform::Context& ctx,
                                 const platform::Result<DataStructures::Employee>& employee) {
  auto span = platform::tracing::StartSpan(ctx, "canAddDiscount", kSpanType);
  return employee && HoldsPermission(employee->EmployeePermissionGroup, DataStructures::PermissionAddDiscount);
}

bool Permissions::canViewHistory(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "canViewHistory", kSpanType);
  auto employee = actingEmployee(staff, span.Ctx());
  return employee && HoldsPermission(employee->EmployeePermissionGroup, DataStructures::PermissionViewHistory);
}

bool Permissions::canViewAllCategories(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "canViewAllCategories", kSpanType);
  auto employee = actingEmployee(staff, span.Ctx());
  // This code restricts rather than grants, hence the negation. A failed read must still refuse,
  // so the employee is tested first.
  return employee &&
         !HoldsPermission(employee->EmployeePermissionGroup, DataStructures::PermissionOnlyEnabledCategories);
}

platform::Result<platform::ObjectId> Permissions::canViewAllBills(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "canViewAllBills", kSpanType);
  auto employee = actingEmployee(staff, span.Ctx());
  // The error has to travel as an error: a nil id in its place would read as "no filter" and show
  // every bill.
  if (!employee) return platform::Fail(employee.error());
  if (HoldsPermission(employee->EmployeePermissionGroup, DataStructures::PermissionViewAllBills)) {
    return platform::ObjectId();
  }
  return employee->Id;
}

}  // namespace Logic
