/*
 * Looks up employees by id in the configuration store, either in the set that catalogueSet
 * supplies or in one the caller names. The paths end in the same store read and differ in where
 * the database name comes from and whether it is returned.
 */
#include "onpremise-api/Logic/core/staff.h"

#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/Logic/core/catalogue_set.h"

namespace Logic {

platform::Result<DataStructures::Employee> Staff::GetEmployeeById(const platform::Context& ctx,
                                                                  const platform::ObjectId& employeeId) {
  return catalogueSet.inCatalogue(ctx, "GetEmployeeById",
                                  [&](const platform::Context& ctx, const std::string& database) {
                                    return configuration.GetEmployeeById(ctx, database, employeeId);
                                  });
}

platform::Result<usercontext::ActingEmployee> Staff::ReadActingEmployee(const platform::Context& ctx,
                                                                       const platform::ObjectId& employeeId) {
  // Declared outside the callback so that the set's name, which arrives as the callback's
  // argument, outlives it and can be returned with the employee read from that same set.
  std::string database;
  auto employee = catalogueSet.inCatalogue(ctx, "GetEmployeeById",
                                           [&](const platform::Context& ctx, const std::string& inUse) {
                                             database = inUse;
                                             return configuration.GetEmployeeById(ctx, inUse, employeeId);
                                           });
  if (!employee) return platform::Fail(employee.error());
  return usercontext::ActingEmployee{std::move(database), std::move(*employee)};
}

platform::Result<DataStructures::Employee> Staff::GetEmployeeById(const platform::Context& ctx,
                                                                  const std::string& database,
                                                                  const platform::ObjectId& employeeId) {
  // This path bypasses inCatalogue, so it opens its own span, under the operation name the others
  // use.
  auto span = platform::tracing::StartSpan(ctx, "GetEmployeeById", kSpanType);
  return configuration.GetEmployeeById(span.Ctx(), database, employeeId);
}

}  // namespace Logic
