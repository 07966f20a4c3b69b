// UnfakedStaffTime: DB::StaffTime (employee time events with their time index, the PIN time log) with every operation
// answering "fake store: <operation>: not faked" (unfaked.h). Tests derive from it and override what the code under
// test may call.
//
// Thread safety: as the overrides a test adds; the unfaked operations keep no state.
#pragma once

#include <string>

#include "onpremise-api/DB/staff_time.h"
#include "testing/fake_store/unfaked.h"

namespace fake_store {

// Each operation ignores its arguments, which is why the parameters are unnamed, and returns
// unfaked with the operation's own name. One helper serves the different return types because the
// Unfaked value converts itself to a platform::Result of whatever type the method declares. The
// name in the string is what tells a failing test which call was made, so it has to change
// together with the method's name. With override on each method, a signature changed in
// DB::StaffTime stops the build here.
class UnfakedStaffTime : public DB::StaffTime {
 public:
  platform::Result<void> LogEmployeeTimeEvent(const platform::Context&, const DataStructures::TimeEvent&) override {
    return unfaked("LogEmployeeTimeEvent");
  }
  platform::Result<void> UpdateEmployeeTimeEvent(const platform::Context&, const DataStructures::TimeEvent&) override {
    return unfaked("UpdateEmployeeTimeEvent");
  }
  platform::Result<void> CreateEmployeeTimeEvents(const platform::Context&,
                                                  const platform::List<DataStructures::TimeEvent>&) override {
    // The failure covers the call as a whole: the list is not looked at, so an empty list fails as
    // well.
    return unfaked("CreateEmployeeTimeEvents");
  }
  platform::Result<void> DeleteEmployeeTimeEvent(const platform::Context&, const std::string&,
                                                 const platform::ObjectId&) override {
    return unfaked("DeleteEmployeeTimeEvent");
  }
  platform::Result<DataStructures::TimeEvent> GetEmployeeTimeEventByUuid(const platform::Context&,
                                                                         const std::string&) override {
    // The answer is an error and not an event with empty fields. A test of an unknown uuid has to
    // override this with the error it wants the code to see.
    return unfaked("GetEmployeeTimeEventByUuid");
  }
  platform::Result<DataStructures::TimeEvent> GetLastEmployeeTimeEventByEmployeeId(const platform::Context&,
                                                                                   const platform::ObjectId&) override {
    return unfaked("GetLastEmployeeTimeEventByEmployeeId");
  }
  platform::Result<DataStructures::TimeEvent> GetEmployeeTimeEventBefore(const platform::Context&,
                                                                         const platform::ObjectId&,
                                                                         const platform::Time&) override {
    return unfaked("GetEmployeeTimeEventBefore");
  }
  platform::Result<platform::List<DataStructures::TimeEvent>> GetEmployeeTimeEventsForSync(
      const platform::Context&, const platform::Time&) override {
    // A test that means "no events" must override this with an empty list, since a failed Result
    // carries no list.
    return unfaked("GetEmployeeTimeEventsForSync");
  }
  platform::Result<platform::List<DataStructures::EmployeeTimeStruct>> GetEmployeeTimesInTimeframe(
      const platform::Context&, const std::string&, const platform::Time&, const platform::Time&,
      const platform::ObjectId&) override {
    return unfaked("GetEmployeeTimesInTimeframe");
  }
  platform::Result<platform::Time> GetEmployeeTimeEventLastSyncTime(const platform::Context&) override {
    // Shares no stored time with UpdateEmployeeTimeEventLastSyncTime; a test that writes the time
    // and reads it back overrides both over one field of its own.
    return unfaked("GetEmployeeTimeEventLastSyncTime");
  }
  platform::Result<void> UpdateEmployeeTimeEventLastSyncTime(const platform::Context&, const platform::Time&) override {
    return unfaked("UpdateEmployeeTimeEventLastSyncTime");
  }
  platform::Result<void> CreateTimeLog(const platform::Context&, const std::string&,
                                       const DataStructures::TimeLog&) override {
    return unfaked("CreateTimeLog");
  }
  platform::Result<DataStructures::TimeLog> GetLastLogForEmployee(const platform::Context&, const std::string&,
                                                                  const std::string&) override {
    // Nothing given to CreateTimeLog is kept, so a test that logs and then reads overrides writer
    // and readers together.
    return unfaked("GetLastLogForEmployee");
  }
  platform::Result<DataStructures::TimeLog> GetStartWorkForEmployee(const platform::Context&, const std::string&,
                                                                    const std::string&) override {
    return unfaked("GetStartWorkForEmployee");
  }
  platform::Result<DataStructures::TimeLog> GetStartLunchBreakForEmployee(const platform::Context&, const std::string&,
                                                                          const std::string&) override {
    return unfaked("GetStartLunchBreakForEmployee");
  }
};

}  // namespace fake_store
