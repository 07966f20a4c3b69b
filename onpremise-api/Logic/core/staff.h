// Staff: the employees of the catalogue set in use, as the business logic looks them up by id (the
// acting employee of a request, the author of a printout, the issuer of a bill).
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "onpremise-api/DataStructures/employees.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace DB {
class Configuration;
}

namespace Logic {

class CatalogueSet;

class Staff {
 public:
  Staff(CatalogueSet& catalogueSet, DB::Configuration& configuration)
      : catalogueSet(catalogueSet), configuration(configuration) {}
  Staff(const Staff&) = delete;
  Staff& operator=(const Staff&) = delete;

  // One employee, with the permission group, from the catalogue set in use; the store's not-found when
  // absent. A failure to find the set is reported and returned.
  platform::Result<DataStructures::Employee> GetEmployeeById(const platform::Context& ctx,
                                                             const platform::ObjectId& employeeId);
  // GetEmployeeById with the name of the set it was read from, as a request's permission check keeps it.
  platform::Result<usercontext::ActingEmployee> ReadActingEmployee(const platform::Context& ctx,
                                                                  const platform::ObjectId& employeeId);
  // The same from the catalogue set `database`, for a caller that has read the set's name already.
  platform::Result<DataStructures::Employee> GetEmployeeById(const platform::Context& ctx, const std::string& database,
                                                             const platform::ObjectId& employeeId);

 private:
  CatalogueSet& catalogueSet;
  DB::Configuration& configuration;
};

}  // namespace Logic
