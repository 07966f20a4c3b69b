// Text rendering and rounding of amounts.
//
// An amount is an int64_t with 6 implied decimals (1000000 is one currency unit). The text form is an
// optional "-", the integer digits (at least one, no separators), "." and the decimals. Every function
// works on the magnitude and writes the sign apart, so the whole range, INT64_MIN included, is rendered
// exactly and a negative amount that rounds to zero keeps its sign ("-0.00"). Halves round to even.
//
// `decimals` below 2 counts as 2; above 5 means all six decimals, unrounded.
//
// Thread safety: pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace NumberRounding {

// The amount with exactly 2 decimals, half to even: 0.015 and 0.025 both give "0.02".
std::string Round(std::int64_t amount);

// The amount with `decimals` decimals (2 to 5, half to even), or all 6 unrounded when `decimals` > 5.
// RoundToNDecimals(v, 2) == Round(v).
std::string RoundToNDecimals(std::int64_t amount, std::int64_t decimals);

// The amount rounded to `decimals` decimals (half to even), still in 6-decimal units; unchanged when
// `decimals` > 5. At the very ends of the range, where the rounded value would not fit an int64_t, the
// result is the nearest multiple of the rounding unit that fits (one unit nearer zero).
std::int64_t RoundToNDecimalsInt(std::int64_t amount, std::int64_t decimals);

// The amount with as many decimals as it needs, at least 2 and at most 6; never rounds.
std::string RoundToFullPrecision(std::int64_t amount);

}  // namespace NumberRounding
