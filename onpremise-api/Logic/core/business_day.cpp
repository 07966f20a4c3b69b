#include "onpremise-api/Logic/core/business_day.h"

#include <compare>
#include <string>

#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {

namespace {

// The register's zone; `fallback` when the register names none or one the database does not know.
platform::Zone zoneOr(const std::string& name, const platform::Zone& fallback) {
  if (name.empty()) return fallback;
  auto zone = platform::Zone::Load(name);
  return zone ? *zone : fallback;
}

struct Date {
  int year = 0, month = 0, day = 0;
  friend auto operator<=>(const Date&, const Date&) = default;
};

// A date written exactly as year-month-day with four, two and two digits ("2024-3-10" is refused), and
// a real day of the calendar.
platform::Result<Date> parseDate(std::string_view text) {
  const auto refused = [&] {
    return platform::Fail("parsing date \"" + std::string(text) + "\": want year-month-day as 2024-03-10");
  };
  if (text.size() != 10) return refused();
  // The timestamp reader checks the digits, the separators and the day's range for us.
  auto midnight = platform::Time::Parse(std::string(text) + "T00:00:00Z");
  if (!midnight) return refused();
  const auto civil = midnight->Civil();
  return Date{civil.year, civil.month, civil.day};
}

// The business-day boundary at the closing clock on `date` moved by `days` calendar days, in `zone`.
platform::Time closingOn(const Date& date, int days, std::pair<int, int> closing, const platform::Zone& zone) {
  return platform::Time::Date(date.year, date.month, date.day + days, closing.first, closing.second, 0, 0, zone);
}

}  // namespace

std::pair<int, int> BusinessDay::getClosingHourMinuteForRegister(
    const DataStructures::CashRegisterWithBusinessUnit& cashRegister) {
  const auto closing = cashRegister.BusinessUnit.ClosingTime.UTC().Civil();
  return {closing.hour, closing.minute};
}

std::pair<platform::Time, platform::Time> BusinessDay::GetStartEndTime(
    const DataStructures::CashRegisterWithBusinessUnit& cashRegister) const {
  const platform::Zone zone = zoneOr(cashRegister.Timezone, platform::Zone::Local());
  const platform::Time start = cashRegister.StartOfBusinessDayAt(clock.now().In(zone));
  const auto day = start.Civil();
  return {start, closingOn(Date{day.year, day.month, day.day}, 1, getClosingHourMinuteForRegister(cashRegister), zone)};
}

platform::Result<std::pair<platform::Time, platform::Time>> BusinessDay::ParseStartEndDate(
    const platform::Context& ctx, std::string_view startDate, std::string_view endDate,
    const DataStructures::CashRegisterWithBusinessUnit& cashRegister) const {
  // The dates are read in the register's zone, UTC when it names none; the present moment in the
  // register's zone, the machine's when it names none. An unknown name is a configuration fault worth a
  // report, not a reason to refuse the report.
  platform::Zone datesZone;
  platform::Zone nowZone = platform::Zone::Local();
  if (!cashRegister.Timezone.empty()) {
    auto zone = platform::Zone::Load(cashRegister.Timezone);
    if (zone) {
      datesZone = nowZone = *zone;
    } else {
      CustomSentry::CaptureError(ctx, zone.error());
      datesZone = platform::Zone::Local();
    }
  }

  Date dates[2];
  const std::string_view texts[2] = {startDate, endDate};
  for (int i = 0; i < 2; ++i) {
    auto date = parseDate(texts[i]);
    if (!date) {
      CustomSentry::CaptureError(ctx, date.error());
      return platform::Fail(date.error());
    }
    dates[i] = *date;
  }
  if (dates[0] > dates[1]) return platform::Fail(InternalErrors::ErrStartTimeAfterEndTime);

  const auto closing = getClosingHourMinuteForRegister(cashRegister);
  const auto now = clock.now().In(nowZone).Civil();
  if (now.hour * 60 + now.minute < closing.first * 60 + closing.second) {
    return std::pair{closingOn(dates[0], -1, closing, datesZone), closingOn(dates[1], 0, closing, datesZone)};
  }
  return std::pair{closingOn(dates[0], 0, closing, datesZone), closingOn(dates[1], 1, closing, datesZone)};
}

}  // namespace Logic
