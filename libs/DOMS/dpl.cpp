/*
 * Converts messages to frames of nibble octets and back. Encoding appends to one string through
 * small helpers that all end in dplEncodeNibble. Decoding checks the fixed header first, takes the
 * length from it and only then converts the data octets in pairs through dplDecodeByte. Malformed
 * input comes back as a failed Result.
 */
#include "libs/DOMS/dpl.h"

#include <cstdio>

namespace DOMS {

using platform::Fail;
using platform::Result;

namespace {

std::string hex2(std::uint8_t o) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", o);
  return buf;
}

}  // namespace

// The mask drops the high nibble, so the result stays within 0x30..0x3F and cannot collide with a
// control byte: 0x1A gives 0x3A.
char dplEncodeNibble(std::uint8_t n) { return static_cast<char>(0x30 + (n & 0x0F)); }

void dplEncode8(std::string& out, std::uint8_t b) {
  out.push_back(dplEncodeNibble(b >> 4));
  out.push_back(dplEncodeNibble(b & 0x0F));
}

void dplEncodeByte(std::string& out, std::uint8_t b) { dplEncode8(out, b); }

void dplEncode16(std::string& out, std::uint16_t v) {
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(dplEncodeNibble((v >> shift) & 0x0F));
}

std::uint8_t checksum(std::string_view appMsg) {
  std::uint8_t x = 0;
  for (char c : appMsg) x ^= static_cast<std::uint8_t>(c);
  return x;
}

Result<std::uint8_t> dplDecodeNibble(char o) {
  const auto u = static_cast<std::uint8_t>(o);
  if (u < 0x30 || u > 0x3F) return Fail("doms: invalid DPL octet 0x" + hex2(u));
  return static_cast<std::uint8_t>(u - 0x30);
}

Result<std::uint8_t> dplDecodeByte(char o0, char o1) {
  auto hi = dplDecodeNibble(o0);
  if (!hi) return Fail(hi.error());
  auto lo = dplDecodeNibble(o1);
  if (!lo) return Fail(lo.error());
  return static_cast<std::uint8_t>(*hi << 4 | *lo);
}

bytes encodeDPLFrame(std::string_view appMsg) {
  bytes out;
  // Two octets per byte plus 13 fixed ones fit in this reservation, so the appends below do not
  // reallocate.
  out.reserve(2 * appMsg.size() + 16);
  out.push_back(static_cast<char>(dplSOH));
  dplEncode8(out, 0);
  dplEncode8(out, 0);
  dplEncode8(out, checksum(appMsg));
  dplEncode16(out, static_cast<std::uint16_t>(appMsg.size() & 0xFFFF));
  out.push_back(static_cast<char>(dplSTX));
  for (char c : appMsg) dplEncodeByte(out, static_cast<std::uint8_t>(c));
  out.push_back(static_cast<char>(dplETX));
  return out;
}

const bytes& dplHeartbeatFrame() {
  static const bytes frame = encodeDPLFrame({});
  return frame;
}

Result<dplFrame> decodeDPLFrame(std::string_view frame) {
  const auto soh = frame.find(static_cast<char>(dplSOH));
  if (soh == std::string_view::npos) return Fail("doms: DPL frame missing SOH");
  frame.remove_prefix(soh);
  // Twelve octets are the least that make index 11 and the whole header readable below.
  if (frame.size() < 12 || static_cast<std::uint8_t>(frame.back()) != dplETX) {
    return Fail("doms: DPL frame too short or missing ETX");
  }
  if (static_cast<std::uint8_t>(frame[11]) != dplSTX) return Fail("doms: DPL frame missing STX");
  // This must come before nibble is used, because nibble subtracts 0x30 without checking its
  // octet.
  for (std::size_t i = 1; i <= 10; ++i) {
    const auto o = static_cast<std::uint8_t>(frame[i]);
    if (o < 0x30 || o > 0x3F) return Fail("doms: invalid DPL header octet 0x" + hex2(o));
  }
  auto nibble = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<std::uint8_t>(frame[i]) - 0x30); };

  dplFrame out;
  out.checksum = static_cast<std::uint8_t>(nibble(5) << 4 | nibble(6));
  // Four nibbles, highest first: the octets 30 30 30 36 give 6.
  const std::size_t length = nibble(7) << 12 | nibble(8) << 8 | nibble(9) << 4 | nibble(10);
  // A zero length decides alone; data octets that follow STX are then ignored.
  if (length == 0) {
    out.isHeartbeat = true;
    return out;
  }
  // A frame of exactly 12 octets failed the STX test above, so there is room for the 13 fixed octets.
  const std::size_t have = frame.size() - 13;
  // Only a shortage is an error. Surplus octets are left unread.
  if (have < 2 * length) {
    return Fail("doms: DPL data too short: have " + std::to_string(have) + " octets, need " +
                std::to_string(2 * length));
  }
  out.appMsg.resize(length);
  const char* data = frame.data() + 12;
  for (std::size_t i = 0; i < length; ++i) {
    auto b = dplDecodeByte(data[2 * i], data[2 * i + 1]);
    if (!b) return Fail(b.error());
    out.appMsg[i] = static_cast<char>(*b);
  }
  return out;
}

}  // namespace DOMS
