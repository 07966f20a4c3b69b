// BusinessDay: the business days of the register. A business day runs from one closing time of the
// business unit to the next, in the register's zone, and is a whole calendar day there (23 or 25 hours
// across a daylight-saving change).
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <string_view>
#include <utility>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/business_unit.h"

namespace Logic {

class Clock;

class BusinessDay {
 public:
  explicit BusinessDay(const Clock& clock) : clock(clock) {}
  BusinessDay(const BusinessDay&) = delete;
  BusinessDay& operator=(const BusinessDay&) = delete;

  // Hour and minute of the business unit's closing time, read in UTC (its date does not count).
  static std::pair<int, int> getClosingHourMinuteForRegister(
      const DataStructures::CashRegisterWithBusinessUnit& cashRegister);
  // The business day that holds the present moment, in the register's zone (the machine's zone when the
  // register names none the database knows). Never fails.
  std::pair<platform::Time, platform::Time> GetStartEndTime(
      const DataStructures::CashRegisterWithBusinessUnit& cashRegister) const;
  // The window of whole business days from `startDate` to `endDate` (both year-month-day, in the
  // register's zone; UTC when it names none; the machine's zone, reported, when it names an unknown
  // one). While the present moment lies before the closing time every day is the one before. A date
  // that does not parse is reported and returned; a start after the end is ErrStartTimeAfterEndTime.
  platform::Result<std::pair<platform::Time, platform::Time>> ParseStartEndDate(
      const platform::Context& ctx, std::string_view startDate, std::string_view endDate,
      const DataStructures::CashRegisterWithBusinessUnit& cashRegister) const;

 private:
  const Clock& clock;
};

}  // namespace Logic
