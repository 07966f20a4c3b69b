/*
 * Turns decimal text into a scaled integer with two calls of ParseInt, one over the integer part
 * and one over a six-digit fraction. ParseInt checks the range digit by digit, and Parse adds
 * overflow checks for the scaling and for joining the two parts. Failures are built by
 * readingError, so they wrap ErrSyntax or ErrRange and quote the piece of text being read.
 */
#include "libs/CommonLib/Decimal/decimal.h"

#include <limits>
#include <string>

#include "libs/platform/errors/quote.h"

namespace Decimal {

const platform::Error ErrSyntax = platform::Error::New("invalid syntax");
const platform::Error ErrRange = platform::Error::New("value out of range");

namespace {

constexpr std::int64_t kUnit = 1000000;
constexpr std::size_t kDecimals = 6;

platform::Error readingError(const platform::Error& kind, std::string_view text) {
  return platform::Error::Wrap(kind, "strconv.ParseInt: parsing " + platform::Quote(text));
}

}  // namespace

platform::Result<std::int64_t> ParseInt(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
  if (i == text.size()) return platform::Fail(readingError(ErrSyntax, text));
  // The negative side reaches one further, so "-9223372036854775808" passes while the same digits
  // without the sign are out of range.
  const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return platform::Fail(readingError(ErrSyntax, text));
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so magnitude * 10 + digit can't exceed limit.
    if (magnitude > (limit - digit) / 10) return platform::Fail(readingError(ErrRange, text));
    magnitude = magnitude * 10 + digit;
  }
  // Negated while unsigned, because a magnitude of 2^63 has no positive int64 to negate.
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

platform::Result<std::int64_t> Parse(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view integerText = text.substr(0, point);
  const auto integer = ParseInt(integerText);
  if (!integer) return platform::Fail(integer.error());
  std::int64_t amount;
  if (__builtin_mul_overflow(*integer, kUnit, &amount)) return platform::Fail(readingError(ErrRange, text));
  if (point == std::string_view::npos) return amount;
  const std::string_view fractionText = text.substr(point + 1);
  if (fractionText.find('.') != std::string_view::npos) return amount;

  std::string fraction(fractionText.substr(0, kDecimals));
  // Right padding gives each digit its place value: "345" becomes "345000", so "12.345" is
  // 12000000 + 345000.
  fraction.resize(kDecimals, '0');
  // A sign is no digit of a fraction: "1.-5" would otherwise read as 0.5.
  if (fraction[0] == '-' || fraction[0] == '+') return platform::Fail(readingError(ErrSyntax, fraction));
  const auto decimals = ParseInt(fraction);
  if (!decimals) return platform::Fail(decimals.error());
  // The sign belongs to the whole text: "-0.5" has an integer part that reads as plain 0.
  const bool negative = integerText.starts_with('-');
  // The fraction moves the amount away from zero: "-1.5" is -1000000 - 500000.
  const bool overflow = negative ? __builtin_sub_overflow(amount, *decimals, &amount)
                                 : __builtin_add_overflow(amount, *decimals, &amount);
  if (overflow) return platform::Fail(readingError(ErrRange, text));
  return amount;
}

}  // namespace Decimal
