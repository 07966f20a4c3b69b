#include "libs/CommonLib/Decimal/decimal.h"

#include <cstdio>
#include <limits>
#include <string>

namespace Decimal {

const platform::Error ErrSyntax = platform::Error::New("invalid syntax");
const platform::Error ErrRange = platform::Error::New("value out of range");

namespace {

constexpr std::int64_t kUnit = 1000000;
constexpr std::size_t kDecimals = 6;

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0 when it is not one.
std::size_t utf8SequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length;
  std::uint32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  std::uint32_t codePoint = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  return codePoint < minimum || codePoint > 0x10FFFF || surrogate ? 0 : length;
}

// The text in double quotes with escapes, so that an error message stays one line of valid UTF-8
// whatever bytes the input held.
std::string quote(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    std::size_t consumed = 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else if (std::size_t length = c >= 0x80 ? utf8SequenceLength(text) : 0; length > 0) {
          out.append(text.substr(0, length));
          consumed = length;
        } else {
          char escaped[5];
          std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
          out += escaped;
        }
    }
    text.remove_prefix(consumed);
  }
  out += '"';
  return out;
}

platform::Error readingError(const platform::Error& kind, std::string_view text) {
  return platform::Error::Wrap(kind, "strconv.ParseInt: parsing " + quote(text));
}

}  // namespace

platform::Result<std::int64_t> ParseInt(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
  if (i == text.size()) return platform::Fail(readingError(ErrSyntax, text));
  const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return platform::Fail(readingError(ErrSyntax, text));
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (magnitude > (limit - digit) / 10) return platform::Fail(readingError(ErrRange, text));
    magnitude = magnitude * 10 + digit;
  }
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
  fraction.resize(kDecimals, '0');
  // A sign is no digit of a fraction: "1.-5" would otherwise read as 0.5.
  if (fraction[0] == '-' || fraction[0] == '+') return platform::Fail(readingError(ErrSyntax, fraction));
  const auto decimals = ParseInt(fraction);
  if (!decimals) return platform::Fail(decimals.error());
  // The sign belongs to the whole text: "-0.5" has an integer part that reads as plain 0.
  const bool negative = integerText.starts_with('-');
  const bool overflow = negative ? __builtin_sub_overflow(amount, *decimals, &amount)
                                 : __builtin_add_overflow(amount, *decimals, &amount);
  if (overflow) return platform::Fail(readingError(ErrRange, text));
  return amount;
}

}  // namespace Decimal
