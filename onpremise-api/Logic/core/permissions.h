// Permissions: what the acting employee may do, judged from the employee's permission group and, for
// the time-limited rights, from the time of what is to be changed. The codes and the membership test of
// a group are the employee record's (DataStructures/permission_codes.h).
//
// The acting employee is the one whose id the request context carries; every check reads the employee
// afresh from the catalogue set in use. A boolean check refuses (false) on any store failure, except
// where a missing table, bill or line allows as said; the store reports its own failures and the checks
// report nothing. Callers turn a refusal into their own named error.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/employees.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/permission_codes.h"

namespace DB {
class OpenBills;
}

namespace Logic {

class Clock;
class Staff;

class Permissions {
 public:
  Permissions(Staff& staff, DB::OpenBills& openBills, const Clock& clock)
      : staff(staff), openBills(openBills), clock(clock) {}
  Permissions(const Permissions&) = delete;
  Permissions& operator=(const Permissions&) = delete;

  // May the acting employee change bills of this table: true when the table is not open, when the
  // employee holds PermissionEditAllTables, or when the table was opened by that employee or by nobody.
  bool canEdit(const platform::Context& ctx, const platform::ObjectId& tableId);
  // May the acting employee change this line: true when the bill or the line does not exist, when the
  // line is not printed, or while the "edit_ordered_products" right holds for the line's time.
  bool canEditPrintedItems(const platform::Context& ctx, const std::string& billUuid, const std::string& lineUuid);
  // May the acting employee delete or close this bill: false when it does not exist; true while the
  // "delete_order" right holds for the bill's time, or when no line of the bill is printed.
  bool canDeleteBill(const platform::Context& ctx, const std::string& billUuid);
  bool canAddDiscount(const platform::Context& ctx);        // holds PermissionAddDiscount
  bool canViewHistory(const platform::Context& ctx);        // holds PermissionViewHistory
  bool canViewAllCategories(const platform::Context& ctx);  // does not hold PermissionOnlyEnabledCategories
  // The employee filter for bills: the nil id with PermissionViewAllBills, else the acting employee's id.
  // The store's error (not-found for an unknown employee included) is returned.
  platform::Result<platform::ObjectId> canViewAllBills(const platform::Context& ctx);
  // The same checks for a caller that has read the acting employee already (an error: it could not be
  // read, which refuses) and, for the line check, the bill (its not-found allows, as above); nothing is
  // read again. canEdit asks for the employee only when the table is open.
  using ActingEmployee = std::function<const platform::Result<DataStructures::Employee>&()>;
  bool canEdit(const platform::Context& ctx, const platform::ObjectId& tableId, const ActingEmployee& employee);
  bool canEditPrintedItems(const platform::Context& ctx, const platform::Result<DataStructures::Employee>& employee,
                           const platform::Result<DataStructures::OrderBill>& bill, const std::string& lineUuid);
  bool canAddDiscount(const platform::Context& ctx, const platform::Result<DataStructures::Employee>& employee);
  // The time rule of a time-limited right: "disabled" never, "enabled" always, any other type while
  // fewer than `timeLimit` seconds have passed since `reference` (both read in whole seconds, each
  // truncated on its own); a reference later than now refuses.
  bool checkTimeLimitedPermission(const platform::Time& reference, const std::string& type,
                                  std::int64_t timeLimit) const;

 private:
  bool editRule(const platform::Context& ctx, const platform::ObjectId& tableId, const ActingEmployee& employee);
  bool printedItemsRule(const platform::Result<DataStructures::Employee>& employee,
                        const platform::Result<DataStructures::OrderBill>& bill, const std::string& lineUuid) const;

  Staff& staff;
  DB::OpenBills& openBills;
  const Clock& clock;
};

// Whether staff with the bill filter `scope` (Permissions::canViewAllBills) may see the issued bill.
inline bool visibleTo(const platform::ObjectId& scope, const DataStructures::IssuedBill& bill) {
  return scope.IsZero() || scope == bill.Employee.Id;
}

}  // namespace Logic
