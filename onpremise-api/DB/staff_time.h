// DB::StaffTime: the staff's working time as the store keeps it, in two independent records.
//
// Time events (root bucket "employee_time_events", each `TimeEvent` under its uuid) with a per-employee
// time index ("employee_time_events_indexes" / "timestamp_index" / <employee id as 24 hex digits>,
// time key -> uuid), and the time of the last exchange of events with the cloud (config key
// "employee_time_event_last_sync"). Time keys are RFC 3339 text in the event's own offset and walks
// follow their byte order, not the instants (time_keys.h); the employee buckets are made on an
// employee's first event and never removed.
//
// Callers may assume of the time index:
// - Every stored event has exactly one entry, in the bucket of its employee, under its stepped time key:
//   two events of one employee whose times give one key text both stay indexed (the later one a
//   millisecond further on), and storing an event again finds its own entry instead of adding one.
// - Storing an event whose employee or time key changed deletes the exact entry it had (in the bucket
//   of the employee it was stored with), so no stale entry remains to list it twice.
// - A reader skips an index entry whose record is missing. The `deleted` mark is stored, not read.
//
// The PIN time log ("time_log" / <employee id>: each `TimeLog` under its own object id, and the three
// pointers of "time_log_indexes": "last_log", "last_start_work", "last_start_lunch", employee id ->
// entry id). Entries are only appended; CreateTimeLog gives each a new object id and moves the pointers.
// The readers find the employee by access PIN in the named catalogue set (GetEmployeeFromPin, in a read
// of its own, its failures returned as they come) and then follow one pointer.
//
// Every operation follows the store's conventions (db.h): the request context first, one transaction
// with its own span, failures reported unless said otherwise.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/working_time.h"

namespace DB {

class StaffTime {
 public:
  virtual ~StaffTime() = default;

  // ---- time events ----

  // Stores the event under its uuid (replacing one stored there) and indexes it.
  virtual platform::Result<void> LogEmployeeTimeEvent(const platform::Context& ctx,
                                                      const DataStructures::TimeEvent& event) = 0;
  // The same, for an event edited elsewhere: inserts or replaces.
  virtual platform::Result<void> UpdateEmployeeTimeEvent(const platform::Context& ctx,
                                                         const DataStructures::TimeEvent& event) = 0;
  // The cloud's events merged in one write: each stored as UpdateEmployeeTimeEvent would, an event with an
  // empty uuid skipped; any failure keeps none of them. ErrNotFound when the events bucket is missing.
  virtual platform::Result<void> CreateEmployeeTimeEvents(const platform::Context& ctx,
                                                          const platform::List<DataStructures::TimeEvent>& events) = 0;
  // Deletes the event and its index entry (looked for in the bucket of the stored event's employee and of
  // `employeeId`); a uuid not stored is no error.
  virtual platform::Result<void> DeleteEmployeeTimeEvent(const platform::Context& ctx, const std::string& uuid,
                                                         const platform::ObjectId& employeeId) = 0;
  virtual platform::Result<DataStructures::TimeEvent> GetEmployeeTimeEventByUuid(const platform::Context& ctx,
                                                                                 const std::string& uuid) = 0;
  // The employee's event under the greatest time key. ErrNotFound unreported (no event yet).
  virtual platform::Result<DataStructures::TimeEvent> GetLastEmployeeTimeEventByEmployeeId(
      const platform::Context& ctx, const platform::ObjectId& employeeId) = 0;
  // The employee's event under the greatest time key below the key of `before`: the state an employee
  // carries into a period that starts then. ErrNotFound unreported (none).
  virtual platform::Result<DataStructures::TimeEvent> GetEmployeeTimeEventBefore(const platform::Context& ctx,
                                                                                 const platform::ObjectId& employeeId,
                                                                                 const platform::Time& before) = 0;
  // Every event whose key is at or after the key of `from`, by employee id and then key; [] for none.
  virtual platform::Result<platform::List<DataStructures::TimeEvent>> GetEmployeeTimeEventsForSync(
      const platform::Context& ctx, const platform::Time& from) = 0;
  // Per employee that has an index bucket and a record in the catalogue set `database` (all employees for
  // the nil id, else that one): the record and its events whose keys lie from the key of `start` to the
  // key of `end`, both included; listed also with no event in the range. By employee id; [] for none.
  virtual platform::Result<platform::List<DataStructures::EmployeeTimeStruct>> GetEmployeeTimesInTimeframe(
      const platform::Context& ctx, const std::string& database, const platform::Time& start,
      const platform::Time& end, const platform::ObjectId& employeeId) = 0;
  // ErrNotFound before the first exchange (the caller then asks from the zero time).
  virtual platform::Result<platform::Time> GetEmployeeTimeEventLastSyncTime(const platform::Context& ctx) = 0;
  virtual platform::Result<void> UpdateEmployeeTimeEventLastSyncTime(const platform::Context& ctx,
                                                                     const platform::Time& time) = 0;

  // ---- the PIN time log ----

  // Stores the entry under a new object id (the caller's id is ignored) and moves the employee's
  // last-entry pointer, and the last-start-of-work or last-start-of-lunch pointer for exactly "StartWork"
  // or "StartLunchBreak". `database` is not used.
  virtual platform::Result<void> CreateTimeLog(const platform::Context& ctx, const std::string& database,
                                               const DataStructures::TimeLog& entry) = 0;
  // The entry a pointer names for the employee with `accessPin`; ErrNotFound when the employee has none.
  virtual platform::Result<DataStructures::TimeLog> GetLastLogForEmployee(const platform::Context& ctx,
                                                                          const std::string& database,
                                                                          const std::string& accessPin) = 0;
  virtual platform::Result<DataStructures::TimeLog> GetStartWorkForEmployee(const platform::Context& ctx,
                                                                            const std::string& database,
                                                                            const std::string& accessPin) = 0;
  virtual platform::Result<DataStructures::TimeLog> GetStartLunchBreakForEmployee(const platform::Context& ctx,
                                                                                  const std::string& database,
                                                                                  const std::string& accessPin) = 0;
};

}  // namespace DB
