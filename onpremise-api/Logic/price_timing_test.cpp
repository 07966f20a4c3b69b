// The calendar rules of the next price change, as tables of (now, rule) -> moment, in UTC and in a zone
// with daylight-saving changes; and the operation over a real store with the root's clock.
#include "onpremise-api/Logic/core/price_timing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "onpremise-api/Logic/root_fixture.h"

namespace Logic::price_timing_test {
namespace {

using DataStructures::ValidConditions;
using platform::Time;
using platform::Zone;

// A time of day as the records hold it: an instant of 1970-01-01 whose UTC clock reads h:m:s.
Time Clock(int hour, int minute, int second = 0) { return Time::Unix(hour * 3600 + minute * 60 + second); }

// A function that returns a value cannot use ASSERT, so a failed load is recorded by EXPECT and
// the default Zone, which the tests use as UTC, is returned instead of reading an empty result.
Zone Ljubljana() {
  auto zone = Zone::Load("Europe/Ljubljana");
  EXPECT_TRUE(zone);
  return zone ? *zone : Zone();
}

// Each function returns a moment strictly after now, built from calendar fields in the zone and
// not by adding 24 hours. On 30 March at 23:00+01:00 the 22:00 of that day has passed, so the
// answer is 22:00 on the 31st, by then +02:00, which is 20:00 UTC. Weekdays count from Sunday as
// 0, and 2024-06-15 is a Saturday, 6. A month day of -1 means the last day, and one past the end
// of the month runs on into the next.
TEST(PriceTimingTest, NextMomentsOfDaysWeekdaysAndMonthDays) {
  const Zone utc;
  const Zone lj = Ljubljana();
  struct Case {
    std::string name;
    // A callable, because the functions under test take different arguments. The lambdas hold utc
    // and lj by reference, so they may run only inside this test.
    std::function<Time()> got;
    std::string want;
  } cases[] = {
      {"daily, later today", [&] { return nextDaily(At("2024-06-15T12:00:00Z"), Clock(14, 0), utc); },
       "2024-06-15T14:00:00Z"},
      {"daily, exactly now is tomorrow", [&] { return nextDaily(At("2024-06-15T12:00:00Z"), Clock(12, 0), utc); },
       "2024-06-16T12:00:00Z"},
      {"daily, midnight is always the next one",
       [&] { return nextDaily(At("2024-06-15T00:00:00Z"), Clock(0, 0), utc); }, "2024-06-16T00:00:00Z"},
      {"daily, seconds of the time of day dropped",
       [&] { return nextDaily(At("2024-06-15T12:00:00Z"), Clock(14, 0, 45), utc); }, "2024-06-15T14:00:00Z"},
      {"daily, into the spring change: the same clock 23 hours on",
       [&] { return nextDaily(At("2024-03-30T23:00:00+01:00"), Clock(22, 0), lj); }, "2024-03-31T20:00:00Z"},
      {"daily, into the autumn change: the same clock 25 hours on",
       [&] { return nextDaily(At("2024-10-26T23:00:00+02:00"), Clock(22, 0), lj); }, "2024-10-27T21:00:00Z"},
      {"daily, read in the zone's date, not UTC's",
       [&] { return nextDaily(At("2024-06-15T23:30:00Z"), Clock(8, 0), lj); }, "2024-06-16T06:00:00Z"},
      {"weekday ahead this week (Saturday to Friday)",
       [&] { return nextWeekday(At("2024-06-15T12:00:00Z"), 5, Clock(22, 0), utc); }, "2024-06-21T22:00:00Z"},
      {"weekday today, still ahead",
       [&] { return nextWeekday(At("2024-06-15T12:00:00Z"), 6, Clock(13, 0), utc); }, "2024-06-15T13:00:00Z"},
      {"weekday today, passed: a week on",
       [&] { return nextWeekday(At("2024-06-15T12:00:00Z"), 6, Clock(11, 0), utc); }, "2024-06-22T11:00:00Z"},
      {"weekday Sunday", [&] { return nextWeekday(At("2024-06-15T12:00:00Z"), 0, Clock(2, 0), utc); },
       "2024-06-16T02:00:00Z"},
      {"weekday across the spring change",
       [&] { return nextWeekday(At("2024-03-30T12:00:00+01:00"), 1, Clock(9, 0), lj); }, "2024-04-01T07:00:00Z"},
      {"month day 31 in April rolls over to 1 May",
       [&] { return nextMonthDay(At("2024-04-10T12:00:00Z"), 31, Clock(10, 0), utc); }, "2024-05-01T10:00:00Z"},
      {"month day -1 in February of a common year",
       [&] { return nextMonthDay(At("2023-02-10T12:00:00Z"), -1, Clock(10, 0), utc); }, "2023-02-28T10:00:00Z"},
      {"month day -1 in February of a leap year",
       [&] { return nextMonthDay(At("2024-02-10T12:00:00Z"), -1, Clock(10, 0), utc); }, "2024-02-29T10:00:00Z"},
      {"month day passed today: next month",
       [&] { return nextMonthDay(At("2024-04-10T12:00:00Z"), 10, Clock(10, 0), utc); }, "2024-05-10T10:00:00Z"},
      {"month day after December: January",
       [&] { return nextMonthDay(At("2024-12-20T12:00:00Z"), 15, Clock(10, 0), utc); }, "2025-01-15T10:00:00Z"},
      {"month day in the zone across the spring change",
       [&] { return nextMonthDay(At("2024-03-20T12:00:00+01:00"), 5, Clock(9, 0), lj); }, "2024-04-05T07:00:00Z"},
      {"day after the last day: the first of the next month",
       [&] { return nextMonthDayPlusOne(At("2024-02-10T12:00:00Z"), -1, Clock(2, 0), utc); }, "2024-03-01T02:00:00Z"},
      {"day after the 31st of January",
       [&] { return nextMonthDayPlusOne(At("2024-01-10T12:00:00Z"), 31, Clock(2, 0), utc); }, "2024-02-01T02:00:00Z"},
  };
  // Both sides are turned to UTC before formatting, so the rows compare instants and say nothing
  // about the zone a result carries.
  for (const auto& c : cases) EXPECT_EQ(c.got().UTC().Format(), At(c.want).UTC().Format()) << c.name;
}

// Always in force from 2020 on, with the window given.
ValidConditions Window(std::string interval, Time start, Time end, bool wholeDay = false) {
  // Validity itself adds no change here: the start in 2020 lies before each now in these tests and
  // there is no end. Weekdays and Days stay empty, so weekly and monthly callers fill them in.
  ValidConditions c;
  c.Interval = std::move(interval);
  c.ValidFrom = At("2020-01-01T00:00:00Z");
  c.ValidInfinite = true;
  c.StartHour = start;
  c.EndHour = end;
  c.IsWholeDay = wholeDay;
  return c;
}

// The answer is the earliest moment ahead among the window's start, its end and the validity
// bounds. An end before the start belongs to the following day: on Saturday at 01:00 the Friday
// window 22:00 to 02:00 ends at 02:00 that day. At 03:00 the next end is Saturday the 22nd at
// 02:00, so Friday the 21st at 22:00 comes first.
TEST(PriceTimingTest, NextChangeOfOneRecordsConditions) {
  const Zone utc;
  auto overnightDaily = Window("daily", Clock(22, 0), Clock(2, 0));
  auto fridayNight = Window("weekly", Clock(22, 0), Clock(2, 0));
  fridayNight.Weekdays = {5};
  auto mondayWholeDay = Window("weekly", Clock(0, 0), Clock(0, 0), true);
  mondayWholeDay.Weekdays = {1};
  auto monthEndNight = Window("monthly", Clock(22, 0), Clock(2, 0));
  monthEndNight.Days = {31};
  // A copy, so the daily window would still have times ahead; the passed ValidTo alone has to
  // silence them.
  auto ended = overnightDaily;
  ended.ValidInfinite = false;
  ended.ValidTo = At("2024-06-01T00:00:00Z");
  // With a whole-day daily window the hours add nothing, which leaves the validity bound as the
  // single candidate for a change.
  auto starting = Window("daily", {}, {}, true);
  starting.ValidFrom = At("2024-07-01T08:00:00Z");
  auto ending = Window("daily", {}, {}, true);
  ending.ValidInfinite = false;
  ending.ValidTo = At("2024-06-20T00:00:00Z");
  auto unknownInterval = overnightDaily;
  unknownInterval.Interval = "yearly";
  // Real hours are given on purpose: 08:00 and 09:00 would be changes if IsWholeDay were ignored.
  // Weekly windows differ, as mondayWholeDay still changes at its start.
  auto wholeDayDaily = Window("daily", Clock(8, 0), Clock(9, 0), true);
  struct Case {
    std::string name;
    std::string now;
    ValidConditions conditions;
    std::string want;  // "" for none
  } cases[] = {
      {"overnight daily asked before midnight: its end tomorrow", "2024-06-15T23:00:00Z", overnightDaily,
       "2024-06-16T02:00:00Z"},
      {"overnight daily asked after midnight: its end today", "2024-06-15T01:00:00Z", overnightDaily,
       "2024-06-15T02:00:00Z"},
      {"overnight Friday window ends on Saturday", "2024-06-15T01:00:00Z", fridayNight, "2024-06-15T02:00:00Z"},
      {"overnight Friday window, Saturday end passed: next Friday's start", "2024-06-15T03:00:00Z", fridayNight,
       "2024-06-21T22:00:00Z"},
      {"whole-day weekly windows still change at their times", "2024-06-15T12:00:00Z", mondayWholeDay,
       "2024-06-17T00:00:00Z"},
      {"monthly day 31 asked in April starts on 1 May", "2024-04-10T12:00:00Z", monthEndNight,
       "2024-05-01T22:00:00Z"},
      {"valid_to passed: never again", "2024-06-15T12:00:00Z", ended, ""},
      {"valid_from ahead is a change", "2024-06-15T12:00:00Z", starting, "2024-07-01T08:00:00Z"},
      {"valid_to ahead is a change", "2024-06-15T12:00:00Z", ending, "2024-06-20T00:00:00Z"},
      {"a whole-day daily window adds no times", "2024-06-15T12:00:00Z", wholeDayDaily, ""},
      {"an unknown interval adds no times", "2024-06-15T12:00:00Z", unknownInterval, ""},
  };
  for (const auto& c : cases) {
    auto got = getNextValidConditionsUpdate(At(c.now), utc, c.conditions);
    if (c.want.empty()) {
      // GoogleTest evaluates the streamed message only when the check fails, and then got holds a
      // value, so reading it here is valid.
      EXPECT_FALSE(got) << c.name << ": " << got->Format();
    } else {
      ASSERT_TRUE(got) << c.name;
      EXPECT_EQ(got->UTC().Format(), At(c.want).UTC().Format()) << c.name;
    }
  }
}

TEST(PriceTimingTest, OnlyActiveRecordsCountAndTheEarliestWins) {
  auto list = [](bool active, ValidConditions conditions) {
    DataStructures::PriceList l;
    l.Active = active;
    l.ValidConditions = std::move(conditions);
    return l;
  };
  const Time now = At("2024-06-15T12:00:00Z");
  const auto soon = Window("daily", Clock(13, 0), Clock(14, 0));
  const auto later = Window("daily", Clock(18, 0), Clock(20, 0));
  // The inactive record would change at 13:00, ahead of 18:00, so the expected value shows that it
  // was skipped.
  EXPECT_EQ(getNextEntityUpdateTimestamp(platform::List{list(false, soon), list(true, later)}, now, Zone()),
            At("2024-06-15T18:00:00Z"));
  // The later record stands first, so taking the first active record would give 18:00 instead of
  // 13:00.
  EXPECT_EQ(getNextEntityUpdateTimestamp(platform::List{list(true, later), list(true, soon)}, now, Zone()),
            At("2024-06-15T13:00:00Z"));
  // With no active record, as with an empty list, there is no moment at all; the fallback of a
  // year comes from GetNextPricesUpdateTimestamp.
  EXPECT_FALSE(getNextEntityUpdateTimestamp(platform::List{list(false, soon)}, now, Zone()));
  EXPECT_FALSE(getNextEntityUpdateTimestamp(platform::List<DataStructures::PriceList>::Empty(), now, Zone()));
}

class NextPricesUpdateTest : public RootTest {
 protected:
  // The operation takes its zone from the context. WithValue yields a derived context, so ctx_
  // stays without this zone and serves for the writes.
  platform::Context InLjubljana() const {
    return ctx_.WithValue(usercontext::CashRegisterTimezoneCtxKey, Ljubljana());
  }
};

TEST_F(NextPricesUpdateTest, NothingAheadAnswersAYearAndASecondInTheRegistersZone) {
  auto next = piece<PriceTiming>().GetNextPricesUpdateTimestamp(InLjubljana());
  ASSERT_TRUE(next) << next.error().Message();
  // Formatted without UTC(), so the offset is checked too. The clock stands at 12:00 UTC on
  // 2024-06-15, which is 14:00 in Ljubljana; a year and a second later gives this text.
  EXPECT_EQ(next->Format(), "2025-06-15T14:00:01+02:00");
}

// The second call runs with both records stored. The price list changes at 22:00 local time, the
// modificator at 16:30, which is 14:30 UTC, so the earlier one wins and the added second gives
// 14:30:01.
TEST_F(NextPricesUpdateTest, TheEarlierOfPriceListsAndModificatorsPlusASecond) {
  DataStructures::PriceList evening;
  evening.Id = Id("00000000000000000000f001");
  evening.Active = true;
  evening.ValidConditions = Window("daily", Clock(22, 0), Clock(2, 0));
  ASSERT_TRUE(db_->CreatePriceLists(ctx_, platform::List{evening}, kSet));
  // 22:00 in Ljubljana is 20:00 UTC.
  auto next = piece<PriceTiming>().GetNextPricesUpdateTimestamp(InLjubljana());
  ASSERT_TRUE(next) << next.error().Message();
  EXPECT_EQ(next->UTC().Format(), "2024-06-15T20:00:01Z");

  DataStructures::Modificator happyHour;
  happyHour.Id = Id("00000000000000000000d001");
  happyHour.Active = true;
  happyHour.ValidConditions = Window("daily", Clock(16, 30), Clock(18, 0));
  ASSERT_TRUE(db_->CreateModificators(ctx_, platform::List{happyHour}, kSet));
  next = piece<PriceTiming>().GetNextPricesUpdateTimestamp(InLjubljana());
  ASSERT_TRUE(next) << next.error().Message();
  EXPECT_EQ(next->UTC().Format(), "2024-06-15T14:30:01Z");
}

}  // namespace
}  // namespace Logic::price_timing_test
