// Hub and Client: the WebSocket connections of the front ends and the change notices pushed to them.
//
// A notice ({"type": kind, "id": record id}) goes to every connected front end; what the front ends send
// is read and ignored. The hub's state (the set of registered clients) lives on the hub's strand, which
// plays the hub loop: registering, unregistering and broadcasting are events handled there one at a time,
// in the order they arrive. Each client has a writer (notices, pings every `pingPeriod`, the close
// message) and a reader (messages of at most `maxMessageSize` bytes; the connection ends when no pong
// arrives within `pongWait`), both on the client's own strand, so a slow or stuck front end delays
// nobody.
//
// Back pressure: a client holds at most `sendQueue` notices not yet written. The hub never waits for a
// client: when a notice finds a client's queue full, the client is dropped (removed and disconnected) and
// the others still get the notice. BroadcastMessage never blocks its caller.
//
// How a connection ends: the reader fails (peer closed, oversized or broken message), unregisters the
// client and closes the connection; or no pong came within `pongWait`, and the reader unregisters the
// client, whose writer then sends a close message; or the hub drops the client, and its writer sends a
// close message (or, when a write is stuck, cuts the connection at once); or the service stops (GoAway).
// Every write has the deadline `writeWait`, the close message too: it bounds the wait for the peer's
// answer to it, after which the connection is cut.
//
// What is reported: a peer that sends its close message ends normally, however its socket ends after it
// (closed at once, so that the answering close can't be written or the socket is no longer connected;
// reset; end of stream). So does a peer that resets without one. Any other failed read is reported (end
// of stream without a close message, oversized or broken message, missed pong), and so is a failed write
// (the write deadline passed, ...) unless the peer's close message came first or the write found the
// peer's end reset or shut. The ends that the stop brings about are not reported.
//
// Thread safety: BroadcastMessage, ClientCount, GoAway, AwaitGone and ServeWs may be called from any
// thread. ClientCount and AwaitGone wait for the hub's strand and must not be called from it or from an
// I/O thread of its io_context.
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace boost::asio {
class io_context;
}  // namespace boost::asio

namespace WebSocket {

struct HubOptions {
  std::chrono::milliseconds writeWait = std::chrono::seconds(10);
  std::chrono::milliseconds pongWait = std::chrono::seconds(60);
  std::chrono::milliseconds pingPeriod = std::chrono::seconds(54);  // nine tenths of pongWait
  std::size_t maxMessageSize = 512;
  std::size_t sendQueue = 256;
};

class Client;

class Hub : public std::enable_shared_from_this<Hub> {
 public:
  // The hub loop runs on a strand of `ioc`.
  Hub(boost::asio::io_context& ioc, HubOptions options = {});
  ~Hub();
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  // Hands one notice to the hub; returns at once. Without clients the notice reaches nobody.
  void BroadcastMessage(std::string type, std::string id);

  // The number of registered clients, as the hub sees it once the events before this call are handled.
  std::size_t ClientCount();

  // The service stops: every registered client gets a close message with code 1001 (going away), after
  // the notices already queued for it, and the hub takes no new clients from now on (one whose upgrade
  // ends later is told the same at once). Returns at once.
  void GoAway();
  // After GoAway: waits until the connections told to go away are closed, at most until `deadline`, and
  // cuts those still open then (a stalled socket does not hold the stop).
  void AwaitGone(std::chrono::steady_clock::time_point deadline);

  // Drops every client without a word; for the end of tests, once the I/O threads have stopped.
  void ForgetClients();

  const HubOptions& Options() const { return options_; }

 private:
  friend class Client;
  // Events of the hub loop, each posted to the hub's strand.
  void registerClient(std::shared_ptr<Client> client);
  void unregisterClient(std::shared_ptr<Client> client);

  // The hub's strand and the set of registered clients, which only the strand touches (hub.cpp).
  struct Loop;
  // The clients told to go away and how many of them are still connected (hub.cpp).
  struct Departure;

  const HubOptions options_;
  const std::unique_ptr<Loop> loop_;
  const std::shared_ptr<Departure> departure_;
};

// ServeWs, which takes a connection over for the hub, is in serve_ws.h.

// The WebSocket version this hub speaks; a 426 refusal names it in "Sec-WebSocket-Version".
inline constexpr std::string_view kVersion = "13";

// Why a request is not a handshake that the upgrade takes, and the status it is refused with: 400 for
// a request that is no handshake, that lacks Sec-WebSocket-Key or Sec-WebSocket-Version, or whose key
// does not decode to 16 bytes; 426 for another version than kVersion.
struct HandshakeRefusal {
  unsigned status;
  std::string why;
};
// Nothing when the upgrade takes `request`.
std::optional<HandshakeRefusal> CheckHandshake(
    const boost::beast::http::request<boost::beast::http::string_body>& request);

// Writes `what` to the error output as one line that starts with the local date and time, as every
// failed upgrade is logged.
void LogLine(const std::string& what);

}  // namespace WebSocket
