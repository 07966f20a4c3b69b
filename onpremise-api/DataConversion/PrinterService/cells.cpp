/*
 * Turns single values into the texts printed in report cells, with no state kept between calls.
 * Quantities and durations are worked out in integers, while dates and clock times come from the
 * fields of Civil() and pass through a local buffer. Money leaves its rounding to NumberRounding,
 * so the converters that call it share one rule.
 */
#include "onpremise-api/DataConversion/PrinterService/cells.h"

#include <cstdio>

#include "libs/CommonLib/NumberRounding/number_rounding.h"

namespace PrinterService::cells {

std::string Money(std::int64_t amount) { return NumberRounding::Round(amount); }

std::string Pieces(std::int64_t hundredths) {
  // Integer arithmetic gives exactly the shortest decimal of hundredths / 100, with no exponent form.
  const bool negative = hundredths < 0;
  // Negating in unsigned arithmetic keeps the smallest int64 value defined, where a signed
  // negation would overflow.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(hundredths) : static_cast<std::uint64_t>(hundredths);
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / 100);
  const std::uint64_t fraction = magnitude % 100;
  // A fraction of 50 gives one digit, ".5", and 5 gives ".05"; whole pieces get no point.
  if (fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return text;
}

std::string DateTime(const platform::Time& t) {
  const auto c = t.Civil();
  char text[40];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", c.day, c.month, c.year, c.hour, c.minute);
  return text;
}

std::string Date(const platform::Time& t) {
  const auto c = t.Civil();
  char text[24];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", c.day, c.month, c.year);
  return text;
}

std::string Clock(const platform::Time& t) {
  const auto c = t.Civil();
  char text[24];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", c.hour, c.minute, c.second);
  return text;
}

std::string Duration(platform::Duration d) {
  // The cast drops part of a second; 29103 seconds then split into 8 hours, 5 minutes and 3
  // seconds.
  const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

PrintService::TimePeriod Period(const DataStructures::TimePeriod& period) {
  PrintService::TimePeriod out;
  out.set_start_time(period.StartTime);
  out.set_end_time(period.EndTime);
  return out;
}

}  // namespace PrinterService::cells
