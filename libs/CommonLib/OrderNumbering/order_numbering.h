// Order numbers: "#", the cash register's prefix, and a two-digit number that runs 01 to SequenceMax
// and starts again at 01 (sequence 1 is "#A01", 99 is "#A99", 100 is "#A01"). A sequence of 0 or less
// gives 01.
//
// Thread safety: pure function; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace OrderNumbering {

inline constexpr std::int64_t SequenceMax = 99;

std::string Format(std::string_view prefix, std::int64_t sequence);

}  // namespace OrderNumbering
