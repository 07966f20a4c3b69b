// When prices may change next: the calendar rules and the operation the front ends ask before they fetch
// prices again.
#include "onpremise-api/Logic/core/price_timing.h"

#include <chrono>
#include <vector>

#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using platform::Time;
using platform::Zone;

// The hour and minute of a time of day, read in UTC.
struct HourMinute {
  int hour = 0;
  int minute = 0;
};

// Takes only the hour and minute as written in UTC; the callers then set them as local time in
// their zone. A stored 08:30 UTC therefore means 08:30 on the local clock, with no shift by the
// zone's offset.
HourMinute clockOf(const Time& timeOfDay) {
  const auto c = timeOfDay.UTC().Civil();
  return {c.hour, c.minute};
}

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, as it indexes the table directly.
int daysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// The first of 24 months from now's whose chosen day (plus `extraDays`) at the clock is after now.
Time nextMonthDayShifted(const Time& now, std::int64_t day, const Time& timeOfDay, const Zone& zone, int extraDays) {
  // The date is taken in `zone`, since near midnight it can differ from the UTC date.
  const auto today = now.In(zone).Civil();
  const HourMinute clock = clockOf(timeOfDay);
  for (int i = 0; i < 24; ++i) {
    // Counts months from zero so that division carries the year: from November (10) with i = 3
    // this gives 13, which is month 2 of the next year.
    const int months = today.month - 1 + i;
    const int year = today.year + months / 12;
    const int month = months % 12 + 1;
    // A day of -1 stands for the last day of the month, worked out anew for each month tried.
    const std::int64_t chosen = day == -1 ? daysIn(year, month) : day;
    const Time candidate =
        Time::Date(year, month, static_cast<int>(chosen) + extraDays, clock.hour, clock.minute, 0, 0, zone);
    if (candidate.After(now)) return candidate;
  }
  // Reached only when none of the 24 candidates is later than now.
  return now;
}

}  // namespace

Time nextDaily(const Time& now, const Time& timeOfDay, const Zone& zone) {
  const auto today = now.In(zone).Civil();
  const HourMinute clock = clockOf(timeOfDay);
  // Both days from the date itself, so a day skipped or doubled by a clock change still counts as one.
  const Time candidate = Time::Date(today.year, today.month, today.day, clock.hour, clock.minute, 0, 0, zone);
  // Strictly after: when now is exactly the chosen time, the answer is tomorrow's.
  if (candidate.After(now)) return candidate;
  return Time::Date(today.year, today.month, today.day + 1, clock.hour, clock.minute, 0, 0, zone);
}

Time nextWeekday(const Time& now, std::int64_t weekday, const Time& timeOfDay, const Zone& zone) {
  const auto today = now.In(zone).Civil();
  const HourMinute clock = clockOf(timeOfDay);
  // Adding 7 keeps the remainder from going negative: from weekday 5 to weekday 1 it is (1 - 5 +
  // 7) % 7 = 3 days. The result is 0 when today is the day asked for.
  const int ahead = static_cast<int>((weekday - today.weekday + 7) % 7);
  const Time candidate = Time::Date(today.year, today.month, today.day + ahead, clock.hour, clock.minute, 0, 0, zone);
  if (candidate.After(now)) return candidate;
  // Covers today being the right weekday with its time already reached, so the next one is a full
  // week on.
  return Time::Date(today.year, today.month, today.day + ahead + 7, clock.hour, clock.minute, 0, 0, zone);
}

Time nextMonthDay(const Time& now, std::int64_t day, const Time& timeOfDay, const Zone& zone) {
  return nextMonthDayShifted(now, day, timeOfDay, zone, 0);
}

Time nextMonthDayPlusOne(const Time& now, std::int64_t day, const Time& timeOfDay, const Zone& zone) {
  // The extra day is added after -1 has been resolved, so the last day of a 31-day month becomes
  // day 32, and Time::Date has to carry it into the next month.
  return nextMonthDayShifted(now, day, timeOfDay, zone, 1);
}

