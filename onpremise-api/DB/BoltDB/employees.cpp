// The employees of a catalogue set, found by id and by access PIN.
#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/configuration_store.h"
#include "onpremise-api/DB/BoltDB/names.h"

namespace BoltDB {

using DataStructures::Employee;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::kv::Txn;

namespace {

// Whole texts, equal length and equal bytes. The time taken does not depend on where the texts differ,
// so that a guesser learns nothing of a PIN from how fast a wrong one is refused.
bool samePin(std::string_view stored, std::string_view given) {
  if (stored.size() != given.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) {
    difference |= static_cast<unsigned char>(stored[i] ^ given[i]);
  }
  return difference == 0;
}

}  // namespace

Result<void> ConfigurationStore::CreateEmployees(const Context& ctx, const platform::List<Employee>& employees,
                                                 const std::string& database) {
  return update(ctx, "CreateEmployees",
                [&](Txn& tx) { return putAllAt(tx, {database, kEmployees}, employees, idKey<Employee>); });
}

Result<platform::List<Employee>> ConfigurationStore::GetEmployees(const Context& ctx, const std::string& database) {
  return view(ctx, "GetEmployees", [&](Txn& tx) { return decodeAll<Employee>(tx, {database, kEmployees}); });
}

Result<Employee> ConfigurationStore::GetEmployeeById(const Context& ctx, const std::string& database,
                                                     const platform::ObjectId& employeeId) {
  return view(ctx, "GetEmployeeById", [&](Txn& tx) {
    return recordAt<Employee>(tx, {database, kEmployees}, employeeId.Hex());
  });
}

Result<Employee> ConfigurationStore::GetEmployeeFromPin(const Context& ctx, const std::string& database,
                                                        const std::string& accessPin) {
  return view(ctx, "GetEmployeeFromPin", [&](Txn& tx) -> Result<Employee> {
    // An empty PIN would let anyone in as an employee whose PIN was never set.
    if (accessPin.empty()) return Fail(InternalErrors::ErrNotFound);
    auto bucket = bucketAt(tx, {database, kEmployees});
    if (!bucket) return Fail(InternalErrors::ErrNotFound);
    auto cursor = bucket->OpenCursor();
    for (auto entry = cursor.First(); entry; entry = cursor.Next()) {
      auto employee = platform::json::Decode<Employee>(entry->Value);
      if (!employee) return Fail(employee.error());
      if (samePin(employee->AccessPIN, accessPin)) return std::move(*employee);
    }
    return Fail(InternalErrors::ErrNotFound);
  });
}

}  // namespace BoltDB
