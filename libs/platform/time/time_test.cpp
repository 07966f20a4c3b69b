/*
 * Checks times, zones and durations mostly through their text, because comparing two Time values
 * looks at the instant alone and would miss a wrong zone. Most tests run a table of inputs and
 * wanted results through one function and name the failing row. The local-zone tests pass TZ
 * values straight to ResolveLocalZone, since Zone::Local() keeps its first answer for the whole
 * process. The named zones must exist in the time-zone database of the machine that runs the
 * tests.
 */
#include "libs/platform/time/time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {
namespace {

// The last check keeps the two notions of zero apart: second 0 is 1970, while the zero value lies
// at kZeroUnix.
TEST(Time, ZeroValueIsYearOneInUTC) {
  const Time zero;
  EXPECT_TRUE(zero.IsZero());
  EXPECT_EQ(zero.Format(), "0001-01-01T00:00:00Z");
  EXPECT_EQ(Time::Parse("0001-01-01T00:00:00Z").value(), zero);
  EXPECT_TRUE(Time::Parse("0001-01-01T00:00:00Z")->IsZero());
  EXPECT_FALSE(Time::Unix(0).IsZero());
}

// One instant, 08:05 UTC, is shown as 09:05 at +01:00 and as 02:35 at -05:30. The row for second
// -1 needs rounding down: it is second 86399 of day -1, not second -1 of day 0.
TEST(Time, FormatKeepsTheValuesZoneAndTrimsTheFraction) {
  const Zone plusOne = Zone::Fixed(3600);
  struct Case {
    Time t;
    const char* want;
  } cases[] = {
      {Time::Unix(1709280300, 0), "2024-03-01T08:05:00Z"},
      {Time::Unix(1709280300, 250000000, plusOne), "2024-03-01T09:05:00.25+01:00"},
      {Time::Unix(1709280300, 1), "2024-03-01T08:05:00.000000001Z"},
      {Time::Unix(1709280300, 123456789, Zone::Fixed(-(5 * 3600 + 30 * 60))), "2024-03-01T02:35:00.123456789-05:30"},
      {Time::Unix(-1, 0), "1969-12-31T23:59:59Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.t.Format(), c.want);
}

TEST(Time, ParseReadsWhatFormatWritesAndRejectsTheRest) {
  for (const char* text : {"2024-03-01T09:05:00Z", "2024-03-01T09:05:00.25+01:00", "2024-02-29T23:59:59.999999999-05:30",
                           "1999-12-31T00:00:00.1Z"}) {
    auto t = Time::Parse(text);
    ASSERT_TRUE(t.has_value()) << text;
    // Comparing the text also checks the zone and the fraction, which a comparison with == would
    // not do for the zone.
    EXPECT_EQ(t->Format(), text);
  }
  // The tenth digit is cut, not rounded.
  EXPECT_EQ(Time::Parse("2024-03-01T09:05:00.1234567891Z")->Nanosecond(), 123456789);
  // Each text breaks one rule: among them a space for the "T", month 13, February 29 in a common
  // year, hour 24, no zone, a point without digits, an offset without its colon and text after the
  // "Z".
  for (const char* bad : {"", "2024-03-01", "2024-03-01 09:05:00Z", "2024-13-01T09:05:00Z", "2023-02-29T09:05:00Z",
                          "2024-03-01T24:00:00Z", "2024-03-01T09:05:00", "2024-03-01T09:05:00.Z",
                          "2024-03-01T09:05:00+0100", "2024-03-01T09:05:00Zjunk", "abcd-03-01T09:05:00Z"}) {
    EXPECT_FALSE(Time::Parse(bad).has_value()) << bad;
  }
}

TEST(Time, NamedZoneFollowsDaylightSaving) {
  const Zone lj = Zone::Load("Europe/Ljubljana").value();
  EXPECT_EQ(lj.Name(), "Europe/Ljubljana");
  // Winter +01:00, summer +02:00.
  EXPECT_EQ(Time::Date(2024, 1, 15, 12, 0, 0, 0, lj).Format(), "2024-01-15T12:00:00+01:00");
  // The same wall clock in summer; Date has to find the other offset of the same zone.
  EXPECT_EQ(Time::Date(2024, 7, 15, 12, 0, 0, 0, lj).Format(), "2024-07-15T12:00:00+02:00");
  // 2024-03-31 02:30 does not exist there; it resolves next to the gap, and the civil fields stay sane.
  const Time gap = Time::Date(2024, 3, 31, 2, 30, 0, 0, lj);
  // Either side of the gap is accepted. Date as written takes +2h from 02:30 read as UTC, gets
  // 00:30Z, finds +1h there and ends at 01:30Z, which is shown as 03:30+02:00.
  EXPECT_TRUE(gap.Format() == "2024-03-31T03:30:00+02:00" || gap.Format() == "2024-03-31T01:30:00+01:00")
      << gap.Format();
  EXPECT_FALSE(Zone::Load("Mars/Olympus").has_value());
}

// TZ as the C library reads it: a zone name with or without ':', empty for UTC; a name of no zone is UTC
// with one warning.
TEST(LocalZone, TZValueDecidesTheZoneAsTheCLibraryDoes) {
  struct Case {
    const char* tz;
    const char* wantName;
    const char* wantWarning;  // empty: none
  } cases[] = {
      {"Europe/Ljubljana", "Europe/Ljubljana", ""},
      {":Europe/Ljubljana", "Europe/Ljubljana", ""},
      {"America/New_York", "America/New_York", ""},
      {":America/New_York", "America/New_York", ""},
      {"UTC", "UTC", ""},
      {"", "UTC", ""},
      {":", "UTC", ""},
      {"Mars/Olympus", "UTC", "local time zone: TZ=\"Mars/Olympus\" names no known time zone; local time is UTC"},
      {":Mars/Olympus", "UTC", "local time zone: TZ=\":Mars/Olympus\" names no known time zone; local time is UTC"},
      {"::Europe/Ljubljana", "UTC",
       "local time zone: TZ=\"::Europe/Ljubljana\" names no known time zone; local time is UTC"},
      // Load's alias of the local zone is no zone of the database.
      {"Local", "UTC", "local time zone: TZ=\"Local\" names no known time zone; local time is UTC"},
      // The warning stays one line whatever the value holds.
      {"Europe/Ljubljana\n", "UTC",
       "local time zone: TZ=\"Europe/Ljubljana?\" names no known time zone; local time is UTC"},
  };
  for (const auto& c : cases) {
    // An empty string is passed as a value that is present, which differs from std::nullopt, the
    // unset TZ.
    const LocalZone got = ResolveLocalZone(std::string_view(c.tz));
    EXPECT_EQ(got.zone.Name(), c.wantName) << '"' << c.tz << '"';
    EXPECT_EQ(got.warning, c.wantWarning) << '"' << c.tz << '"';
  }
  // A named zone keeps its rules: the wall clock of an instant is the zone's own.
  const Time issued = Time::Unix(1797602355);  // 2026-12-18T13:59:15Z
  // In December both zones are on standard time, so 13:59:15 UTC reads one hour later in Ljubljana
  // and five hours earlier in New York.
  EXPECT_EQ(issued.In(ResolveLocalZone(":Europe/Ljubljana").zone).Format(), "2026-12-18T14:59:15+01:00");
  EXPECT_EQ(issued.In(ResolveLocalZone("America/New_York").zone).Format(), "2026-12-18T08:59:15-05:00");
}

// Takes the expected zone from the target of the /etc/localtime link, so the test follows whatever
// zone the machine is set to.
TEST(LocalZone, UnsetTZReadsTheSystemZoneFile) {
  const LocalZone got = ResolveLocalZone(std::nullopt);
  std::error_code ec;
  // With `ec` given, a missing file or one that is not a link yields an empty path instead of an
  // exception.
  const std::string target = std::filesystem::read_symlink("/etc/localtime", ec).string();
  const auto at = target.find("zoneinfo/");
  // Without a usable link, `!=` between the two bools asks for one of two outcomes: a warning
  // together with UTC, or no warning and a zone other than UTC.
  if (ec || at == std::string::npos) {
    // No zone file to name: UTC, said once, or a zone found by the system's other means.
    EXPECT_TRUE(got.warning.empty() != got.zone.IsUTC()) << got.zone.Name() << ": " << got.warning;
    return;
  }
  // 9 is the length of "zoneinfo/"; what follows it is the zone's name.
  const Zone want = Zone::Load(target.substr(at + 9)).value();
  EXPECT_EQ(got.zone, want) << got.zone.Name();
  EXPECT_EQ(got.warning, "");
}

// Resolves TZ a second time and expects the zone that Zone::Local() holds, so TZ must not change
// between that first call and this test.
TEST(LocalZone, LocalIsTheResolutionOfThisProcesssTZ) {
  const char* tz = std::getenv("TZ");
  EXPECT_EQ(Zone::Local(), ResolveLocalZone(tz != nullptr ? std::optional<std::string_view>(tz) : std::nullopt).zone);
  EXPECT_EQ(Time::Now().Location(), Zone::Local());
  EXPECT_EQ(Zone::Load("Local").value(), Zone::Local());
}

// March 5 of a leap year is day 31 + 29 + 5 = 65, and December 31 is day 366. The row with %z and
// %Z expects nothing after the minutes, whatever zone the machine is in.
TEST(Time, StrftimeWritesTheWallClockOfTheValuesZone) {
  const Zone lj = Zone::Load("Europe/Ljubljana").value();
  const Time t = Time::Date(2024, 3, 5, 14, 7, 9, 0, lj);
  struct Case {
    Time t;
    const char* format;
    const char* want;
  } cases[] = {
      {t, "%d.%m.%Y %H:%M:%S", "05.03.2024 14:07:09"},
      {t.UTC(), "%Y/%m/%d - %H:%M:%S", "2024/03/05 - 13:07:09"},
      {t, "%j %a %y", "065 Tue 24"},
      {t, "%H:%M%z%Z", "14:07"},
      {Time::Date(2024, 12, 31, 23, 59, 59, 0, Zone()), "%j %A", "366 Tuesday"},
  };
  for (const auto& c : cases) {
    char out[64];
    const std::size_t n = c.t.Strftime(out, sizeof out, c.format);
    // Built from the returned length, so a wrong count fails as well as wrong text.
    EXPECT_EQ(std::string(out, n), c.want) << c.format;
  }
  char small[8];
  // "2024-03-05" needs 11 bytes with its NUL and the buffer has 8, so the result is 0.
  EXPECT_EQ(t.Strftime(small, sizeof small, "%Y-%m-%d"), 0u);
}

TEST(Time, DateCarriesOverflowingFieldsAndCivilReadsThemBack) {
  EXPECT_EQ(Time::Date(2024, 13, 1, 0, 0, 0, 0, Zone()).Format(), "2025-01-01T00:00:00Z");
  EXPECT_EQ(Time::Date(2024, 3, 1, 0, -1, 0, 0, Zone()).Format(), "2024-02-29T23:59:00Z");
  // January 31 plus a month is February 31, that is 30 days after February 1: March 2 in a leap
  // year.
  EXPECT_EQ(Time::Date(2024, 1, 31, 0, 0, 0, 0, Zone()).AddDate(0, 1, 0).Format(), "2024-03-02T00:00:00Z");
  const CivilTime c = Time::Parse("2024-03-03T23:30:05.5+01:00")->Civil();
  EXPECT_EQ(c.year, 2024);
  EXPECT_EQ(c.month, 3);
  EXPECT_EQ(c.day, 3);
  EXPECT_EQ(c.hour, 23);
  EXPECT_EQ(c.minute, 30);
  EXPECT_EQ(c.second, 5);
  EXPECT_EQ(c.nanosecond, 500000000);
  EXPECT_EQ(c.weekday, 0);  // a Sunday
  // The day count is negative here, so this also checks that the weekday is rounded into 0..6.
  EXPECT_EQ(Time().Civil().weekday, 1);  // 0001-01-01 was a Monday
}

TEST(Time, ArithmeticAndOrderingAreByInstant) {
  const Time a = Time::Unix(100, 900000000);
  // 0.9 s plus 0.2 s passes the full second: second 101 with 100000000 ns.
  const Time b = a.Add(std::chrono::milliseconds(200));
  EXPECT_EQ(b.Unix(), 101);
  EXPECT_EQ(b.Nanosecond(), 100000000);
  EXPECT_EQ(b.Sub(a), std::chrono::milliseconds(200));
  EXPECT_EQ(a.Add(-std::chrono::seconds(1)).Unix(), 99);
  EXPECT_TRUE(a.Before(b));
  EXPECT_EQ(a.In(Zone::Fixed(7200)), a);
  // One millisecond before the epoch is second -1 plus 999 ms.
  EXPECT_EQ(Time::UnixMilli(-1).Format(), "1969-12-31T23:59:59.999Z");
  EXPECT_EQ(Time::UnixMilli(1709280300123).UnixMilli(), 1709280300123);
  // Year one lies about 62 billion seconds before 1970 and a Duration holds about 9.2 billion, so
  // Sub gives the smallest value.
  EXPECT_EQ(Time().Sub(Time::Unix(0)).count(), std::numeric_limits<std::int64_t>::min());
}

TEST(Duration, FormatTable) {
  using namespace std::chrono_literals;
  // The last row is the smallest Duration, whose magnitude is one more than the largest, so it has
  // no positive counterpart in 64 bits.
  struct Case {
    Duration d;
    const char* want;
  } cases[] = {
      {0ns, "0s"},          {1ns, "1ns"},          {1100ns, "1.1\xC2\xB5s"}, {2200us, "2.2ms"},
      {1s, "1s"},           {1500ms, "1.5s"},      {5min, "5m0s"},           {90min, "1h30m0s"},
      {-2s, "-2s"},         {Duration(std::numeric_limits<std::int64_t>::min()), "-2562047h47m16.854775808s"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.d), c.want);
}

TEST(Duration, ParseTable) {
  using namespace std::chrono_literals;
  // The largest Duration is read to its last nanosecond; "+3s" and ".5s" show that a plus sign and
  // a missing whole part are accepted.
  struct Case {
    const char* text;
    Duration want;
  } cases[] = {
      {"0", 0ns},       {"5m", 5min},     {"1h30m", 90min}, {"300ms", 300ms},        {"1.5s", 1500ms},
      {"-2s", -2s},     {"+3s", 3s},      {"10us", 10us},   {"10\xC2\xB5s", 10us},   {".5s", 500ms},
      {"1m30.5s", 90500ms}, {"2562047h47m16.854775807s", Duration(std::numeric_limits<std::int64_t>::max())},
  };
  for (const auto& c : cases) {
    auto d = ParseDuration(c.text);
    ASSERT_TRUE(d.has_value()) << c.text << ": " << d.error().Message();
    EXPECT_EQ(*d, c.want) << c.text;
  }
  // The last row is well formed but far beyond the range of a Duration, and it must fail with the
  // message for a malformed text instead of wrapping round.
  struct Bad {
    const char* text;
    const char* message;
  } bad[] = {
      {"", "time: invalid duration \"\""},
      {"1", "time: missing unit in duration \"1\""},
      {"1d", "time: unknown unit \"d\" in duration \"1d\""},
      {"abc", "time: invalid duration \"abc\""},
      {"-", "time: invalid duration \"-\""},
      {"9999999999999h", "time: invalid duration \"9999999999999h\""},
  };
  for (const auto& c : bad) {
    auto d = ParseDuration(c.text);
    ASSERT_FALSE(d.has_value()) << c.text;
    EXPECT_EQ(d.error().Message(), c.message);
  }
}

}  // namespace
}  // namespace platform
