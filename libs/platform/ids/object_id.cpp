/*
 * Makes, parses and prints 12-byte ids. New combines the clock with a process-wide ProcessPart,
 * which is created on first use and shared by all threads; its counter is the only state that
 * changes afterwards. FromHex decodes through a table built at compile time, while AppendHex and
 * Hex both end up in HexTo.
 */
#include "libs/platform/ids/object_id.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>

namespace platform {

const Error ErrInvalidObjectIdHex = Error::New("the provided hex string is not a valid ObjectID");

namespace {

struct ProcessPart {
  std::array<std::uint8_t, 5> unique{};
  std::atomic<std::uint32_t> counter{0};
  ProcessPart() {
    std::random_device rd;
    for (auto& b : unique) b = static_cast<std::uint8_t>(rd());
    counter = rd();
  }
};

ProcessPart& processPart() {
  // A function-local static is initialised once even when several threads arrive together.
  static ProcessPart part;
  return part;
}

constexpr auto kHexValues = [] {
  std::array<std::int8_t, 256> t{};
  // -1 marks a byte that is no digit, which is why the entries are signed.
  t.fill(-1);
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<std::int8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<std::int8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<std::int8_t>(c - 'A' + 10);
  return t;
}();

// Without the cast, a byte from 0x80 up could become a negative index where char is signed.
int hexValue(char c) { return kHexValues[static_cast<unsigned char>(c)]; }

// The message names the byte as a code point, with the character itself when it is printable.
Error invalidByte(unsigned char b) {
  char buf[64];
  // Leaves out the control characters, the no-break space 0xa0 and the soft hyphen 0xad. Byte 0xe9
  // counts as printable and is written as the two bytes 0xc3 0xa9.
  const bool printable = (b >= 0x20 && b < 0x7f) || (b >= 0xa1 && b != 0xad);
  if (!printable) {
    std::snprintf(buf, sizeof buf, "encoding/hex: invalid byte: U+%04X", b);
  } else if (b < 0x80) {
    std::snprintf(buf, sizeof buf, "encoding/hex: invalid byte: U+%04X '%c'", b, b);
  } else {
    // Latin-1 code point written back as UTF-8.
    std::snprintf(buf, sizeof buf, "encoding/hex: invalid byte: U+%04X '%c%c'", b, 0xc0 | (b >> 6), 0x80 | (b & 0x3f));
  }
  return Error::New(buf);
}

}  // namespace

ObjectId ObjectId::New() {
  auto& part = processPart();
  const auto seconds = static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  // Relaxed order is enough, since only the distinct number matters and no other data depends on
  // it. The id keeps the low 24 bits, so values repeat after 16777216 ids.
  const std::uint32_t count = part.counter.fetch_add(1, std::memory_order_relaxed);
  std::array<std::uint8_t, kSize> b{};
  b[0] = static_cast<std::uint8_t>(seconds >> 24);
  b[1] = static_cast<std::uint8_t>(seconds >> 16);
  b[2] = static_cast<std::uint8_t>(seconds >> 8);
  b[3] = static_cast<std::uint8_t>(seconds);
  for (int i = 0; i < 5; ++i) b[4 + i] = part.unique[i];
  b[9] = static_cast<std::uint8_t>(count >> 16);
  b[10] = static_cast<std::uint8_t>(count >> 8);
  b[11] = static_cast<std::uint8_t>(count);
  return ObjectId(b);
}

Result<ObjectId> ObjectId::FromHex(std::string_view text) {
  // Checked first, so that every index in the loop is in range.
  if (text.size() != kSize * 2) return Fail(ErrInvalidObjectIdHex);
  std::array<std::uint8_t, kSize> b{};
  for (std::size_t i = 0; i < kSize; ++i) {
    const int hi = hexValue(text[2 * i]);
    if (hi < 0) return Fail(invalidByte(static_cast<unsigned char>(text[2 * i])));
    const int lo = hexValue(text[2 * i + 1]);
    if (lo < 0) return Fail(invalidByte(static_cast<unsigned char>(text[2 * i + 1])));
    // "5f" gives hi 5 and lo 15, hence 0x5f.
    b[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return ObjectId(b);
}

// Writes no terminating NUL; the caller must provide room for 24 characters.
char* ObjectId::HexTo(char* dst) const {
  static constexpr char digits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < kSize; ++i) {
    *dst++ = digits[bytes_[i] >> 4];
    *dst++ = digits[bytes_[i] & 0xf];
  }
  return dst;
}

void ObjectId::AppendHex(std::string& out) const {
  char buf[kSize * 2];
  out.append(buf, HexTo(buf));
}

std::string ObjectId::Hex() const {
  std::string out;
  AppendHex(out);
  return out;
}

std::uint32_t ObjectId::TimestampSeconds() const {
  // Each shifted byte is widened to unsigned first, because a byte from 0x80 up shifted by 24
  // would overflow an int.
  return std::uint32_t{bytes_[0]} << 24 | std::uint32_t{bytes_[1]} << 16 | std::uint32_t{bytes_[2]} << 8 | bytes_[3];
}

}  // namespace platform
