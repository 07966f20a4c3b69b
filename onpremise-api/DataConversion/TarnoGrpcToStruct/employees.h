// Employees, message to record. Both converters open a span named after themselves and leave reporting
// of their failures to their callers.
//
// ConvertEmployee: id (required), then the permission group; an employee without a group fails on the
// group's empty id. Every other field is copied, the PIN included.
// ConvertEmployeePermissionGroup: id (required); enabled categories and payment types read entry by
// entry through ArrayToPrimitiveObjectId (a bad entry is the zero id in its place, reported plainly,
// never a failure); the five time-limited rights, each absent one (or all, when the message has none)
// an empty type with limit 0.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/employees.h"

namespace TarnoGrpcToStruct {

platform::Result<DataStructures::Employee> ConvertEmployee(const platform::Context& ctx,
                                                           const TarnoEndpointAPI_gRPC::Employee& employee);
platform::Result<DataStructures::EmployeePermissionGroup> ConvertEmployeePermissionGroup(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::EmployeePermissionGroup& group);

}  // namespace TarnoGrpcToStruct
