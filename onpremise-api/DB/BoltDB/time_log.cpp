// The PIN time log: entries per employee and the three pointers to an employee's newest entries
// (staff_time.h).
#include <string>

#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/records.h"
#include "onpremise-api/DB/BoltDB/staff_time_store.h"

namespace BoltDB {

using DataStructures::TimeLog;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::kv::Txn;

namespace {

constexpr std::string_view kStartWork = "StartWork";
constexpr std::string_view kStartLunchBreak = "StartLunchBreak";

// Puts the entry id under the employee's hex id, overwriting what was there, so each pointer
// bucket holds at most one entry per employee. The bucket has to exist beforehand: a missing one
// answers ErrNotFound and is not created here.
Result<void> putPointer(Txn& tx, std::string_view pointers, const std::string& employee, const std::string& entry) {
  auto bucket = bucketAt(tx, {kTimeLogIndexes, pointers});
  if (!bucket) return Fail(InternalErrors::ErrNotFound);
  return bucket->Put(employee, entry);
}

}  // namespace

Result<void> StaffTimeStore::CreateTimeLog(const Context& ctx, const std::string&, const TimeLog& entry) {
  TimeLog stored = entry;
  // The new id is set on the copy before the record is written, so the stored body, its key and
  // the pointers all carry the same id. Whatever Id the caller filled in is dropped.
  stored.Id = platform::ObjectId::New();
  const std::string id = stored.Id.Hex();
  const std::string employee = stored.EmployeeId.Hex();
  return update(ctx, "CreateTimeLog", [&](Txn& tx) -> Result<void> {
    auto log = bucketAt(tx, {kTimeLog});
    if (!log) return Fail(InternalErrors::ErrNotFound);
    // An employee's bucket comes into being with the first entry. Until then timeLogEntryFor finds
    // no bucket for that employee and answers ErrNotFound.
    auto entries = log->CreateBucketIfNotExists(employee);
    if (!entries) return Fail(entries.error());
    if (auto r = putRecord(*entries, id, stored); !r) return r;
    // This pointer follows the order of calls, not Timestamp: an entry added later with an earlier
    // time still becomes the last one.
    if (auto r = putPointer(tx, kLastLog, employee, id); !r) return r;
    // Only these two exact texts start something that a reader asks for later.
    if (stored.LogType == kStartWork) return putPointer(tx, kLastStartWork, employee, id);
    if (stored.LogType == kStartLunchBreak) return putPointer(tx, kLastStartLunch, employee, id);
    return {};
  });
}

// Shared body of the three readers, which differ only in the pointer bucket they name. The PIN
// gives the employee, the pointer bucket gives that employee's entry id, and that id is the key of
// the record in the employee's own bucket. The PIN is resolved before the view is opened, not
// inside its transaction.
Result<TimeLog> StaffTimeStore::timeLogEntryFor(const Context& ctx, std::string_view operation,
                                                const std::string& database, const std::string& accessPin,
                                                std::string_view pointers) {
  // The PIN look-up reports its own failures; they are returned as they come.
  auto employee = configuration_.GetEmployeeFromPin(ctx, database, accessPin);
  if (!employee) return Fail(employee.error());
  const std::string id = employee->Id.Hex();
  return view(ctx, operation, [&](Txn& tx) -> Result<TimeLog> {
    auto entries = bucketAt(tx, {kTimeLog, id});
    auto pointer = bucketAt(tx, {kTimeLogIndexes, pointers});
    if (!entries || !pointer) return Fail(InternalErrors::ErrNotFound);
    auto entry = pointer->Get(id);
    // Reached when the employee has entries but none of this kind. After a lone "EndWork", for
    // example, the last-log pointer is set while the start-work pointer is still empty.
    if (!entry) return Fail(InternalErrors::ErrNotFound);
    return getRecord<TimeLog>(*entries, *entry);
  });
}

Result<TimeLog> StaffTimeStore::GetLastLogForEmployee(const Context& ctx, const std::string& database,
                                                      const std::string& accessPin) {
  return timeLogEntryFor(ctx, "GetLastLogForEmployee", database, accessPin, kLastLog);
}

Result<TimeLog> StaffTimeStore::GetStartWorkForEmployee(const Context& ctx, const std::string& database,
                                                        const std::string& accessPin) {
  return timeLogEntryFor(ctx, "GetStartWorkForEmployee", database, accessPin, kLastStartWork);
}

Result<TimeLog> StaffTimeStore::GetStartLunchBreakForEmployee(const Context& ctx, const std::string& database,
                                                              const std::string& accessPin) {
  return timeLogEntryFor(ctx, "GetStartLunchBreakForEmployee", database, accessPin, kLastStartLunch);
}

}  // namespace BoltDB
