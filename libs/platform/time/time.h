// Time: an instant with nanosecond precision together with the zone it is seen in.
//
// Records keep the zone because store keys are written as RFC 3339 text in the value's own zone, and
// business days are cut in the cash register's zone. Comparison (==, <, ...) is by instant only; two
// values of one instant in different zones compare equal but format differently.
//
// The zero value is 0001-01-01T00:00:00Z, the "never" of records and answers.
//
// Zones are UTC, a fixed offset (what a parsed "+02:00" gives) or a named IANA zone from the system's
// time-zone database, whose offset follows daylight-saving rules. The process's local zone is decided in
// one place, Zone::Local(); whatever reads local time (Time::Now, business days, console time stamps,
// the fiscal codes) takes it from there, so that all of them agree.
//
// Thread safety: Time and Zone are plain values; the zone database and the local zone are each resolved
// once, thread-safely.
#pragma once

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "libs/platform/errors/error.h"
#include "libs/platform/time/duration.h"

namespace date {
class time_zone;
}

namespace platform {

class Zone {
 public:
  Zone() = default;  // UTC
  static Zone UTC() { return Zone(); }
  static Zone Fixed(int offsetSeconds);
  // An IANA zone such as "Europe/Ljubljana". "" and "UTC" give UTC, "Local" the local zone (Local()).
  static Result<Zone> Load(std::string_view name);
  // The process's local zone, as the C library reads it: the zone that TZ names when TZ is set (with or
  // without a leading ':'; set but empty means UTC), else the system's zone file. Resolved at the first
  // call, once per process (ResolveLocalZone of the TZ seen then); when that gives a warning, the first
  // call prints it as one line on stdout.
  static Zone Local();

  // "UTC" for UTC, the IANA name for a named zone, "" for a fixed offset.
  std::string Name() const;
  // Seconds east of UTC at the given instant (seconds since the Unix epoch).
  int OffsetAt(std::int64_t unixSeconds) const;
  bool IsUTC() const { return tz_ == nullptr && offset_ == 0; }

  friend bool operator==(const Zone&, const Zone&) = default;

 private:
  const date::time_zone* tz_ = nullptr;
  int offset_ = 0;
};

// What Zone::Local() is for a value of TZ (nothing: TZ is unset), and the warning to give when the value
// names no known zone or the system's zone cannot be read; the zone is then UTC, as in the C library.
// Reads no environment.
struct LocalZone {
  Zone zone;
  std::string warning;  // empty when the value was understood
};
LocalZone ResolveLocalZone(std::optional<std::string_view> tz);

// Calendar fields of a time as read in its zone. Weekday: 0 = Sunday ... 6 = Saturday.
struct CivilTime {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, nanosecond = 0, weekday = 1;
};

class Time {
 public:
  Time() = default;  // the zero time, in UTC

  static Time Now();  // in the machine's zone
  static Time Unix(std::int64_t seconds, std::int64_t nanoseconds = 0, Zone zone = Zone());
  static Time UnixMilli(std::int64_t milliseconds, Zone zone = Zone());
  // The time of the given wall clock in `zone`. Fields out of their range carry over (month 13 is
  // January of the next year, minute -1 the last minute of the previous hour). A wall clock that a
  // daylight-saving change skips or repeats resolves to one of the instants around it.
  static Time Date(int year, int month, int day, int hour, int minute, int second, int nanosecond, Zone zone);

  // Reads RFC 3339 text: "2024-03-01T09:05:00Z", "2024-03-01T09:05:00.5+01:00" (one to nine fraction
  // digits; more are cut). "Z" gives UTC, an offset gives a fixed zone.
  static Result<Time> Parse(std::string_view text);

  std::int64_t Unix() const { return seconds_; }
  std::int64_t UnixMilli() const;
  std::int64_t UnixNano() const;
  int Nanosecond() const { return nanos_; }
  const Zone& Location() const { return zone_; }
  int Offset() const { return zone_.OffsetAt(seconds_); }
  bool IsZero() const { return seconds_ == kZeroUnix && nanos_ == 0; }

  Time In(Zone zone) const { return Time(seconds_, nanos_, zone); }
  Time UTC() const { return In(Zone()); }
  CivilTime Civil() const;

  Time Add(Duration d) const;
  Time AddDate(int years, int months, int days) const;
  // The span from `other` to this time, saturating at the ends of the Duration range.
  Duration Sub(const Time& other) const;
  bool Before(const Time& other) const { return *this < other; }
  bool After(const Time& other) const { return *this > other; }

  // RFC 3339 in the value's zone with the fraction's trailing zeros removed (no point when the fraction
  // is zero): "2024-03-01T09:05:00.25+01:00", "0001-01-01T00:00:00Z".
  std::string Format() const;
  void AppendFormat(std::string& out) const;
  // The wall clock in the value's zone written with a strftime format: its date and clock conversions
  // ("%Y-%m-%d %H:%M:%S"); the zone conversions %z and %Z write nothing. Returns the length written,
  // 0 when the text does not fit in `size` bytes with its terminating NUL.
  std::size_t Strftime(char* out, std::size_t size, const char* format) const;
  // Writes the same text at `dst` (at most kMaxFormatLength bytes) and returns its end; `year`, when
  // given, receives the year as written.
  static constexpr std::size_t kMaxFormatLength = 48;
  char* FormatTo(char* dst, int* year = nullptr) const;

  friend bool operator==(const Time& a, const Time& b) { return a.seconds_ == b.seconds_ && a.nanos_ == b.nanos_; }
  friend std::strong_ordering operator<=>(const Time& a, const Time& b) {
    if (auto c = a.seconds_ <=> b.seconds_; c != 0) return c;
    return a.nanos_ <=> b.nanos_;
  }

  // Seconds since the Unix epoch of 0001-01-01T00:00:00Z.
  static constexpr std::int64_t kZeroUnix = -62135596800;

 private:
  Time(std::int64_t seconds, int nanos, Zone zone) : seconds_(seconds), nanos_(nanos), zone_(zone) {}

  std::int64_t seconds_ = kZeroUnix;
  int nanos_ = 0;  // 0 .. 999999999
  Zone zone_;
};

}  // namespace platform
