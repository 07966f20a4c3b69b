// PriceTiming: when prices may change next, which the front ends ask before they fetch prices again, and
// the calendar rules behind it.
//
// A price list or modificator comes into or goes out of force at the ends of its validity period
// (valid_from, valid_to: stored instants) and at the starts and ends of its daily, weekly or monthly
// windows. The functions below find the next such moment strictly after `now`; they never read a clock.
//
// Times of day (start_hour, end_hour) count by their hour and minute read in UTC (seconds dropped). All
// calendar work is done in `zone`: a day added keeps the clock time across a daylight-saving change (23
// or 25 hours), and a wall clock the change skips or repeats resolves as platform::Time::Date says. A
// window whose start is after its end ("overnight") ends on the day after the one it starts on. A day of
// the month of -1 is the month's last day; a day beyond the month's end rolls over into the next month.
//
// Thread safety: the functions are pure; every operation of PriceTiming may be called from any number of
// threads at once.
#pragma once

#include <cstdint>
#include <optional>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/catalogue.h"

namespace DB {
class Catalogue;
}

namespace Logic {

class CatalogueSet;
class Clock;

class PriceTiming {
 public:
  PriceTiming(CatalogueSet& catalogueSet, DB::Catalogue& catalogue, const Clock& clock)
      : catalogueSet(catalogueSet), catalogue(catalogue), clock(clock) {}
  PriceTiming(const PriceTiming&) = delete;
  PriceTiming& operator=(const PriceTiming&) = delete;

  // The next moment after now, plus one second, at which an active price list or modificator of the set
  // in use may come into or go out of force, in the register's zone; 365 days and a second from now when
  // none ever will. Only store failures fail it.
  platform::Result<platform::Time> GetNextPricesUpdateTimestamp(const platform::Context& ctx);

 private:
  CatalogueSet& catalogueSet;
  DB::Catalogue& catalogue;
  const Clock& clock;
};

// Today's date of `now` at `timeOfDay`, or the next day's when that is not after now.
platform::Time nextDaily(const platform::Time& now, const platform::Time& timeOfDay, const platform::Zone& zone);
// The next `weekday` (0 = Sunday) at `timeOfDay` after now; today counts when still ahead.
platform::Time nextWeekday(const platform::Time& now, std::int64_t weekday, const platform::Time& timeOfDay,
                           const platform::Zone& zone);
// Day `day` of this month or of one of the next 23, the first after now; now itself when none is.
platform::Time nextMonthDay(const platform::Time& now, std::int64_t day, const platform::Time& timeOfDay,
                            const platform::Zone& zone);
// As nextMonthDay, on the day after `day` (the first of the next month for -1).
platform::Time nextMonthDayPlusOne(const platform::Time& now, std::int64_t day, const platform::Time& timeOfDay,
                                   const platform::Zone& zone);

// The next change of one record's conditions after now; nothing once valid_to has passed (unless
// valid_infinite) or when the conditions name no future moment.
std::optional<platform::Time> getNextValidConditionsUpdate(const platform::Time& now, const platform::Zone& zone,
                                                           const DataStructures::ValidConditions& conditions);

// The earliest next change among the active records (price lists or modificators), all judged at `now`.
template <class Record>
std::optional<platform::Time> getNextEntityUpdateTimestamp(const platform::List<Record>& records,
                                                           const platform::Time& now, const platform::Zone& zone) {
  std::optional<platform::Time> earliest;
  for (const Record& record : records) {
    if (!record.IsActive()) continue;
    auto next = getNextValidConditionsUpdate(now, zone, record.GetValidConditions());
    if (next && (!earliest || next->Before(*earliest))) earliest = next;
  }
  return earliest;
}

}  // namespace Logic
