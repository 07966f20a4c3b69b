/*
 * Turns two dates written as YYYY-MM-DD into a period whose ends are texts in the form DD.MM.YYYY.
 * Each date is checked for its shape first and then against the calendar, and the first failure is
 * reported and returned.
 */
#include "onpremise-api/DataConversion/time_period.h"

#include <fmt/format.h>

#include <string>

#include "onpremise-api/DataConversion/frame.h"

namespace DataConversion {
namespace {

struct CalendarDate {
  int year = 0, month = 0, day = 0;
};

// By these rules 2024 and 2000 are leap years, while 1900 is not.
bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table directly, so it must be 1 to 12; readDate checks that before
  // calling.
  return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

// Digits at text[from, from + count) as a number, or -1 when one of them is no digit.
int digits(std::string_view text, std::size_t from, std::size_t count) {
  // Reads without a bounds check, so the caller must have verified the length.
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

platform::Result<CalendarDate> readDate(std::string_view text) {
  auto fail = [&](std::string_view why) {
    return platform::Fail(fmt::format("parsing time \"{}\" as a year-month-day date: {}", text, why));
  };
  // The length is tested first, which keeps the indexing here and in digits inside the text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return fail("not written as YYYY-MM-DD");
  const CalendarDate d{digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2)};
  // A letter makes its part -1, so "2024-1a-05" fails for its form and not as a month out of
  // range.
  if (d.year < 0 || d.month < 0 || d.day < 0) return fail("not written as YYYY-MM-DD");
  if (d.month < 1 || d.month > 12) return fail("month out of range");
  // Must follow the month check, because daysInMonth relies on it; "2023-02-29" fails here,
  // "2024-02-29" passes.
  if (d.day < 1 || d.day > daysInMonth(d.year, d.month)) return fail("day out of range");
  return d;
}

// 2024-03-05 becomes "05.03.2024".
std::string periodText(const CalendarDate& d) { return fmt::format("{:02}.{:02}.{:04}", d.day, d.month, d.year); }

}  // namespace

platform::Result<DataStructures::TimePeriod> GetTimePeriod(std::string_view start, std::string_view end) {
  auto startDate = readDate(start);
  // A bad start ends the call before the end date is read, so at most one error is reported.
  if (!startDate) return platform::Fail(ReportPlain(startDate.error()));
  auto endDate = readDate(end);
  if (!endDate) return platform::Fail(ReportPlain(endDate.error()));
  return DataStructures::TimePeriod{periodText(*startDate), periodText(*endDate)};
}

}  // namespace DataConversion
