// DPL frames: how one binary application message travels on the controller's connections.
//
// Every byte of the message goes on the wire as two nibble octets (0x30 + nibble, high nibble first), so
// the only octets outside 0x30..0x3F are the three control bytes that delimit a frame: SOH, a ten-octet
// header (two zero bytes, the XOR checksum of the message, its length as a 16-bit number), STX, the
// message, ETX. The frame of the empty message is the heartbeat. A reader finds the end of a frame by
// scanning for the next ETX.
//
// `decodeDPLFrame` does not compare the checksum: it reports it, and the transport decides what a mismatch
// means. Every function here is pure and safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "libs/platform/errors/error.h"

namespace DOMS {

using bytes = std::string;  // a byte string: application messages, frames and data parts

inline constexpr std::uint8_t dplSOH = 0x01;
inline constexpr std::uint8_t dplSTX = 0x02;
inline constexpr std::uint8_t dplETX = 0x03;

// The longest frame the 16-bit length field allows, and what a reader accepts before it gives up on
// finding the end of a frame (stray octets before SOH are tolerated up to the slack).
inline constexpr std::size_t dplMaxFrameOctets = 2 * 0xFFFF + 13;
inline constexpr std::size_t dplFrameCapOctets = dplMaxFrameOctets + 4096;

struct dplFrame {
  bytes appMsg;            // empty for a heartbeat
  bool isHeartbeat = false;
  std::uint8_t checksum = 0;  // the checksum the frame's header carries
};

char dplEncodeNibble(std::uint8_t n);
// Append one byte as two nibble octets: `dplEncode8` for header bytes, `dplEncodeByte` for message bytes.
void dplEncode8(std::string& out, std::uint8_t b);
void dplEncodeByte(std::string& out, std::uint8_t b);
// Appends a 16-bit number as four nibble octets, most significant first.
void dplEncode16(std::string& out, std::uint16_t v);
// The XOR of all bytes of the message (0 for the empty one).
std::uint8_t checksum(std::string_view appMsg);

platform::Result<std::uint8_t> dplDecodeNibble(char o);
platform::Result<std::uint8_t> dplDecodeByte(char o0, char o1);

// The frame of `appMsg`: 2·L + 13 octets. Never fails; only the low 16 bits of the length are sent.
bytes encodeDPLFrame(std::string_view appMsg);
// The 13-octet heartbeat frame: 0x01, ten octets 0x30, 0x02, 0x03.
const bytes& dplHeartbeatFrame();

// Decodes the octets read up to and including an ETX; octets before the first SOH are ignored. Errors:
// "doms: DPL frame missing SOH", "doms: DPL frame too short or missing ETX", "doms: DPL frame missing STX",
// "doms: invalid DPL header octet 0x%02X", "doms: DPL data too short: have %d octets, need %d",
// "doms: invalid DPL octet 0x%02X".
platform::Result<dplFrame> decodeDPLFrame(std::string_view frame);

}  // namespace DOMS
