/*
 * Converts instants to calendar dates and text and back, and decides which zone the process calls
 * local. An instant is held as whole seconds since 1970 plus a nanosecond part in 0..999999999,
 * before 1970 too, so splits of negative values round down through floorDiv. On the way out the
 * zone's offset is added to the seconds and the sum is cut into days and a second of the day; Date
 * and Parse go the other way through daysFromCivil and subtract the offset. Zone::Local,
 * ResolveLocalZone and Zone::Load call one another, so the name "Local" must not go from the
 * resolver back to Load.
 */
#include "libs/platform/time/time.h"

#include <date/tz.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <limits>

#include "libs/platform/log/log.h"

namespace platform {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Rounds towards negative infinity where `/` rounds towards zero: floorDiv(-1, 86400) is -1, not
// 0. With a positive b, a - q * b then lies in 0..b-1, which the callers use as second of the day,
// month index or nanosecond part.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month may be any value; it carries over).
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // Normalise the month into 1..12 first.
  y += floorDiv(m - 1, 12);
  // Month 13 becomes month 1 with the year already raised by one; month 0 becomes 12 of the year
  // before.
  m = m - 1 - floorDiv(m - 1, 12) * 12 + 1;
  // Years are counted from March here, so January and February belong to the year before and the
  // leap day comes last, where it shifts no other month.
  y -= m <= 2;
  const std::int64_t era = floorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  // (153 * n + 2) / 5 is the number of days before the nth month after March: 0 for March, 31 for
  // April, 61 for May.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 Gregorian years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, again with years that begin in March. For z = 0 the era is 4, the
// year of the era 369 and the day of the year 306, which is month 10 after March: January 1, so
// the year goes from 1969 to 1970.
void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

bool isLeap(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }
// m must be in 1..12, since it indexes the table; Parse tests the month before it calls this.
int daysIn(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

Error parseError(std::string_view text) {
  return Error::New("parsing time \"" + std::string(text) + "\" as RFC 3339: invalid date-time");
}

// Reads exactly n ASCII digits, with no sign or space accepted. When it fails, `out` may already
// have been overwritten.
bool digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
  if (at + n > s.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

// Writes two digits without a NUL and returns the place after them; v must be in 0..99.
char* put2(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
  return p + 2;
}

}  // namespace

// ---- Zone ----

Zone Zone::Fixed(int offsetSeconds) {
  // tz_ stays null, which is how OffsetAt tells a fixed offset from a named zone. Fixed(0)
  // therefore equals UTC.
  Zone z;
  z.offset_ = offsetSeconds;
  return z;
}

Result<Zone> Zone::Load(std::string_view name) {
  if (name.empty() || name == "UTC") return Zone();
  if (name == "Local") return Local();
  try {
    Zone z;
    // locate_zone throws for a name it does not know, and the catch below turns that into an error
    // result. The pointer is borrowed from the library's database, so copies of a Zone share it
    // and compare equal.
    z.tz_ = date::locate_zone(name);
    return z;
  } catch (const std::exception&) {
    return Fail("unknown time zone " + std::string(name));
  }
}

Zone Zone::Local() {
  // The lambda runs once, at the first call, so a later change of TZ has no effect on the zone or
  // the warning.
  static const Zone local = [] {
    const char* tz = std::getenv("TZ");
    LocalZone resolved = ResolveLocalZone(tz != nullptr ? std::optional<std::string_view>(tz) : std::nullopt);
    if (!resolved.warning.empty()) {
      log::Out(resolved.warning);
    }
    return resolved.zone;
  }();
  return local;
}

LocalZone ResolveLocalZone(std::optional<std::string_view> tz) {
  if (!tz) {
    try {
      // A failing current_zone() throws, and the handler answers with UTC and a warning that
      // carries the reason.
      return {Zone::Load(date::current_zone()->name()).value(), {}};
    } catch (const std::exception& e) {
      return {Zone(), std::string("local time zone: the system's zone could not be read (") + e.what() +
                          "); local time is UTC"};
    }
  }
  // The C library's rules: one leading ':' is dropped, and nothing left means UTC.
  std::string_view name = *tz;
  if (name.starts_with(':')) name.remove_prefix(1);
  if (name.empty()) return {Zone(), {}};
  // "Local" is Load's name for this very zone, not a zone of the database.
  if (name != "Local") {
    // Load("Local") would call Zone::Local() again while its static is still being initialised,
    // hence the test above. An unknown name falls through to the warning.
    if (auto zone = Zone::Load(name)) return {*zone, {}};
  }
  // The value comes from outside: it is quoted with anything unprintable replaced, to stay one line.
  std::string quoted;
  // Bytes above 127 become '?' whether char is signed or not: they are either below ' ' or above
  // '~'. The text quoted is the whole value, with its leading ':'.
  for (const char c : *tz) quoted += c >= ' ' && c <= '~' ? c : '?';
  return {Zone(), "local time zone: TZ=\"" + quoted + "\" names no known time zone; local time is UTC"};
}

std::string Zone::Name() const {
  if (tz_ != nullptr) return std::string(tz_->name());
  return offset_ == 0 ? "UTC" : "";
}

int Zone::OffsetAt(std::int64_t unixSeconds) const {
  if (tz_ == nullptr) return offset_;
  const auto info = tz_->get_info(date::sys_seconds(std::chrono::seconds(unixSeconds)));
  return static_cast<int>(info.offset.count());
}

// ---- Time ----

Time Time::Now() {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch()).count();
  return Time(floorDiv(ns, 1000000000), static_cast<int>(ns - floorDiv(ns, 1000000000) * 1000000000), Zone::Local());
}

Time Time::Unix(std::int64_t seconds, std::int64_t nanoseconds, Zone zone) {
  // Brings any nanosecond count into range: -1 gives a carry of -1, so the second goes back by one
  // and the nanoseconds become 999999999.
  if (nanoseconds < 0 || nanoseconds >= 1000000000) {
    const std::int64_t carry = floorDiv(nanoseconds, 1000000000);
    seconds += carry;
    nanoseconds -= carry * 1000000000;
  }
  return Time(seconds, static_cast<int>(nanoseconds), zone);
}

Time Time::UnixMilli(std::int64_t ms, Zone zone) {
  return Unix(floorDiv(ms, 1000), (ms - floorDiv(ms, 1000) * 1000) * 1000000, zone);
}

// Since nanos_ is never negative, adding it is right before 1970 too: one millisecond before the
// epoch is -1 * 1000 + 999 = -1.
std::int64_t Time::UnixMilli() const { return seconds_ * 1000 + nanos_ / 1000000; }
std::int64_t Time::UnixNano() const { return seconds_ * 1000000000 + nanos_; }

Time Time::Date(int year, int month, int day, int hour, int minute, int second, int nanosecond, Zone zone) {
  std::int64_t ns = nanosecond;
  std::int64_t sec = second + floorDiv(ns, 1000000000);
  ns -= floorDiv(ns, 1000000000) * 1000000000;
  // The day is added as a plain count after the first of the month, so day 0 is the last day of
  // the month before and February 31 runs on into March.
  const std::int64_t local =
      daysFromCivil(year, month, 1) * kSecondsPerDay + (static_cast<std::int64_t>(day) - 1) * kSecondsPerDay +
      static_cast<std::int64_t>(hour) * 3600 + static_cast<std::int64_t>(minute) * 60 + sec;
  // Guess the offset from the wall clock read as UTC, then correct it once at the resulting instant.
  int offset = zone.OffsetAt(local);
  std::int64_t unix = local - offset;
  const int actual = zone.OffsetAt(unix);
  // A repeated hour shows the effect: 02:30 on 2024-10-27 in Ljubljana, read as UTC, already has
  // the winter offset of +1h, so the result is the second 02:30, not the first.
  if (actual != offset) unix = local - actual;
  return Time(unix, static_cast<int>(ns), zone);
}

CivilTime Time::Civil() const {
  const std::int64_t local = seconds_ + zone_.OffsetAt(seconds_);
  const std::int64_t days = floorDiv(local, kSecondsPerDay);
  const std::int64_t rem = local - days * kSecondsPerDay;
  CivilTime c;
  civilFromDays(days, c.year, c.month, c.day);
  c.hour = static_cast<int>(rem / 3600);
  c.minute = static_cast<int>(rem / 60 % 60);
  c.second = static_cast<int>(rem % 60);
  c.nanosecond = nanos_;
  c.weekday = static_cast<int>((days + 4) - floorDiv(days + 4, 7) * 7);  // 1970-01-01 was a Thursday
  return c;
}

// n % 1000000000 has the sign of n, so the sum lies between -999999999 and 1999999998 and a single
// step up or down brings it back into range.
Time Time::Add(Duration d) const {
  const std::int64_t n = d.count();
  std::int64_t sec = seconds_ + n / 1000000000;
  std::int64_t ns = nanos_ + n % 1000000000;
  if (ns >= 1000000000) {
    ++sec;
    ns -= 1000000000;
  } else if (ns < 0) {
    --sec;
    ns += 1000000000;
  }
  return Time(sec, static_cast<int>(ns), zone_);
}

// Works on the wall clock, not on elapsed time: a day added across a daylight-saving change keeps
// the hour, and Date looks the offset up afresh.
Time Time::AddDate(int years, int months, int days) const {
  const CivilTime c = Civil();
  return Date(c.year + years, c.month + months, c.day + days, c.hour, c.minute, c.second, c.nanosecond, zone_);
}

Duration Time::Sub(const Time& other) const {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const std::int64_t ds = seconds_ - other.seconds_;
  const std::int64_t dn = nanos_ - other.nanos_;
  // |ds| below 9.2e9 seconds fits once multiplied; beyond that the result saturates.
  if (ds > kMax / 1000000000 - 1) return Duration(kMax);
  // The limits stop one second short of the quotient, 9223372036, which leaves room for dn, itself
  // just under a second either way.
  if (ds < kMin / 1000000000 + 1) return Duration(kMin);
  return Duration(ds * 1000000000 + dn);
}

// Writes no NUL; the caller uses the returned end. The offset is looked up once, so the clock
// digits and the suffix agree.
char* Time::FormatTo(char* p, int* yearOut) const {
  const int offset = zone_.OffsetAt(seconds_);
  const std::int64_t local = seconds_ + offset;
  const std::int64_t days = floorDiv(local, kSecondsPerDay);
  const int rem = static_cast<int>(local - days * kSecondsPerDay);
  int year, month, day;
  civilFromDays(days, year, month, day);
  if (yearOut != nullptr) *yearOut = year;
  if (year >= 0 && year <= 9999) {
    p = put2(p, year / 100);
    p = put2(p, year % 100);
  } else {
    p += std::snprintf(p, 16, "%d", year);
  }
  *p++ = '-';
  p = put2(p, month);
  *p++ = '-';
  p = put2(p, day);
  *p++ = 'T';
  p = put2(p, rem / 3600);
  *p++ = ':';
  p = put2(p, rem / 60 % 60);
  *p++ = ':';
  p = put2(p, rem % 60);
  if (nanos_ != 0) {
    char frac[9];
    int n = nanos_;
    for (int i = 8; i >= 0; --i) {
      frac[i] = static_cast<char>('0' + n % 10);
      n /= 10;
    }
    // nanos_ is not zero here, so trimming stops at some digit: 250000000 is cut to "25".
    int len = 9;
    while (frac[len - 1] == '0') --len;
    *p++ = '.';
    for (int i = 0; i < len; ++i) *p++ = frac[i];
  }
  if (offset == 0) {
    *p++ = 'Z';
  } else {
    const int abs = offset < 0 ? -offset : offset;
    *p++ = offset < 0 ? '-' : '+';
    p = put2(p, abs / 3600);
    *p++ = ':';
    p = put2(p, abs / 60 % 60);
  }
  return p;
}

void Time::AppendFormat(std::string& out) const {
  char buf[kMaxFormatLength];
  // FormatTo fills buf while the arguments are evaluated, before append copies the range.
  out.append(buf, FormatTo(buf));
}

std::size_t Time::Strftime(char* out, std::size_t size, const char* format) const {
  const CivilTime c = Civil();
  std::tm fields{};
  fields.tm_year = c.year - 1900;
  fields.tm_mon = c.month - 1;
  fields.tm_mday = c.day;
  fields.tm_hour = c.hour;
  fields.tm_min = c.minute;
  fields.tm_sec = c.second;
  fields.tm_wday = c.weekday;
  // tm_yday counts from 0, so December 31 of a leap year is 365.
  fields.tm_yday = static_cast<int>(daysFromCivil(c.year, c.month, c.day) - daysFromCivil(c.year, 1, 1));
  // Unknown daylight saving and no zone name: strftime then writes nothing for %z and %Z instead of
  // reading the C library's own idea of the zone.
  fields.tm_isdst = -1;
  return std::strftime(out, size, format, &fields);
}

std::string Time::Format() const {
  std::string out;
  AppendFormat(out);
  return out;
}

Result<Time> Time::Parse(std::string_view s) {
  int year, month, day, hour, minute, second;
  // The length test comes before the first s[...], so the fixed positions can be read; 20 is the
  // 19 characters of date and clock plus at least a "Z".
  if (!digits(s, 0, 4, year) || s.size() < 20 || s[4] != '-' || !digits(s, 5, 2, month) || s[7] != '-' ||
      !digits(s, 8, 2, day) || s[10] != 'T' || !digits(s, 11, 2, hour) || s[13] != ':' ||
      !digits(s, 14, 2, minute) || s[16] != ':' || !digits(s, 17, 2, second)) {
    return Fail(parseError(s));
  }
  if (month < 1 || month > 12 || day < 1 || day > daysIn(year, month) || hour > 23 || minute > 59 || second > 59) {
    return Fail(Error::New("parsing time \"" + std::string(s) + "\": field out of range"));
  }
  std::size_t at = 19;
  int nanos = 0;
  if (at < s.size() && s[at] == '.') {
    ++at;
    const std::size_t start = at;
    int scale = 100000000;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
      // After nine digits scale has reached 0, so further digits are read over but add nothing.
      nanos += (s[at] - '0') * scale;
      scale /= 10;
      ++at;
    }
    if (at == start) return Fail(parseError(s));
  }
  int offset = 0;
  if (at < s.size() && s[at] == 'Z' && at + 1 == s.size()) {
    offset = 0;
  } else if (at + 6 == s.size() && (s[at] == '+' || s[at] == '-') && s[at + 3] == ':') {
    int oh, om;
    if (!digits(s, at + 1, 2, oh) || !digits(s, at + 4, 2, om) || oh > 23 || om > 59) return Fail(parseError(s));
    // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800.
    offset = (oh * 3600 + om * 60) * (s[at] == '-' ? -1 : 1);
  } else {
    return Fail(parseError(s));
  }
  const std::int64_t local = daysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
  // The clock read is local, so the offset is subtracted to get the instant. "+00:00" gives plain
  // UTC and is formatted back as "Z".
  return Time(local - offset, nanos, offset == 0 ? Zone() : Zone::Fixed(offset));
}

}  // namespace platform
