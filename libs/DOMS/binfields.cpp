/*
 * Converts between values and the bytes of a message field, and reads loosely typed JSON. The
 * writer appends to one growing buffer and brings its input to the field's size; the reader moves
 * a position through a borrowed view and returns an error when too few bytes are left. The BCD,
 * 16-bit and text reads all pass through getN, which holds their bounds check. The JSON readers
 * report no errors: a missing key or an unsuitable type comes out as empty text, zero or an empty
 * list.
 */
#include "libs/DOMS/binfields.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace DOMS {

using platform::Fail;
using platform::Result;

std::string onlyDigits(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c >= '0' && c <= '9') out.push_back(c);
  }
  return out;
}

std::string trimLeadingZeros(std::string_view s) {
  const auto first = s.find_first_not_of('0');
  return first == std::string_view::npos ? std::string("0") : std::string(s.substr(first));
}

// A nibble above 9 is not refused but comes out as one of the characters ":" to "?", so 0xAB gives
// ":;".
std::string bcdString(std::string_view b) {
  std::string out;
  out.reserve(2 * b.size());
  for (char c : b) {
    const auto u = static_cast<std::uint8_t>(c);
    out.push_back(static_cast<char>(0x30 + (u >> 4)));
    out.push_back(static_cast<char>(0x30 + (u & 0x0F)));
  }
  return out;
}

std::string hexCode(std::uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02XH", b);
  return buf;
}

std::string hexCode16(std::uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04XH", v);
  return buf;
}

// The length byte holds the size after the cut, so prefix and text agree: 300 characters give 255
// and the first 255 bytes.
void binWriter::putString(std::string_view s) {
  const std::size_t n = s.size() > 255 ? 255 : s.size();
  putByte(static_cast<std::uint8_t>(n));
  buf_.append(s.substr(0, n));
}

void binWriter::putBCD(std::string_view dec, std::size_t nbytes) {
  std::string digits = onlyDigits(dec);
  const std::size_t want = 2 * nbytes;
  // The cut comes before the fill: it leaves at most `want` digits, so the subtraction in the
  // insert cannot wrap. For two bytes, "12345" becomes "2345" and "7" becomes "0007".
  if (digits.size() > want) digits.erase(0, digits.size() - want);
  digits.insert(0, want - digits.size(), '0');
  for (std::size_t i = 0; i < want; i += 2) putByte(static_cast<std::uint8_t>((digits[i] - '0') * 16 + (digits[i + 1] - '0')));
}

void binWriter::putDateAndTime(std::string_view ts) {
  std::string digits = onlyDigits(ts);
  if (digits.find_first_not_of('0') == std::string::npos) {
    putZeros(7);
    return;
  }
  // A short text is filled at the front, so "123" ends up as one minute and 23 seconds. Digits
  // after the fourteenth are dropped, because the loop below stops there.
  if (digits.size() < 14) digits.insert(0, 14 - digits.size(), '0');
  putBCD(std::string_view(digits).substr(0, 4), 2);
  for (std::size_t i = 4; i < 14; i += 2) putBCD(std::string_view(digits).substr(i, 2), 1);
}

Result<std::uint8_t> binReader::getByte() {
  if (remaining() == 0) return Fail("doms: binary read past end");
  return static_cast<std::uint8_t>(buf_[pos_++]);
}

// The position moves only after the check, so a refused call can still be followed by a smaller
// read.
Result<std::string_view> binReader::getN(std::size_t n) {
  if (remaining() < n) {
    return Fail("doms: binary read past end (want " + std::to_string(n) + ", have " + std::to_string(remaining()) +
                ")");
  }
  const auto out = buf_.substr(pos_, n);
  pos_ += n;
  return out;
}

Result<std::string> binReader::getBCD(std::size_t nbytes) {
  auto b = getN(nbytes);
  if (!b) return Fail(b.error());
  return bcdString(*b);
}

// The bytes 00 12 50 pass through "001250" to "1250"; an all-zero field gives "0", not an empty
// text.
Result<std::string> binReader::getDEC(std::size_t nbytes) {
  auto d = getBCD(nbytes);
  if (!d) return Fail(d.error());
  return trimLeadingZeros(*d);
}

Result<std::uint16_t> binReader::getBIN16() {
  auto b = getN(2);
  if (!b) return Fail(b.error());
  // Low byte first: 34 12 gives 0x1234. Each char goes through an unsigned byte, since a negative
  // char would otherwise set the upper bits of the result.
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>((*b)[0]) | static_cast<std::uint8_t>((*b)[1]) << 8);
}

Result<std::string> binReader::getString() {
  auto n = getByte();
  if (!n) return Fail(n.error());
  return getASCII(*n);
}

Result<std::string> binReader::getASCII(std::size_t n) {
  auto b = getN(n);
  if (!b) return Fail(b.error());
  return std::string(*b);
}

namespace {

const boost::json::value* find(const boost::json::object& m, std::string_view key) {
  auto it = m.find(key);
  return it == m.end() ? nullptr : &it->value();
}

// The integer part of a JSON number, cut toward zero and held to the range of int64.
std::int64_t integerPart(const boost::json::value& v) {
  if (v.is_int64()) return v.get_int64();
  if (v.is_uint64()) {
    const auto u = v.get_uint64();
    return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(u);
  }
  const double d = std::trunc(v.get_double());
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(d)) return 0;
  // 9.2e18 lies just under the int64 limit of about 9.223e18, so a double that passes both bounds
  // can be cast without overflow.
  if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

}  // namespace

std::string asString(const boost::json::value& v) {
  if (v.is_string()) return std::string(v.get_string());
  if (v.is_number()) return std::to_string(integerPart(v));
  return {};
}

std::int64_t asInt(const boost::json::value& v) {
  if (v.is_number()) return integerPart(v);
  if (v.is_string()) {
    std::int64_t n = 0;
    for (char c : onlyDigits(v.get_string())) {
      // Tested before the multiplication: up to this bound n * 10 + 9 still fits, and beyond it
      // the result is held at the maximum.
      if (n > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return std::numeric_limits<std::int64_t>::max();
      n = n * 10 + (c - '0');
    }
    return n;
  }
  return 0;
}

std::string asString(const boost::json::object& m, std::string_view key) {
  const auto* v = find(m, key);
  return v ? asString(*v) : std::string();
}

std::int64_t asInt(const boost::json::object& m, std::string_view key) {
  const auto* v = find(m, key);
  return v ? asInt(*v) : 0;
}

std::vector<std::string> asStringSlice(const boost::json::object& m, std::string_view key) {
  std::vector<std::string> out;
  const auto* v = find(m, key);
  if (v && v->is_array()) {
    for (const auto& e : v->get_array()) out.push_back(asString(e));
  }
  return out;
}

std::vector<std::vector<std::string>> asStringMatrix(const boost::json::object& m, std::string_view key) {
  std::vector<std::vector<std::string>> out;
  const auto* v = find(m, key);
  if (v && v->is_array()) {
    for (const auto& row : v->get_array()) {
      // A row that is not a list still adds an empty row, so the rows after it keep their index.
      auto& cells = out.emplace_back();
      if (row.is_array()) {
        for (const auto& e : row.get_array()) cells.push_back(asString(e));
      }
    }
  }
  return out;
}

std::vector<std::int64_t> asIntSlice(const boost::json::object& m, std::string_view key) {
  std::vector<std::int64_t> out;
  const auto* v = find(m, key);
  if (v && v->is_array()) {
    for (const auto& e : v->get_array()) out.push_back(asInt(e));
  }
  return out;
}

}  // namespace DOMS
