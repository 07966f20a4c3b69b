// UnfakedDepositSpecifications: DB::DepositSpecifications (the daily cash-ups of a catalogue set) with every operation
// answering "fake store: <operation>: not faked" (unfaked.h). Tests derive from it and override what the code under
// test may call.
//
// Thread safety: as the overrides a test adds; the unfaked operations keep no state.
#pragma once

#include <string>

#include "onpremise-api/DB/deposit_specifications.h"
#include "testing/fake_store/unfaked.h"

namespace fake_store {

// Turns an unplanned call on the cash-up store into an error that names the operation. The methods
// share no data and do not build on one another, so the combined operations are not assembled from
// the simpler ones and need their own overrides. A stateful fake has to keep its records in the
// subclass and make its writers, readers and deleters agree.
class UnfakedDepositSpecifications : public DB::DepositSpecifications {
 public:
  platform::Result<void> CreateOrUpdateDepositSpecification(const platform::Context&, const std::string&,
                                                            const DataStructures::DepositSpecification&) override {
    return unfaked("CreateOrUpdateDepositSpecification");
  }
  platform::Result<void> CreateDepositSpecifications(const platform::Context&,
                                                     const platform::List<DataStructures::DepositSpecification>&,
                                                     const std::string&) override {
    return unfaked("CreateDepositSpecifications");
  }
  // Two ObjectIds follow the string, and the compiler cannot tell them apart. Check their order in
  // DB::DepositSpecifications before comparing either one in an override.
  platform::Result<DataStructures::DepositSpecification> GetDepositSpecificationByEmployeeId(
      const platform::Context&, const std::string&, const platform::ObjectId&, const platform::ObjectId&) override {
    return unfaked("GetDepositSpecificationByEmployeeId");
  }
  platform::Result<DataStructures::DepositSpecification> GetDepositSpecificationById(
      const platform::Context&, const std::string&, const platform::ObjectId&) override {
    return unfaked("GetDepositSpecificationById");
  }
  platform::Result<platform::List<DataStructures::DepositSpecification>> GetDepositSpecificationsForToday(
      const platform::Context&, const std::string&) override {
    return unfaked("GetDepositSpecificationsForToday");
  }
  platform::Result<void> DeleteDepositSpecification(const platform::Context&, const std::string&,
                                                    const platform::ObjectId&, const platform::ObjectId&) override {
    return unfaked("DeleteDepositSpecification");
  }
  platform::Result<void> DeleteDepositSpecificationsForToday(const platform::Context&, const std::string&) override {
    return unfaked("DeleteDepositSpecificationsForToday");
  }
  // Overriding the separate read and delete does not affect this method. A fake should take the
  // list and clear its store in the same call, so that a second call returns an empty list.
  platform::Result<platform::List<DataStructures::DepositSpecification>> GetAndDeleteDepositSpecificationsForToday(
      const platform::Context&, const std::string&) override {
    return unfaked("GetAndDeleteDepositSpecificationsForToday");
  }
  // Both lists have the same type, so swapping them compiles. An override should name them as the
  // base declaration does before deciding which one to store.
  platform::Result<void> ReplaceDepositSpecificationsForToday(
      const platform::Context&, const std::string&, const platform::List<DataStructures::DepositSpecification>&,
      const platform::List<DataStructures::DepositSpecification>&) override {
    return unfaked("ReplaceDepositSpecificationsForToday");
  }
};

}  // namespace fake_store
