// Employees with their permission group: permission codes, the categories and payment types they may
// use, and the rights granted always, never or for a limited time.
//
// Keys are those the stored files, the cloud and the front ends use.
//
// Credentials: `Employee::AccessPIN` is compared, never logged, reported or printed.
//
// Thread safety: plain values; const methods may be called from many threads at once.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"

namespace DataStructures {

struct TimeLimitedPermission {
  // "disabled" (never), "enabled" (always) or "enabled_for_limited_time" (while fewer than TimeLimit
  // seconds have passed; any other text counts the same way).
  std::string Type;
  std::int64_t TimeLimit = 0;  // seconds

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = TimeLimitedPermission;
    return Fields(Field<&T::Type>("type"), Field<&T::TimeLimit>("time_limit"));
  }
  friend bool operator==(const TimeLimitedPermission&, const TimeLimitedPermission&) = default;
};

struct TimeLimitedPermissions {
  TimeLimitedPermission ReversalBills;
  TimeLimitedPermission DeleteOrder;
  TimeLimitedPermission EditOrderedProducts;
  TimeLimitedPermission ChangeBuyer;
  TimeLimitedPermission ChangePaymentType;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = TimeLimitedPermissions;
    return Fields(Field<&T::ReversalBills>("reversal_bills"), Field<&T::DeleteOrder>("delete_order"),
                  Field<&T::EditOrderedProducts>("edit_ordered_products"), Field<&T::ChangeBuyer>("change_buyer"),
                  Field<&T::ChangePaymentType>("change_payment_type"));
  }
  friend bool operator==(const TimeLimitedPermissions&, const TimeLimitedPermissions&) = default;
};

struct EmployeePermissionGroup {
  platform::ObjectId Id;
  std::string Name;
  platform::List<std::int64_t> Permissions;  // permission codes
  platform::List<platform::ObjectId> EnabledCategories;
  platform::List<platform::ObjectId> EnabledPaymentTypes;
  DataStructures::TimeLimitedPermissions TimeLimitedPermissions;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = EmployeePermissionGroup;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Permissions>("permissions"),
                  Field<&T::EnabledCategories>("enabled_categories"),
                  Field<&T::EnabledPaymentTypes>("enabled_payment_types"),
                  Field<&T::TimeLimitedPermissions>("time_limited_permissions"));
  }
  friend bool operator==(const EmployeePermissionGroup&, const EmployeePermissionGroup&) = default;
};

struct Employee {
  platform::ObjectId Id;
  std::string Name;
  std::string AccessPIN;  // a credential
  std::string PrintName;
  std::string TaxNumber;
  bool IsEmployeeForeign = false;
  DataStructures::EmployeePermissionGroup EmployeePermissionGroup;
  std::string Language;
  std::string Color;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Employee;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::AccessPIN>("access_pin"),
                  Field<&T::PrintName>("print_name"), Field<&T::TaxNumber>("tax_number"),
                  Field<&T::IsEmployeeForeign>("is_employee_foreign"),
                  Field<&T::EmployeePermissionGroup>("employee_permission_group"), Field<&T::Language>("language"),
                  Field<&T::Color>("color"));
  }
  friend bool operator==(const Employee&, const Employee&) = default;
};

}  // namespace DataStructures
