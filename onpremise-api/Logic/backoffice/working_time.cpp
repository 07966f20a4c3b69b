// Employees and their working-time clock: the employee list, the status and logging of time events, and
// the hand-over of open bills and tables to another employee.
#include <algorithm>
#include <chrono>
#include <utility>

#include "libs/platform/context/background.h"
#include "libs/platform/ids/uuid.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/staff_time.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/core/staff.h"
#include "onpremise-api/Logic/core/tab_pushes.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using DataStructures::EmployeeTimeStatus;
using DataStructures::TimeEvent;
using platform::Context;
using platform::Fail;
using platform::Result;

constexpr auto kTimeEventPushDeadline = std::chrono::seconds(5);

// The event types allowed after an event of `type`; none after a type this clock does not know.
platform::List<std::uint64_t> allowedAfter(std::uint64_t type) {
  switch (type) {
    case DataStructures::TimeEventEndWork:
      return {DataStructures::TimeEventWork};
    case DataStructures::TimeEventWork:
      return {DataStructures::TimeEventLunchBreak, DataStructures::TimeEventEndWork};
    case DataStructures::TimeEventLunchBreak:
      return {DataStructures::TimeEventWork, DataStructures::TimeEventEndWork};
    default:
      return {};
  }
}

}  // namespace

Result<platform::List<DataStructures::Employee>> Backoffice::GetEmployees(const Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetEmployees", [&](const Context& ctx, const std::string& database) {
    return configuration.GetEmployees(ctx, database);
  });
}

Result<EmployeeTimeStatus> Backoffice::GetEmployeeTimeEventStatus(const Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetEmployeeTimeEventStatus", kSpanType);
  const platform::ObjectId employee = usercontext::GetUserId(span.Ctx());
  EmployeeTimeStatus status;
  auto last = staffTime.GetLastEmployeeTimeEventByEmployeeId(span.Ctx(), employee);
  if (last) {
    status.LastEvent = std::move(*last);
  } else if (last.error().Is(InternalErrors::ErrNotFound)) {
    status.LastEvent.Timestamp = clock.now();
    status.LastEvent.EventType = DataStructures::TimeEventEndWork;
    status.LastEvent.EmployeeId = employee;
  } else {
    CustomSentry::CaptureError(span.Ctx(), last.error());
    return Fail(last.error());
  }
  status.AvailableEvents = allowedAfter(status.LastEvent.EventType);
  return status;
}

Result<EmployeeTimeStatus> Backoffice::LogEmployeeTimeEvent(const Context& ctx, std::uint64_t eventType) {
  auto span = platform::tracing::StartSpan(ctx, "LogEmployeeTimeEvent", kSpanType);
  const Context inSpan = span.Ctx();
  auto current = GetEmployeeTimeEventStatus(inSpan);
  if (!current) return Fail(current.error());
  if (std::find(current->AvailableEvents.begin(), current->AvailableEvents.end(), eventType) ==
      current->AvailableEvents.end()) {
    return Fail(InternalErrors::ErrNotAllowedEvent);
  }
  if (eventType == DataStructures::TimeEventEndWork) {
    auto blocking = tabs.GetOpenTablesRequiringClosure(inSpan);
    // The check guards the end of work; when it cannot be made, staff must still be able to leave.
    if (!blocking) {
      CustomSentry::CaptureError(inSpan, blocking.error());
    } else if (!blocking->empty()) {
      return Fail(InternalErrors::ErrTablesRequireClosure);
    }
  }

  auto uuid = platform::NewUUID();
  if (!uuid) return Fail(uuid.error());
  TimeEvent event;
  event.Uuid = std::move(*uuid);
  event.Timestamp = clock.now();
  event.EventType = eventType;
  event.EmployeeId = usercontext::GetUserId(inSpan);
  if (auto stored = staffTime.LogEmployeeTimeEvent(inSpan, event); !stored) return Fail(stored.error());

  auto after = GetEmployeeTimeEventStatus(inSpan);
  if (!after) return Fail(after.error());
  // While the link is down the push would fail anyway; the periodic exchange sends the event later.
  if (status.GetConnectedStatus()) {
    // Refused (reported), like a failed push: the periodic exchange sends the event later. The push keeps
    // the request's stop, so that the HTTP server's stop ends its wait on the cloud, as the request's own.
    (void)platform::RunInBackground(inSpan, "push time event", kTimeEventPushDeadline,
                              // By reference, as the core's own pushes hold theirs: whoever drops the
                              // collaborators waits for the background tasks first.
                              [&backofficeCloud = backofficeCloud, event = std::move(event)](const Context& task) {
                                (void)backofficeCloud.LogEmployeeTimeEvent(task, event);
                              });
  }
  return after;
}

Result<void> Backoffice::SendTableTransferEmployeeId(const Context& ctx, const platform::ObjectId& employeeId) {
  auto span = platform::tracing::StartSpan(ctx, "SendTableTransferEmployeeId", kSpanType);
  const Context inSpan = span.Ctx();
  const platform::ObjectId acting = usercontext::GetUserId(inSpan);
  if (employeeId == acting) return Fail(InternalErrors::ErrNoSelfTransfer);
  auto before = staff.GetEmployeeById(inSpan, acting);
  if (!before) return Fail(before.error());
  auto after = staff.GetEmployeeById(inSpan, employeeId);
  if (!after && after.error().Is(InternalErrors::ErrNotFound)) return Fail(InternalErrors::ErrEmployeeNotExist);
  if (!after) return Fail(after.error());

  auto tables = openBills.GetOpenTables(inSpan);
  if (!tables) return Fail(tables.error());
  std::int64_t handedOver = 0;
  for (const auto& table : *tables) {
    auto bills = openBills.GetBillsForTableById(inSpan, table.TableId);
    if (!bills) return Fail(bills.error());
    for (const auto& bill : *bills) {
      if (bill.BillCreatedByEmployee != acting) continue;
      auto moved = openBills.UpdateBillCreatedByEmployee(inSpan, bill.UUId, employeeId);
      if (!moved) return Fail(moved.error());
      tabPushes.startTabPush(std::move(*moved), "updateTab");
    }
    // Only tables count: a bill of the employee's on a table someone else opened moves without its table.
    if (table.UserId != acting) continue;
    auto moved = openBills.UpdateUserIdOnTable(inSpan, table.TableId, employeeId);
    if (!moved) return Fail(moved.error());
    tabPushes.startTabPush(std::move(*moved), "updateTable");
    ++handedOver;
  }
  journal.startJournalWriter(inSpan, [this, before = std::move(*before), after = std::move(*after), handedOver](
                                 const Context& task, const platform::Time& at) {
    createJournalEmployeeTransfer(task, at, before, after, handedOver);
  });
  return {};
}

}  // namespace Logic
