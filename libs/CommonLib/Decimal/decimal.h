// Reading decimal text into an amount (int64_t with 6 implied decimals).
//
// The text is split at ".". The integer part is a strict base-10 int64 ("+" or "-" allowed, digits only,
// nothing else); the fraction, when the text has exactly one ".", is cut to six digits (never rounded) or
// padded with "0" ("1." is 1.000000). A text with two or more points reads only its integer part, without
// error ("1.2.3" is 1.000000). A leading "-" makes the whole amount negative ("-0.5" is -0.500000).
//
// Errors, with the value 0, read like a strict int64 parser's and are recognised with Is():
//   ErrSyntax  'strconv.ParseInt: parsing "abc": invalid syntax' (empty integer part as in ".5", letters,
//              white space, a sign in the fraction);
//   ErrRange   'strconv.ParseInt: parsing "...": value out of range' (an integer part that does not fit
//              an int64, or an amount outside -9223372036854.775808 .. 9223372036854.775807; the latter
//              quotes the whole text).
//
// Thread safety: pure function; safe from any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "libs/platform/errors/error.h"

namespace Decimal {

extern const platform::Error ErrSyntax;  // "invalid syntax"
extern const platform::Error ErrRange;   // "value out of range"

platform::Result<std::int64_t> Parse(std::string_view text);

// A strict base-10 int64: an optional "+" or "-", then one or more ASCII digits; the errors above.
platform::Result<std::int64_t> ParseInt(std::string_view text);

}  // namespace Decimal
