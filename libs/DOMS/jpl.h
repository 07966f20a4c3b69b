// The JPL transport: one TCP connection (optionally TLS) on which every message is one JSON envelope
// between the bytes 0x02 and 0x03. Requests carry correlation ids "c1", "c2", ... (counted per
// transport); a reply goes only to the request it answers, everything else to the event callback.
//
// Tasks per connection: one I/O task (socket, receive deadline, heartbeat timer, writes) and one reading
// task that decodes and dispatches frames in order, so the event callback runs on the reading task and an
// event handler waiting there for a reply of this same transport waits until its request times out.
//
// A frame longer than kMaxJPLFrame ends the connection, and so do more than kMaxQueuedJPLFrames frames
// received and not yet dispatched (an event handler that blocks the reading task while the controller
// keeps sending).
//
// The shutdown runs once; a Close from another thread returns when it has finished, and one made by a
// callback that the shutdown itself runs (the client closing itself on a lost connection) returns at once.
//
// Thread safety: as transport (transport.h).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "libs/DOMS/transport.h"

namespace DOMS {

inline constexpr std::size_t kMaxJPLFrame = 1 << 20;
inline constexpr std::size_t kMaxQueuedJPLFrames = 1024;

std::shared_ptr<transport> newJPLTransport(const Config& cfg, std::shared_ptr<Logger> log, EventCallback onEvent,
                                           DisconnectCallback onDisconnect);

// The frame of one envelope: 0x02, its JSON, 0x03. `data` is the body's JSON text; an empty text or
// "null" is sent as {}. Fails when `data` is not one JSON value.
platform::Result<std::string> encodeJPLFrame(std::string_view name, std::string_view subCode,
                                             std::string_view correlationID, std::string_view data);

// The text of one received frame (without its 0x03): everything up to the first 0x02 dropped, white
// space trimmed. Empty when nothing is left.
std::string_view jplFrameText(std::string_view frame);

// "host:port", or "[host]:port" for an IPv6 literal.
std::string dialAddress(const std::string& host, int port);

// True when `reply` may complete a request named `request` that it does not name by correlation id:
// its own answer (X_req gives X_resp; a status request also "MultiMessage_resp") or a reject.
bool answersRequest(std::string_view request, std::string_view reply);

}  // namespace DOMS
