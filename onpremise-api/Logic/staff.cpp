/*
 * Looks up one employee by id: inCatalogue supplies the context and the database name, and the
 * store read runs inside its callback.
 */
#include "onpremise-api/Logic/controller.h"

namespace Logic {

platform::Result<DataStructures::Employee> Controller::GetEmployeeById(const platform::Context& ctx,
                                                                      const platform::ObjectId& employeeId) {
  return inCatalogue(ctx, "GetEmployeeById", [&](const platform::Context& ctx, const std::string& database) {
    return db->GetEmployeeById(ctx, database, employeeId);
  });
}

}  // namespace Logic
