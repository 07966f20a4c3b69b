// The PIN time log: an employee known by access PIN starts and ends work and lunch breaks.
#include <utility>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/staff_time.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {
namespace {

using DataStructures::TimeLog;
using platform::Context;
using platform::Fail;
using platform::Result;

// The step names as callers send them and as the store keeps them in LogType; changing one would
// leave entries already stored under the old name unrecognised.
constexpr std::string_view kStartWork = "StartWork";
constexpr std::string_view kEndWork = "EndWork";
constexpr std::string_view kStartLunchBreak = "StartLunchBreak";
constexpr std::string_view kEndLunchBreak = "EndLunchBreak";

// The refusal of `requested` after an entry of type `last`; nothing when the step is allowed. A type
// that is none of the four is allowed after anything, as the clock has no rule for it.
std::optional<platform::Error> refusal(std::string_view requested, std::string_view last) {
  // Since an employee without entries counts as having ended work, this one test also lets the
  // very first StartWork through.
  if (requested == kStartWork && last != kEndWork) return InternalErrors::ErrTimeLogWorkStarted;
  // Lunch may start from work or after an earlier lunch, so several breaks fit into one shift.
  // After EndWork the refusal is ErrTimeLogNotAtWork, after StartLunchBreak it is
  // ErrTimeLogLunchStarted.
  if (requested == kStartLunchBreak && last != kStartWork && last != kEndLunchBreak) {
    return last == kEndWork ? InternalErrors::ErrTimeLogNotAtWork : InternalErrors::ErrTimeLogLunchStarted;
  }
  if (requested == kEndLunchBreak && last != kStartLunchBreak) return InternalErrors::ErrTimeLogLunchNotStarted;
  // Work can't end in the middle of a lunch: after StartLunchBreak the answer is
  // ErrTimeLogLunchNotEnded, and EndLunchBreak has to come first. A second EndWork in a row gets
  // ErrTimeLogWorkNotStarted.
  if (requested == kEndWork && last != kStartWork && last != kEndLunchBreak) {
    return last == kEndWork ? InternalErrors::ErrTimeLogWorkNotStarted : InternalErrors::ErrTimeLogLunchNotEnded;
  }
  return std::nullopt;
}

// The type of the employee's last entry; none counts as the end of work.
Result<std::string> lastLogType(DB::StaffTime& staffTime, const Context& ctx, const std::string& database,
                                const std::string& accessPin) {
  auto last = staffTime.GetLastLogForEmployee(ctx, database, accessPin);
  if (last) return std::move(last->LogType);
  // Only a missing entry becomes EndWork. A failed read must stay an error, or an employee at work
  // could be taken for one who has left and start work twice.
  if (last.error().Is(InternalErrors::ErrNotFound)) return std::string(kEndWork);
  return Fail(last.error());
}

}  // namespace

// Finds the employee by PIN in the database in use, checks the step against the last entry with
// refusal, and stores it. An accepted EndWork is answered with the name, arrival and end; any
// other accepted step with a default-constructed reply.
Result<DataStructures::EndWork> Backoffice::LogTime(const Context& ctx, const std::string& accessPin,
                                                    const std::string& logType) {
  auto span = platform::tracing::StartSpan(ctx, "LogTime", kSpanType);
  const Context inSpan = span.Ctx();
  auto database = catalogueSet.currentDatabase(inSpan);
  if (!database) return Fail(database.error());
  auto employee = configuration.GetEmployeeFromPin(inSpan, *database, accessPin);
  // A mistyped PIN is an everyday event, so it gets its own error and is not captured; other
  // failures of the lookup are.
  if (!employee && employee.error().Is(InternalErrors::ErrNotFound)) return Fail(InternalErrors::ErrTimeLogUnknownPin);
  if (!employee) {
    CustomSentry::CaptureError(inSpan, employee.error());
    return Fail(employee.error());
  }

  TimeLog entry;
  entry.EmployeeId = employee->Id;
  // The clock is read once, so the end time in the reply is exactly the one stored.
  entry.Timestamp = clock.now();
  entry.LogType = logType;
  auto last = lastLogType(staffTime, inSpan, *database, accessPin);
  if (!last) return Fail(last.error());
  // The check stands before the write, so a refused step leaves the log unchanged.
  if (auto refused = refusal(logType, *last)) return Fail(*refused);
  if (auto stored = staffTime.CreateTimeLog(inSpan, *database, entry); !stored) {
    CustomSentry::CaptureError(inSpan, stored.error());
    return Fail(stored.error());
  }
  if (logType != kEndWork) return DataStructures::EndWork{};

  // The last StartWork is the arrival even with lunches in between: for StartWork at 07:00, a
  // lunch at 11:00 and EndWork at 15:00 it is 07:00.
  auto arrival = staffTime.GetStartWorkForEmployee(inSpan, *database, accessPin);
  if (!arrival) return Fail(arrival.error());
  DataStructures::EndWork reply;
  reply.Name = std::move(employee->Name);
  reply.ArrivalTime = arrival->Timestamp;
  reply.EndTime = entry.Timestamp;
  // Nothing here counts the money of a shift: the rows are there for the screen, with nothing in them.
  reply.PaymentType = {{"Gotovina", 0, 0}, {"Kartica", 0, 0}};
  return reply;
}

// Reads the state of the clock and changes nothing. The PIN is not looked up among the employees:
// one without any start of work gets default data, not ErrTimeLogUnknownPin.
Result<DataStructures::TimeLogData> Backoffice::GetTimeLogData(const Context& ctx, const std::string& accessPin) {
  auto span = platform::tracing::StartSpan(ctx, "GetTimeLogData", kSpanType);
  const Context inSpan = span.Ctx();
  auto database = catalogueSet.currentDatabase(inSpan);
  if (!database) return Fail(database.error());
  auto last = lastLogType(staffTime, inSpan, *database, accessPin);
  if (!last) return Fail(last.error());
  auto startWork = staffTime.GetStartWorkForEmployee(inSpan, *database, accessPin);
  if (!startWork && startWork.error().Is(InternalErrors::ErrNotFound)) return DataStructures::TimeLogData{};
  if (!startWork) return Fail(startWork.error());

  DataStructures::TimeLogData data;
  // After a lunch the start time is still that of the work, not the end of the break. When the
  // last entry is EndWork neither branch applies and the data stays as constructed.
  if (*last == kStartWork || *last == kEndLunchBreak) {
    data.TimeLoggingInProgress = true;
    data.StartTime = startWork->Timestamp;
  } else if (*last == kStartLunchBreak) {
    auto lunch = staffTime.GetStartLunchBreakForEmployee(inSpan, *database, accessPin);
    if (!lunch) return Fail(lunch.error());
    data.TimeLoggingInProgress = true;
    data.LunchInProgress = true;
    data.StartTime = startWork->Timestamp;
    data.StartLunchTime = lunch->Timestamp;
  }
  return data;
}

}  // namespace Logic
