// BoltDB::DepositSpecificationsStore: the store area DB::DepositSpecifications (DB/deposit_specifications.h)
// on the shared store (store.h): the daily cash-ups of a catalogue set. Its operations are in
// deposit_specifications.cpp.
//
// An operation that needs a day reads the set's cash register through DB::Configuration (GetCashRegister, a
// store operation of its own), given to the constructor; "today" comes from the Store's clock.
//
// Each operation does what DB/deposit_specifications.h says, in the shape of operation.h; the class holds only
// the Store and the areas it is given.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include "onpremise-api/DB/BoltDB/store.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/deposit_specifications.h"

namespace BoltDB {

class DepositSpecificationsStore : public virtual ::DB::DepositSpecifications, protected StoreArea {
 public:
  DepositSpecificationsStore(Store& store, ::DB::Configuration& configuration)
      : StoreArea(store), configuration_(configuration) {}

  platform::Result<void> CreateOrUpdateDepositSpecification(
      const platform::Context& ctx, const std::string& database,
      const DataStructures::DepositSpecification& record) override;
  platform::Result<void> CreateDepositSpecifications(
      const platform::Context& ctx, const platform::List<DataStructures::DepositSpecification>& records,
      const std::string& database) override;
  platform::Result<DataStructures::DepositSpecification> GetDepositSpecificationByEmployeeId(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& employeeId,
      const platform::ObjectId& businessUnitId) override;
  platform::Result<DataStructures::DepositSpecification> GetDepositSpecificationById(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& id) override;
  platform::Result<platform::List<DataStructures::DepositSpecification>> GetDepositSpecificationsForToday(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<void> DeleteDepositSpecification(const platform::Context& ctx, const std::string& database,
                                                    const platform::ObjectId& employeeId,
                                                    const platform::ObjectId& businessUnitId) override;
  platform::Result<void> DeleteDepositSpecificationsForToday(const platform::Context& ctx,
                                                             const std::string& database) override;
  platform::Result<platform::List<DataStructures::DepositSpecification>> GetAndDeleteDepositSpecificationsForToday(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<void> ReplaceDepositSpecificationsForToday(
      const platform::Context& ctx, const std::string& database,
      const platform::List<DataStructures::DepositSpecification>& sent,
      const platform::List<DataStructures::DepositSpecification>& received) override;

 private:
  ::DB::Configuration& configuration_;
};

}  // namespace BoltDB
