// The horizon of a set of valid conditions never passes a change of their answers: walking days around
// both clock changes of a zone from horizon to horizon, every second (and the last nanosecond) of each
// span answers as the span's start does.
#include "onpremise-api/Logic/backoffice/price_horizon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/support/values.h"

namespace Logic {
namespace {

using DataStructures::ValidConditions;
using test_support::At;

ValidConditions Window(std::string interval, std::int64_t start, std::int64_t end) {
  ValidConditions c;
  c.Interval = std::move(interval);
  c.ValidFrom = At("2026-01-01T00:00:00Z");
  c.ValidInfinite = true;
  c.StartHour = platform::Time::Unix(start);
  c.EndHour = platform::Time::Unix(end);
  return c;
}

std::vector<ValidConditions> Conditions() {
  std::vector<ValidConditions> all;
  all.push_back(Window("daily", 10 * 3600, 12 * 3600));                       // 10:00-12:00
  all.push_back(Window("daily", 22 * 3600, 2 * 3600 + 30 * 60));              // over midnight
  all.push_back(Window("daily", 2 * 3600 + 15 * 60, 2 * 3600 + 45 * 60));     // inside the hour a clock change skips or repeats
  ValidConditions fraction = Window("daily", 8 * 3600, 9 * 3600);
  fraction.StartHour = platform::Time::Unix(8 * 3600 + 30, 500'000'000);     // 08:00:30.5
  fraction.EndHour = platform::Time::Unix(9 * 3600 + 59, 250'000'000);
  all.push_back(fraction);
  ValidConditions weekly = Window("weekly", 0, 0);
  weekly.IsWholeDay = true;
  weekly.Weekdays = {0, 3};
  all.push_back(weekly);
  ValidConditions monthly = Window("monthly", 23 * 3600, 1 * 3600);
  monthly.Days = {1, 25, 28, 31};
  all.push_back(monthly);
  ValidConditions dated = Window("daily", 0, 0);
  dated.IsWholeDay = true;
  dated.ValidInfinite = false;
  dated.ValidFrom = At("2026-03-28T00:00:00+01:00");
  dated.ValidTo = At("2026-10-24T00:00:00+02:00");
  all.push_back(dated);
  ValidConditions offEpoch = Window("daily", 0, 0);  // hours not on the epoch's day: never within the day
  offEpoch.StartHour = At("2026-01-01T10:00:00Z");
  offEpoch.EndHour = At("2026-01-01T11:00:00Z");
  all.push_back(offEpoch);
  return all;
}

std::string Answers(const std::vector<ValidConditions>& all, const platform::Time& at, const platform::Zone& zone) {
  std::string bits;
  for (const auto& c : all) bits += c.validAt(at, zone) ? '1' : '0';
  return bits;
}

TEST(PriceHorizon, NoAnswerChangesBeforeTheHorizon) {
  const auto all = Conditions();
  PriceHorizon horizon;
  for (const auto& c : all) horizon.Add(c);
  const struct {
    const char* zone;
    const char* from;  // walked for two days
  } walks[] = {
      {"Europe/Ljubljana", "2026-03-28T00:00:00.25Z"},  // clocks go forward on the 29th
      {"Europe/Ljubljana", "2026-10-24T00:00:00.75Z"},  // and back on the 25th
      {"America/St_Johns", "2026-03-07T12:00:00Z"},     // half-hour offset, forward on the 8th
      {"UTC", "2026-02-27T06:00:00Z"},                  // the end of a short month
  };
  for (const auto& walk : walks) {
    SCOPED_TRACE(walk.zone + std::string(" from ") + walk.from);
    const auto zone = platform::Zone::Load(walk.zone).value();
    const platform::Time end = At(walk.from).Add(std::chrono::hours(48));
    int spans = 0;
    for (platform::Time at = At(walk.from); at.Before(end); ++spans) {
      const platform::Time until = horizon.Until(at, zone);
      ASSERT_TRUE(until.After(at)) << at.Format();
      ASSERT_LE(until.Sub(at), std::chrono::hours(1)) << at.Format();
      const std::string held = Answers(all, at, zone);
      for (std::int64_t s = at.Unix() + 1; s < until.Unix(); ++s) {
        ASSERT_EQ(Answers(all, platform::Time::Unix(s), zone), held) << "from " << at.Format() << " at " << s;
      }
      ASSERT_EQ(Answers(all, until.Add(std::chrono::nanoseconds(-1)), zone), held) << at.Format();
      at = until;
    }
    EXPECT_GT(spans, 48);
  }
}

TEST(PriceHorizon, EndsAtTheNextEdgeOfTheDay) {
  const auto zone = platform::Zone::Load("Europe/Ljubljana").value();
  PriceHorizon horizon;
  horizon.Add(Window("daily", 10 * 3600, 12 * 3600));
  const struct {
    const char* at;
    const char* want;
  } cases[] = {
      {"2026-06-10T09:30:00.5+02:00", "2026-06-10T10:00:00+02:00"},  // the window opens
      {"2026-06-10T11:59:59+02:00", "2026-06-10T12:00:00+02:00"},     // the end hour's second, still open
      {"2026-06-10T12:00:00+02:00", "2026-06-10T12:00:01+02:00"},     // and the one after it closes
      {"2026-06-10T23:30:00+02:00", "2026-06-11T00:00:00+02:00"},     // the date changes
      {"2026-06-10T13:00:00+02:00", "2026-06-10T14:00:00+02:00"},     // an hour at most
      {"2026-03-29T01:30:00+01:00", "2026-03-29T03:00:00+02:00"},     // the clock jumps forward
  };
  for (const auto& c : cases) EXPECT_EQ(horizon.Until(At(c.at), zone), At(c.want)) << c.at;
}

}  // namespace
}  // namespace Logic
