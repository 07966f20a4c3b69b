/*
 * Converts between bytes and padded base64 text. Encoding packs three bytes into a 24-bit number
 * and cuts it into four 6-bit digits; decoding gathers digits in an accumulator and emits three
 * bytes whenever four have arrived. Both directions use kAlphabet, from which the decoding table
 * is derived at compile time.
 */
#include "libs/platform/json/base64.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr auto kValues = [] {
  std::array<std::int8_t, 256> t{};
  t.fill(-1);
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return t;
}();

Error illegal(std::size_t at) { return Error::New("illegal base64 data at input byte " + std::to_string(at)); }
}  // namespace

std::string Base64Encode(std::string_view in) {
  std::string out;
  // Four characters for each started group of three bytes: 4 bytes give 6 / 3 * 4 = 8.
  out.reserve((in.size() + 2) / 3 * 4);
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  std::size_t i = 0;
  for (; i + 3 <= in.size(); i += 3) {
    // "foo" becomes 0x666f6f, whose digits 25, 38, 61 and 47 spell "Zm9v".
    const std::uint32_t v = std::uint32_t{p[i]} << 16 | std::uint32_t{p[i + 1]} << 8 | p[i + 2];
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  if (const std::size_t rest = in.size() - i; rest > 0) {
    // Missing bytes count as zero bits, so "fo" gives "Zm8=".
    const std::uint32_t v = std::uint32_t{p[i]} << 16 | (rest == 2 ? std::uint32_t{p[i + 1]} << 8 : 0);
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

Result<std::string> Base64Decode(std::string_view in) {
  std::string out;
  out.reserve(in.size() / 4 * 3);
  std::uint32_t acc = 0;
  int have = 0;
  std::size_t pads = 0;
  std::size_t firstPad = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '\r' || c == '\n') continue;
    if (c == '=') {
      if (pads == 0) firstPad = i;
      ++pads;
      continue;
    }
    const std::int8_t v = kValues[static_cast<unsigned char>(c)];
    // A digit after padding is blamed on the first '=', so "Zm=v" reports byte 2.
    if (v < 0 || pads > 0) return Fail(illegal(pads > 0 ? firstPad : i));
    acc = acc << 6 | static_cast<std::uint32_t>(v);
    if (++have == 4) {
      out.push_back(static_cast<char>(acc >> 16));
      out.push_back(static_cast<char>(acc >> 8));
      out.push_back(static_cast<char>(acc));
      acc = 0;
      have = 0;
    }
  }
  if (have == 0 && pads == 0) return out;
  // Two digits carry one byte and three carry two. A single left-over digit cannot hold a byte, so
  // it fails with any padding.
  if ((have == 2 && pads == 2) || (have == 3 && pads == 1)) {
    // Moves the digits to where a full group would have them: three digits are 18 bits and shift
    // by 6.
    acc <<= 6 * (4 - have);
    out.push_back(static_cast<char>(acc >> 16));
    if (have == 3) out.push_back(static_cast<char>(acc >> 8));
    return out;
  }
  // Text that stops without padding is reported at its end, so "Zm9" names byte 3.
  return Fail(illegal(pads > 0 ? firstPad : in.size()));
}

}  // namespace platform
