// Employees and their working-time clock: the employee list, the status and logging of time events, and
// the hand-over of open bills and tables to another employee.
#include <algorithm>
#include <chrono>
#include <utility>

#include "libs/platform/context/background.h"
#include "libs/platform/ids/uuid.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/pkg/CustomSentry/custom_sentry.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"
#include "onpremise-api/pkg/usercontext/usercontext.h"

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
  return inCatalogue(ctx, "GetEmployees", [&](const Context& ctx, const std::string& database) {
    return db->GetEmployees(ctx, database);
  });
}

Result<EmployeeTimeStatus> Backoffice::GetEmployeeTimeEventStatus(const Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetEmployeeTimeEventStatus", kSpanType);
  const platform::ObjectId employee = usercontext::GetUserId(span.Ctx());
  EmployeeTimeStatus status;
  auto last = db->GetLastEmployeeTimeEventByEmployeeId(span.Ctx(), employee);
  if (last) {
    status.LastEvent = std::move(*last);
  } else if (last.error().Is(InternalErrors::ErrNotFound)) {
    status.LastEvent.Timestamp = now();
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
  auto status = GetEmployeeTimeEventStatus(inSpan);
  if (!status) return Fail(status.error());
  if (std::find(status->AvailableEvents.begin(), status->AvailableEvents.end(), eventType) ==
      status->AvailableEvents.end()) {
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
  event.Timestamp = now();
  event.EventType = eventType;
  event.EmployeeId = usercontext::GetUserId(inSpan);
  if (auto stored = db->LogEmployeeTimeEvent(inSpan, event); !stored) return Fail(stored.error());

  auto after = GetEmployeeTimeEventStatus(inSpan);
  if (!after) return Fail(after.error());
  // While the link is down the push would fail anyway; the periodic exchange sends the event later.
  if (mutexLock->GetConnectedStatus()) {
    platform::RunInBackground(Context::Background(), "push time event", kTimeEventPushDeadline,
                              [grpc = grpc, event = std::move(event)](const Context& task) {
                                (void)grpc->LogEmployeeTimeEvent(task, event);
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

  auto tables = db->GetOpenTables(inSpan);
  if (!tables) return Fail(tables.error());
  std::int64_t handedOver = 0;
  for (const auto& table : *tables) {
    auto bills = db->GetBillsForTableById(inSpan, table.TableId);
    if (!bills) return Fail(bills.error());
    for (const auto& bill : *bills) {
      if (bill.BillCreatedByEmployee != acting) continue;
      auto moved = db->UpdateBillCreatedByEmployee(inSpan, bill.UUId, employeeId);
      if (!moved) return Fail(moved.error());
      startTabPush(std::move(*moved), "updateTab");
    }
    // Only tables count: a bill of the employee's on a table someone else opened moves without its table.
    if (table.UserId != acting) continue;
    auto moved = db->UpdateUserIdOnTable(inSpan, table.TableId, employeeId);
    if (!moved) return Fail(moved.error());
    startTabPush(std::move(*moved), "updateTable");
    ++handedOver;
  }
  startJournalWriter(inSpan, [this, before = std::move(*before), after = std::move(*after), handedOver](
                                 const Context& task, const platform::Time& at) {
    createJournalEmployeeTransfer(task, at, before, after, handedOver);
  });
  return {};
}

}  // namespace Logic
