// The working-time report: each employee's time events of a period, filled in where work or lunch runs
// over a day start or into the period, grouped into business days and summed.
#include <algorithm>
#include <optional>
#include <utility>

#include "libs/platform/ids/uuid.h"
#include "onpremise-api/DB/staff_time.h"
#include "onpremise-api/DataConversion/PrinterService/cells.h"
#include "onpremise-api/Logic/core/business_day.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {
namespace {

using DataStructures::EmployeeTimeForDay;
using DataStructures::EmployeeTimePerDay;
using DataStructures::TimeEvent;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::Time;

bool opensState(std::uint64_t type) {
  return type == DataStructures::TimeEventWork || type == DataStructures::TimeEventLunchBreak;
}

// An event the report adds; it is never stored.
TimeEvent inserted(const platform::ObjectId& employee, std::uint64_t type, const Time& at, std::string uuid) {
  TimeEvent event;
  event.Uuid = std::move(uuid);
  event.Timestamp = at;
  event.EventType = type;
  event.EmployeeId = employee;
  return event;
}

// Walks the filled list into business days and sums them (an employee with no event gets one empty day
// with the zero date).
EmployeeTimePerDay groupIntoDays(const platform::List<TimeEvent>& events, std::pair<int, int> closing,
                                 const platform::Zone& zone) {
  EmployeeTimePerDay report;
  report.Days = platform::List<EmployeeTimeForDay>::Empty();
  std::optional<EmployeeTimeForDay> open;
  std::string openLabel;
  const auto closeDay = [&] {
    report.Total.Work += open->Duration.Work;
    report.Total.Lunch += open->Duration.Lunch;
    report.Total.Total += open->Duration.Work + open->Duration.Lunch;
    report.Days.push_back(std::move(*open));
    open.reset();
  };
  const auto openDay = [&](const Time& date, std::string label) {
    open.emplace();
    open->Events = platform::List<TimeEvent>::Empty();
    open->Date = date;
    openLabel = std::move(label);
  };
  for (std::size_t i = 0; i < events.size(); ++i) {
    const TimeEvent& event = events[i];
    const bool endsWork = event.EventType == DataStructures::TimeEventEndWork;
    const Time dayStart = Reports::getDayFromTimestamp(event.Timestamp, closing, zone);
    // Days are told apart by their date.
    std::string label = PrinterService::cells::Date(dayStart);
    // An end of work stays with the day it closes.
    if (open && label != openLabel && !endsWork) closeDay();
    if (!open) openDay(dayStart, std::move(label));
    open->Events.push_back(event);
    if (endsWork || i + 1 == events.size()) continue;
    const platform::Duration span = events[i + 1].Timestamp.Sub(event.Timestamp);
    open->Duration.Total += span;
    if (event.EventType == DataStructures::TimeEventWork) open->Duration.Work += span;
    if (event.EventType == DataStructures::TimeEventLunchBreak) open->Duration.Lunch += span;
  }
  if (!open) openDay(Time(), "");
  closeDay();
  return report;
}

}  // namespace

Time Reports::getDayFromTimestamp(const Time& t, std::pair<int, int> closing, const platform::Zone& zone) {
  const auto local = t.In(zone).Civil();
  const int dayBack = local.hour * 60 + local.minute < closing.first * 60 + closing.second ? 1 : 0;
  return Time::Date(local.year, local.month, local.day - dayBack, closing.first, closing.second, 0, 0, zone);
}

