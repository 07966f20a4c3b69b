#include "libs/CommonLib/NumberRounding/number_rounding.h"

#include <limits>

namespace NumberRounding {
namespace {

constexpr std::size_t kDecimals = 6;

// |amount| as unsigned, so that INT64_MIN has a magnitude too.
std::uint64_t magnitude(std::int64_t amount) {
  return amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
}

std::uint64_t powerOfTen(std::int64_t exponent) {
  std::uint64_t result = 1;
  while (exponent-- > 0) result *= 10;
  return result;
}

// The digits of `value` padded with leading zeros to at least 7, so that one integer digit always
// stands before the six decimals.
std::string paddedDigits(std::uint64_t value) {
  std::string digits = std::to_string(value);
  if (digits.size() < kDecimals + 1) digits.insert(0, kDecimals + 1 - digits.size(), '0');
  return digits;
}

// Sign, integer digits, "." and the first `decimals` of the six decimals of `digits`.
std::string compose(bool negative, const std::string& digits, std::size_t decimals) {
  const std::size_t point = digits.size() - kDecimals;
  std::string text;
  text.reserve(digits.size() + 2);
  if (negative) text += '-';
  text.append(digits, 0, point);
  text += '.';
  text.append(digits, point, decimals);
  return text;
}

// REQUIRES: 2 <= decimals <= 5.
std::string roundedText(std::int64_t amount, std::int64_t decimals) {
  const std::uint64_t half = 5000 / powerOfTen(decimals - 2);
  // magnitude + half cannot wrap: the magnitude is at most 2^63.
  std::string digits = paddedDigits(magnitude(amount) + half);
  const std::size_t lastKept = digits.size() - kDecimals + static_cast<std::size_t>(decimals) - 1;
  // All dropped digits zero after adding the half means the input sat exactly on a half; adding it
  // rounded away from zero, so an odd kept digit goes back down to the even neighbour.
  const bool exactHalf = digits.find_first_not_of('0', lastKept + 1) == std::string::npos;
  if (exactHalf && (digits[lastKept] - '0') % 2 == 1) --digits[lastKept];
  return compose(amount < 0, digits, static_cast<std::size_t>(decimals));
}

}  // namespace

std::string Round(std::int64_t amount) { return roundedText(amount, 2); }

std::string RoundToNDecimals(std::int64_t amount, std::int64_t decimals) {
  if (decimals > 5) return compose(amount < 0, paddedDigits(magnitude(amount)), kDecimals);
  return roundedText(amount, decimals < 2 ? 2 : decimals);
}

std::int64_t RoundToNDecimalsInt(std::int64_t amount, std::int64_t decimals) {
  if (decimals > 5) return amount;
  if (decimals < 2) decimals = 2;
  const std::uint64_t unit = powerOfTen(6 - decimals);
  const std::uint64_t shifted = magnitude(amount) + unit / 2;
  std::uint64_t units = shifted / unit;
  if (shifted % unit == 0 && units % 2 == 1) --units;
  const std::uint64_t limit = amount < 0
                                  ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1
                                  : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (units > limit / unit) units = limit / unit;
  const std::uint64_t rounded = units * unit;
  // Unsigned-to-signed conversion is modular, so 0 - 2^63 lands on INT64_MIN without overflow.
  return amount < 0 ? static_cast<std::int64_t>(0 - rounded) : static_cast<std::int64_t>(rounded);
}

std::string RoundToFullPrecision(std::int64_t amount) {
  std::uint64_t rest = magnitude(amount);
  if (rest == 0) return RoundToNDecimals(0, 2);
  std::int64_t trailingZeros = 0;
  while (rest % 10 == 0) {
    rest /= 10;
    ++trailingZeros;
  }
  return RoundToNDecimals(amount, trailingZeros <= 6 ? 6 - trailingZeros : 0);
}

}  // namespace NumberRounding
