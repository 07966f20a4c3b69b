// Employees as bills and packaging records carry them, record to message. Both converters open a span
// named after themselves and never fail.
//
// ConvertEmployee: id as 24 digits, the texts and flags, the permission group always present. The PIN
// is never sent: it is a credential and has no place in a bill record.
// ConvertEmployeePermissionGroup: id, name, permission codes and enabled categories in order; the
// enabled payment types are not sent; the time-limited rights always present with all five rights,
// empty ones included.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataStructures/employees.h"

namespace TarnoStructToGrpc {

TarnoEndpointAPI_gRPC::Employee ConvertEmployee(const platform::Context& ctx, const DataStructures::Employee& employee);
TarnoEndpointAPI_gRPC::EmployeePermissionGroup ConvertEmployeePermissionGroup(
    const platform::Context& ctx, const DataStructures::EmployeePermissionGroup& group);

}  // namespace TarnoStructToGrpc
