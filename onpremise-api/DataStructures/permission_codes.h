// The codes of an employee's permission group (EmployeePermissionGroup::Permissions) that the service
// itself looks for, and the one test of whether a group holds a code. Most codes grant a right; the ones
// marked "restricts" take a right away from whoever holds them. The report routes check codes of their
// own, written in their route rows.
//
// Thread safety: constants and a pure function.
#pragma once

#include <algorithm>
#include <cstdint>

#include "onpremise-api/DataStructures/employees.h"

namespace DataStructures {

inline constexpr std::int64_t PermissionIssuedBills = 100;  // working with issued bills at all
inline constexpr std::int64_t PermissionEditAllTables = 102;
inline constexpr std::int64_t PermissionViewAllBills = 103;
inline constexpr std::int64_t PermissionViewHistory = 104;
inline constexpr std::int64_t PermissionAddDiscount = 105;
inline constexpr std::int64_t PermissionOnlyEnabledPaymentTypes = 110;  // restricts: only the group's payment types
inline constexpr std::int64_t PermissionToggleFuelPump = 121;           // opening, closing and clearing pumps
inline constexpr std::int64_t PermissionNoIssuing = 122;                // restricts: bars issuing bills
inline constexpr std::int64_t PermissionOnlyEnabledCategories = 209;    // restricts: holding it takes a right away

// Whether the group holds the permission `code`.
inline bool HoldsPermission(const EmployeePermissionGroup& group, std::int64_t code) {
  return std::find(group.Permissions.begin(), group.Permissions.end(), code) != group.Permissions.end();
}

}  // namespace DataStructures
