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

}  // namespace Logic