std::optional<Time> getNextValidConditionsUpdate(const Time& now, const Zone& zone,
                                                 const DataStructures::ValidConditions& conditions) {
  const auto& c = conditions;
  // Once the validity has ended, no later moment can change the price, so there is nothing to
  // report.
  if (!c.ValidInfinite && now.After(c.ValidTo)) return std::nullopt;
  std::vector<Time> candidates;
  if (now.Before(c.ValidFrom)) candidates.push_back(c.ValidFrom);
  if (!c.ValidInfinite && now.Before(c.ValidTo)) candidates.push_back(c.ValidTo);
  // A span from 22:00 to 02:00 ends on the day after it starts, so its end has to be looked up one
  // day later than its start.
  const bool overnight = !c.IsWholeDay && c.StartHour.After(c.EndHour);
  if (c.Interval == "daily") {
    // Daily spans need no overnight case, as each clock time comes round every day. A whole-day
    // one adds no candidates, because nothing changes within the day.
    if (!c.IsWholeDay) {
      candidates.push_back(nextDaily(now, c.StartHour, zone));
      candidates.push_back(nextDaily(now, c.EndHour, zone));
    }
  } else if (c.Interval == "weekly") {
    for (std::int64_t w : c.Weekdays) {
      candidates.push_back(nextWeekday(now, w, c.StartHour, zone));
      // The modulo wraps the week: a span that starts on weekday 6 ends on weekday 0.
      candidates.push_back(nextWeekday(now, overnight ? (w + 1) % 7 : w, c.EndHour, zone));
    }
  } else if (c.Interval == "monthly") {
    for (std::int64_t d : c.Days) {
      candidates.push_back(nextMonthDay(now, d, c.StartHour, zone));
      candidates.push_back(overnight ? nextMonthDayPlusOne(now, d, c.EndHour, zone)
                                     : nextMonthDay(now, d, c.EndHour, zone));
    }
  }
  // Stays empty when nothing lies ahead, as for a whole-day daily condition that has begun and
  // never ends.
  std::optional<Time> earliest;
  for (const Time& candidate : candidates) {
    if (candidate.Before(now)) continue;
    if (!earliest || candidate.Before(*earliest)) earliest = candidate;
  }
  return earliest;
}

platform::Result<Time> PriceTiming::GetNextPricesUpdateTimestamp(const platform::Context& ctx) {
  return catalogueSet.inCatalogue(
      ctx, "GetNextPricesUpdateTimestamp",
      [&](const platform::Context& ctx, const std::string& database) -> platform::Result<Time> {
        const Zone zone = usercontext::GetCashRegisterTimezone(ctx);
        auto priceLists = catalogue.GetPriceLists(ctx, database);
        if (!priceLists) return platform::Fail(priceLists.error());
        const auto p = getNextEntityUpdateTimestamp(*priceLists, clock.now().In(zone), zone);
        auto modificators = catalogue.GetModificators(ctx, database);
        // Either read failing fails the whole call: an answer from the price lists alone could lie
        // after an earlier change in the modificators.
        if (!modificators) return platform::Fail(modificators.error());
        const auto m = getNextEntityUpdateTimestamp(*modificators, clock.now().In(zone), zone);
        Time next;
        if (p && m) {
          next = m->Before(*p) ? *m : *p;
        } else if (p || m) {
          next = p ? *p : *m;
        } else {
          // With no change in sight the caller still gets a time, 365 days ahead.
          next = clock.now().In(zone).Add(std::chrono::hours(365 * 24));
        }
        // One second past the change, so that prices fetched then fall on its far side: at ValidTo
        // itself now.After(ValidTo) is still false, a second later it is true.
        return next.Add(std::chrono::seconds(1));
      });
}

}  // namespace Logic
