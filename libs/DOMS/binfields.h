// Field codecs of the binary application messages: packed BCD numbers, dates and times, length-prefixed
// and raw texts, single bytes and 16-bit numbers, and the readers of the generic JSON values that request
// bodies are turned into.
//
// `binWriter` builds a data part; it writes what it is given, cutting and zero-filling to the field's
// size (callers that must refuse what a field cannot carry check first, see binmessages.h). `binReader`
// walks a received data part; every read either consumes exactly its field or fails and consumes nothing.
// It reads a view of the bytes, not a copy: its caller keeps them alive, unmoved and unchanged for the
// reader's life and for the life of the views that getN returns (a temporary string is refused).
//
// Thread safety: plain values and pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "libs/DOMS/dpl.h"
#include "libs/platform/errors/error.h"

namespace DOMS {

// The characters "0" to "9" of `s`, in order.
std::string onlyDigits(std::string_view s);
// `s` without its leading "0" characters; "0" when nothing is left.
std::string trimLeadingZeros(std::string_view s);
// Two characters per byte: 0x30 plus the high nibble, then 0x30 plus the low nibble (no check for 0..9).
std::string bcdString(std::string_view b);
// "%02XH" and "%04XH": 3 gives "03H", 21 gives "0015H".
std::string hexCode(std::uint8_t b);
std::string hexCode16(std::uint16_t v);

class binWriter {
 public:
  void putByte(std::uint8_t b) { buf_.push_back(static_cast<char>(b)); }
  void putZeros(std::size_t n) { buf_.append(n, '\0'); }
  // A length byte (at most 255) and that many leading bytes of `s`.
  void putString(std::string_view s);
  // `nbytes` bytes of packed BCD from the digits of `dec`: cut at the front, zero-filled at the front.
  void putBCD(std::string_view dec, std::size_t nbytes);
  void putID2(std::string_view id) { putBCD(id, 1); }
  // Seven bytes: year (2), month, day, hours, minutes, seconds; all zero for a text without a non-zero digit.
  void putDateAndTime(std::string_view ts);
  const std::string& bytes() const { return buf_; }

 private:
  std::string buf_;
};

class binReader {
 public:
  explicit binReader(std::string_view b) : buf_(b) {}
  // The bytes of a temporary would be gone before the first read.
  explicit binReader(std::string&&) = delete;
  std::size_t remaining() const { return buf_.size() - pos_; }

  platform::Result<std::uint8_t> getByte();
  platform::Result<std::string_view> getN(std::size_t n);
  platform::Result<std::string> getBCD(std::size_t nbytes);
  platform::Result<std::string> getDEC(std::size_t nbytes);
  platform::Result<std::string> getID2() { return getBCD(1); }
  platform::Result<std::string> getDate() { return getBCD(4); }
  platform::Result<std::string> getTime() { return getBCD(3); }
  platform::Result<std::string> getDateAndTime() { return getBCD(7); }
  platform::Result<std::uint16_t> getBIN16();
  platform::Result<std::string> getString();
  platform::Result<std::string> getASCII(std::size_t n);

 private:
  std::string_view buf_;
  std::size_t pos_ = 0;
};

inline binReader newBinReader(std::string_view b) { return binReader(b); }
binReader newBinReader(std::string&&) = delete;

// Readers of one value of a generic JSON object; a missing key reads as the value's empty form.
std::string asString(const boost::json::object& m, std::string_view key);
std::string asString(const boost::json::value& v);
std::int64_t asInt(const boost::json::object& m, std::string_view key);
std::int64_t asInt(const boost::json::value& v);
std::vector<std::string> asStringSlice(const boost::json::object& m, std::string_view key);
std::vector<std::vector<std::string>> asStringMatrix(const boost::json::object& m, std::string_view key);
std::vector<std::int64_t> asIntSlice(const boost::json::object& m, std::string_view key);

}  // namespace DOMS
