// Texts the previews write for times and spans. Thread safety: pure functions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "libs/platform/time/time.h"
#include "onpremise-api/foundation/HTMLGenerator/header.h"

namespace Logic::preview {

// A column spec with its name, and its footer and the text after every cell where it has them.
inline HTMLGenerator::Header column(std::string name, std::string footer = {}, std::string append = {}) {
  HTMLGenerator::Header header;
  header.Name = std::move(name);
  header.Footer = std::move(footer);
  header.Append = std::move(append);
  return header;
}

// The texts joined in order (a plain chain of + trips a false alarm of the compiler here).
template <class... Texts>
std::string join(const Texts&... texts) {
  std::string out;
  (out.append(texts), ...);
  return out;
}

// day.month.year of `t` read in its own zone: 10.05.2024.
inline std::string dayMonthYear(const platform::Time& t) {
  const auto c = t.Civil();
  char text[24];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", c.day, c.month, c.year);
  return text;
}

// hours:minutes, or hours:minutes:seconds, of `t` read in its own zone.
inline std::string clockText(const platform::Time& t, bool withSeconds) {
  const auto c = t.Civil();
  char text[16];
  if (withSeconds) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", c.hour, c.minute, c.second);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d", c.hour, c.minute);
  }
  return text;
}

// day.month.year, a blank and the clock of `t` read in its own zone.
inline std::string dateAndClock(const platform::Time& t, bool withSeconds) {
  return join(dayMonthYear(t), " ", clockText(t, withSeconds));
}

// A span of nanoseconds as whole hours (as many digits as they take), minutes and seconds: 25:03:04.
// Each part is truncated toward zero; a negative span keeps its minus on the hours.
inline std::string hoursMinutesSeconds(std::int64_t nanoseconds) {
  const std::int64_t seconds = nanoseconds / 1000000000;
  const std::int64_t hours = seconds / 3600;
  const auto minutes = static_cast<int>(seconds / 60 % 60);
  const auto rest = static_cast<int>(seconds % 60);
  char text[40];
  std::snprintf(text, sizeof text, "%02lld:%02d:%02d", static_cast<long long>(hours), minutes < 0 ? -minutes : minutes,
                rest < 0 ? -rest : rest);
  return text;
}

}  // namespace Logic::preview
