// The simulator's own codec of the controller's binary protocol: DPL frames of nibble octets, requests
// decoded into the station's JSON request bodies, and the station's replies and announcements encoded into
// application messages. It shares no code with the client, so that a test of one against the other checks
// both against the protocol rather than against themselves.
//
// Thread safety: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json.hpp>

#include "testing/fake_forecourt/station.h"

namespace fake_forecourt::binary {

// The DPL frame of `app`; `checksum` replaces the XOR of the message's bytes when given.
std::string Frame(std::string_view app, std::optional<std::uint8_t> checksum = std::nullopt);
// The 13-octet frame of the empty message.
std::string Heartbeat();

// The application message of one frame (empty for a heartbeat); nothing for a frame it cannot read
// (missing delimiters, octets outside 0x30..0x3F, a length beyond the data, a wrong checksum).
std::optional<std::string> Unframe(std::string_view octets);

struct Request {
  std::string Name;     // "FpStatus_req"
  std::string SubCode;  // "03H"
  boost::json::object Body;
};

// A request message in the station's request shape; nothing for an unknown code or a message too short.
std::optional<Request> DecodeRequest(std::string_view app);

// The reply to `req` as an application message on APC `apc`. Fields the station's body leaves out that the
// binary layout needs (the pump id of a command's reply, the group of a parameter set) come from `req`.
std::string EncodeReply(const Message& reply, const Request& req, std::uint8_t apc = 1);
// An unsolicited message as an application message.
std::string EncodeEvent(const Message& event, std::uint8_t apc = 2);

// The extended code of a message name ("FpStatus_req" and "FpStatus_resp" are both 0x0015); 0xFFFF when
// the name is unknown.
std::uint16_t CodeOf(std::string_view name);

std::string ToHex(std::string_view bytes);

}  // namespace fake_forecourt::binary
