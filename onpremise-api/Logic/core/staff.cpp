#include "onpremise-api/Logic/core/core.h"

namespace Logic {

platform::Result<DataStructures::Employee> Core::GetEmployeeById(const platform::Context& ctx,
                                                                      const platform::ObjectId& employeeId) {
  return inCatalogue(ctx, "GetEmployeeById", [&](const platform::Context& ctx, const std::string& database) {
    return db->GetEmployeeById(ctx, database, employeeId);
  });
}

}  // namespace Logic
