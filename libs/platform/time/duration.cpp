#include "libs/platform/time/duration.h"

#include <cstdint>
#include <limits>

namespace platform {

namespace {

// Writes v/10^prec with trailing fraction zeros dropped into buf ending at w; returns the new start.
// Used for the sub-second units and for seconds.
int fmtFrac(char* buf, int w, std::uint64_t& v, int prec) {
  bool print = false;
  for (int i = 0; i < prec; ++i) {
    const int digit = static_cast<int>(v % 10);
    print = print || digit != 0;
    if (print) buf[--w] = static_cast<char>('0' + digit);
    v /= 10;
  }
  if (print) buf[--w] = '.';
  return w;
}

int fmtInt(char* buf, int w, std::uint64_t v) {
  if (v == 0) {
    buf[--w] = '0';
    return w;
  }
  while (v > 0) {
    buf[--w] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return w;
}

Error invalid(std::string_view text) { return Error::New("time: invalid duration \"" + std::string(text) + "\""); }

}  // namespace

std::string FormatDuration(Duration d) {
  char buf[32];
  int w = sizeof buf;
  const std::int64_t n = d.count();
  const bool negative = n < 0;
  std::uint64_t u = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  if (u < 1000000000ULL) {
    if (u == 0) return "0s";
    int prec = 0;
    const char* unit;
    if (u < 1000ULL) {
      unit = "ns";
    } else if (u < 1000000ULL) {
      prec = 3;
      unit = "\xC2\xB5s";  // micro sign
    } else {
      prec = 6;
      unit = "ms";
    }
    const std::string_view unitText(unit);
    w -= static_cast<int>(unitText.size());
    unitText.copy(buf + w, unitText.size());
    w = fmtFrac(buf, w, u, prec);
    w = fmtInt(buf, w, u);
  } else {
    buf[--w] = 's';
    w = fmtFrac(buf, w, u, 9);
    w = fmtInt(buf, w, u % 60);
    u /= 60;
    if (u > 0) {
      buf[--w] = 'm';
      w = fmtInt(buf, w, u % 60);
      u /= 60;
      if (u > 0) {
        buf[--w] = 'h';
        w = fmtInt(buf, w, u);
      }
    }
  }
  if (negative) buf[--w] = '-';
  return std::string(buf + w, sizeof buf - w);
}

Result<Duration> ParseDuration(std::string_view text) {
  const std::string_view orig = text;
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text == "0") return Duration(0);
  if (text.empty()) return Fail(invalid(orig));

  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t total = 0;
  while (!text.empty()) {
    if (!(text[0] == '.' || (text[0] >= '0' && text[0] <= '9'))) return Fail(invalid(orig));
    // Integer part.
    std::uint64_t v = 0;
    std::size_t i = 0;
    bool overflow = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (v > (kMax - (text[i] - '0')) / 10) overflow = true;
      v = v * 10 + static_cast<std::uint64_t>(text[i] - '0');
      ++i;
    }
    if (overflow) return Fail(invalid(orig));
    const bool hadInt = i > 0;
    text.remove_prefix(i);
    // Fraction part, kept as f / scale.
    std::uint64_t f = 0;
    double scale = 1;
    bool hadFrac = false;
    if (!text.empty() && text[0] == '.') {
      text.remove_prefix(1);
      i = 0;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (f <= (kMax - 9) / 10) {
          f = f * 10 + static_cast<std::uint64_t>(text[i] - '0');
          scale *= 10;
        }
        ++i;
      }
      hadFrac = i > 0;
      text.remove_prefix(i);
    }
    if (!hadInt && !hadFrac) return Fail(invalid(orig));
    // Unit.
    i = 0;
    while (i < text.size() && text[i] != '.' && !(text[i] >= '0' && text[i] <= '9')) ++i;
    if (i == 0) return Fail(Error::New("time: missing unit in duration \"" + std::string(orig) + "\""));
    const std::string_view unit = text.substr(0, i);
    text.remove_prefix(i);
    std::uint64_t unitNs;
    if (unit == "ns") unitNs = 1;
    else if (unit == "us" || unit == "\xC2\xB5s" || unit == "\xCE\xBCs") unitNs = 1000;
    else if (unit == "ms") unitNs = 1000000;
    else if (unit == "s") unitNs = 1000000000;
    else if (unit == "m") unitNs = 60ULL * 1000000000;
    else if (unit == "h") unitNs = 3600ULL * 1000000000;
    else return Fail(Error::New("time: unknown unit \"" + std::string(unit) + "\" in duration \"" + std::string(orig) + "\""));
    if (v > kMax / unitNs) return Fail(invalid(orig));
    v *= unitNs;
    if (f > 0) {
      v += static_cast<std::uint64_t>(static_cast<double>(f) * (static_cast<double>(unitNs) / scale));
      if (v > kMax) return Fail(invalid(orig));
    }
    total += v;
    if (total > kMax) return Fail(invalid(orig));
  }
  const auto signedTotal = static_cast<std::int64_t>(total);
  return Duration(negative ? -signedTotal : signedTotal);
}

}  // namespace platform
