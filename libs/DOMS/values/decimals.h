// Decimals of the forecourt controller's raw values, and their rendering as decimal text.
//
// The controller sends volumes, money amounts and prices as unscaled decimal digit texts ("12345" with
// 2 decimals is 123.45). `Format` puts the decimal point in; `Decimal::Parse` of the shared library then
// reads the text into a 6-decimal integer. `Format` validates nothing and never fails: a text that is no
// number stays no number, and the reader after it reports that. Decimals are at most `kMaxDecimals`: the
// replies that report them are refused beyond that, before any text is scaled.
//
// Thread safety: plain values and pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace DOMS {

// The most decimal places a raw value may have: a signed 64-bit integer carries 18 digits in full.
constexpr std::int64_t kMaxDecimals = 18;

// The raw value `unscaled` with `decimals` decimal places as text: white space around it trimmed, a
// leading "-" kept as the sign, leading zeros dropped, and the digits padded on the left with "0" so that
// at least one integer digit stands before the point. ("001234", 2) gives "12.34", ("5", 3) "0.005",
// ("-", 2) "-0.00", ("123", -1) "123". REQUIRES: decimals <= kMaxDecimals.
inline std::string Format(std::string_view unscaled, std::int64_t decimals) {
  constexpr std::string_view space = " \t\n\r\v\f";
  const auto first = unscaled.find_first_not_of(space);
  unscaled = first == std::string_view::npos ? std::string_view() : unscaled.substr(first);
  unscaled = unscaled.substr(0, unscaled.find_last_not_of(space) + 1);

  std::string sign;
  if (!unscaled.empty() && unscaled.front() == '-') {
    sign = "-";
    unscaled.remove_prefix(1);
  }
  const auto nonZero = unscaled.find_first_not_of('0');
  std::string digits(nonZero == std::string_view::npos ? std::string_view("0") : unscaled.substr(nonZero));
  if (decimals <= 0) return sign + digits;
  const auto n = static_cast<std::size_t>(decimals);
  if (digits.size() <= n) digits.insert(0, n + 1 - digits.size(), '0');
  return sign + digits.substr(0, digits.size() - n) + "." + digits.substr(digits.size() - n);
}

// The number of decimals of the controller's raw prices, volumes and money amounts.
struct Decimals {
  std::int64_t Price = 0;
  std::int64_t Volume = 0;
  std::int64_t Money = 0;

  std::string FormatPrice(std::string_view unscaled) const { return Format(unscaled, Price); }
  std::string FormatVolume(std::string_view unscaled) const { return Format(unscaled, Volume); }
  std::string FormatMoney(std::string_view unscaled) const { return Format(unscaled, Money); }

  friend bool operator==(const Decimals&, const Decimals&) = default;
};

}  // namespace DOMS
