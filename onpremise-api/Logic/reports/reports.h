// Reports: the report data of the register, read from the store and computed, never stored. It owns the
// working-time report now; the report data, printouts and previews land here.
//
// It holds no lock and calls only the core. Built once by the root after the core.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <optional>
#include <utility>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/staff.h"
#include "onpremise-api/Logic/core/area_base.h"

namespace Logic {

class Reports : public AreaBase {
 public:
  explicit Reports(Core& core);

  // ---- the working-time report (working_time_report.cpp) ----

  // The working-time report from `start` to `end` (to now when that is earlier) for one employee, or
  // every employee with events for the nil id: per employee its business days with their events (the
  // stored ones and those inserted where work runs over a day start or into the period) and the time at
  // work, at lunch and in all. Days start at the business unit's closing clock in the register's zone
  // (the machine's zone, reported, when the register names one the database lacks) and are calendar
  // days there. Access PINs are left out of the employee records.
  platform::Result<platform::List<DataStructures::EmployeeTimePerDay>> GetTimeEventsPerDay(
      const platform::Context& ctx, const platform::Time& start, const platform::Time& end,
      const platform::ObjectId& employeeId, const DataStructures::CashRegisterWithBusinessUnit& cashRegister);
  // The start of the business day that holds `t`: the closing clock (hour, minute) on t's date in `zone`,
  // or on the date before while t's clock, to the minute, is earlier.
  static platform::Time getDayFromTimestamp(const platform::Time& t, std::pair<int, int> closing,
                                            const platform::Zone& zone);
  // The period's events (in time order) with the carried-in event (type 2 or 3; anything else carries
  // nothing) filled in: the carried state from the day start of the period's start, work and lunch split
  // at every day start before the next event, events after `end` dropped, an open state closed at `end`.
  // Inserted events are new values; nothing is stored.
  platform::List<DataStructures::TimeEvent> insertMissingDays(const platform::List<DataStructures::TimeEvent>& events,
                                                              const std::optional<DataStructures::TimeEvent>& carried,
                                                              const platform::Time& start, const platform::Time& end,
                                                              std::pair<int, int> closing, const platform::Zone& zone);
};

}  // namespace Logic
