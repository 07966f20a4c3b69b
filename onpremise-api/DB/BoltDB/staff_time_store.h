// BoltDB::StaffTimeStore: the store area DB::StaffTime (DB/staff_time.h) on the shared store (store.h):
// employee time events with their time index, and the PIN time log. Its operations are in employee_time.cpp,
// time_log.cpp.
//
// The time-log readers find the employee by access PIN through DB::Configuration (GetEmployeeFromPin, a store
// operation of its own), given to the constructor.
//
// Each operation does what DB/staff_time.h says, in the shape of operation.h; the class holds only the Store
// and the areas it is given.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include "onpremise-api/DB/BoltDB/store.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/staff_time.h"

namespace BoltDB {

class StaffTimeStore : public virtual ::DB::StaffTime, protected StoreArea {
 public:
  StaffTimeStore(Store& store, ::DB::Configuration& configuration) : StoreArea(store), configuration_(configuration) {}

  platform::Result<void> LogEmployeeTimeEvent(const platform::Context& ctx,
                                              const DataStructures::TimeEvent& event) override;
  platform::Result<void> UpdateEmployeeTimeEvent(const platform::Context& ctx,
                                                 const DataStructures::TimeEvent& event) override;
  platform::Result<void> CreateEmployeeTimeEvents(const platform::Context& ctx,
                                                  const platform::List<DataStructures::TimeEvent>& events) override;
  platform::Result<void> DeleteEmployeeTimeEvent(const platform::Context& ctx, const std::string& uuid,
                                                 const platform::ObjectId& employeeId) override;
  platform::Result<DataStructures::TimeEvent> GetEmployeeTimeEventByUuid(const platform::Context& ctx,
                                                                         const std::string& uuid) override;
  platform::Result<DataStructures::TimeEvent> GetLastEmployeeTimeEventByEmployeeId(
      const platform::Context& ctx, const platform::ObjectId& employeeId) override;
  platform::Result<DataStructures::TimeEvent> GetEmployeeTimeEventBefore(const platform::Context& ctx,
                                                                         const platform::ObjectId& employeeId,
                                                                         const platform::Time& before) override;
  platform::Result<platform::List<DataStructures::TimeEvent>> GetEmployeeTimeEventsForSync(
      const platform::Context& ctx, const platform::Time& from) override;
  platform::Result<platform::List<DataStructures::EmployeeTimeStruct>> GetEmployeeTimesInTimeframe(
      const platform::Context& ctx, const std::string& database, const platform::Time& start, const platform::Time& end,
      const platform::ObjectId& employeeId) override;
  platform::Result<platform::Time> GetEmployeeTimeEventLastSyncTime(const platform::Context& ctx) override;
  platform::Result<void> UpdateEmployeeTimeEventLastSyncTime(const platform::Context& ctx,
                                                             const platform::Time& time) override;
  platform::Result<void> CreateTimeLog(const platform::Context& ctx, const std::string& database,
                                       const DataStructures::TimeLog& entry) override;
  platform::Result<DataStructures::TimeLog> GetLastLogForEmployee(const platform::Context& ctx,
                                                                  const std::string& database,
                                                                  const std::string& accessPin) override;
  platform::Result<DataStructures::TimeLog> GetStartWorkForEmployee(const platform::Context& ctx,
                                                                    const std::string& database,
                                                                    const std::string& accessPin) override;
  platform::Result<DataStructures::TimeLog> GetStartLunchBreakForEmployee(const platform::Context& ctx,
                                                                          const std::string& database,
                                                                          const std::string& accessPin) override;

 private:
  // The time-log entry that the pointer bucket `pointers` names for the employee with `accessPin`
  // (time_log.cpp).
  platform::Result<DataStructures::TimeLog> timeLogEntryFor(const platform::Context& ctx, std::string_view operation,
                                                            const std::string& database, const std::string& accessPin,
                                                            std::string_view pointers);

  ::DB::Configuration& configuration_;
};

}  // namespace BoltDB
