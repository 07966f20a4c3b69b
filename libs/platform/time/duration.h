// Duration: a signed count of nanoseconds (the form records carry and the settings are read into),
// with its text form: an optional sign and numbers with units, such as "300ms", "1.5s", "1h30m0s".
//
// Thread safety: pure functions.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "libs/platform/errors/error.h"

namespace platform {

using Duration = std::chrono::nanoseconds;

// The canonical text: "0s" for zero; below one second a single unit ("1.5ms", "300µs", "12ns");
// otherwise hours, minutes and seconds with the zero leading parts left out ("1h30m0s", "5m0s", "2.5s").
std::string FormatDuration(Duration d);

// Reads an optional sign and one or more decimal numbers, each with an optional fraction and a unit out
// of "ns", "us" (or "µs"/"μs"), "ms", "s", "m", "h" ("1m30s", "1.5h", "-2s"); "0" alone is zero.
// Errors: `time: invalid duration "x"`, `time: missing unit in duration "1"`,
// `time: unknown unit "d" in duration "1d"`.
Result<Duration> ParseDuration(std::string_view text);

}  // namespace platform