platform::List<TimeEvent> Reports::insertMissingDays(const platform::List<TimeEvent>& events,
                                                        const std::optional<TimeEvent>& carried, const Time& start,
                                                        const Time& end, std::pair<int, int> closing,
                                                        const platform::Zone& zone) {
  auto filled = platform::List<TimeEvent>::Empty();
  const Time until = std::min(end, clock.now());
  if (until < start) return filled;
  // Day starts are calendar days at the closing clock, so a day across a change of the clock's offset
  // has 23 or 25 hours.
  const auto dayAfter = [&](const Time& dayStart) {
    const auto day = dayStart.In(zone).Civil();
    return Time::Date(day.year, day.month, day.day + 1, closing.first, closing.second, 0, 0, zone);
  };
  const auto newId = [] { return platform::ObjectId::New().Hex(); };
  // The state `type` ends at each day start before `limit` and begins again there.
  const auto splitUntil = [&](const platform::ObjectId& employee, std::uint64_t type, Time dayStart,
                              const Time& limit) {
    for (; dayStart < limit; dayStart = dayAfter(dayStart)) {
      filled.push_back(inserted(employee, DataStructures::TimeEventEndWork, dayStart, newId()));
      filled.push_back(inserted(employee, type, dayStart, newId()));
    }
  };

  const bool firstInPeriod = !events.empty() && !events.front().Timestamp.After(until);
  if (carried && opensState(carried->EventType)) {
    const Time dayStart = getDayFromTimestamp(start, closing, zone);
    auto uuid = platform::NewUUID();
    filled.push_back(inserted(carried->EmployeeId, carried->EventType, dayStart, uuid ? *uuid : newId()));
    splitUntil(carried->EmployeeId, carried->EventType, dayAfter(dayStart),
               firstInPeriod ? events.front().Timestamp : until);
  }
  for (std::size_t i = 0; i < events.size(); ++i) {
    const TimeEvent& event = events[i];
    if (event.Timestamp.After(until)) break;
    filled.push_back(event);
    if (event.EventType == DataStructures::TimeEventEndWork) continue;
    // The last event of the period is not split: the end of the period closes it.
    if (i + 1 == events.size() || events[i + 1].Timestamp.After(until)) continue;
    splitUntil(event.EmployeeId, event.EventType, dayAfter(getDayFromTimestamp(event.Timestamp, closing, zone)),
               events[i + 1].Timestamp);
  }
  if (!filled.empty() && filled.back().EventType != DataStructures::TimeEventEndWork) {
    filled.push_back(inserted(filled.back().EmployeeId, DataStructures::TimeEventEndWork, until, newId()));
  }
  return filled;
}

Result<platform::List<EmployeeTimePerDay>> Reports::GetTimeEventsPerDay(
    const Context& ctx, const Time& start, const Time& end, const platform::ObjectId& employeeId,
    const DataStructures::CashRegisterWithBusinessUnit& cashRegister) {
  return catalogueSet.inCatalogue(
      ctx, "GetTimeEventsPerDay",
      [&](const Context& ctx, const std::string& database) -> Result<platform::List<EmployeeTimePerDay>> {
        platform::Zone zone = platform::Zone::Local();
        if (auto named = platform::Zone::Load(cashRegister.Timezone)) {
          zone = *named;
        } else {
          CustomSentry::CaptureError(ctx, named.error());
        }
        const auto closing = businessDay.getClosingHourMinuteForRegister(cashRegister);
        auto times = staffTime.GetEmployeeTimesInTimeframe(ctx, database, start, end, employeeId);
        if (!times) return Fail(times.error());
        auto report = platform::List<EmployeeTimePerDay>::Empty();
        for (auto& employee : *times) {
          // The state carried in is the one of the employee's last event before the period.
          std::optional<TimeEvent> carried;
          auto before = staffTime.GetEmployeeTimeEventBefore(ctx, employee.Employee.Id, start);
          if (before) {
            carried = std::move(*before);
          } else if (!before.error().Is(InternalErrors::ErrNotFound)) {
            return Fail(before.error());
          }
          auto perDay = groupIntoDays(insertMissingDays(employee.Events, carried, start, end, closing, zone),
                                      closing, zone);
          perDay.Employee = std::move(employee.Employee);
          perDay.Employee.AccessPIN.clear();  // a report is printed and shown; a PIN is neither
          report.push_back(std::move(perDay));
        }
        return report;
      });
}

}  // namespace Logic
