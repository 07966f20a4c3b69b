// ServeWs: hands a connection over to the WebSocket hub (hub.h). Apart from the hub so that the units
// that only broadcast through the hub do not parse the socket layer.
//
// Thread safety: may be called from any thread.
#pragma once

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <memory>

#include "onpremise-api/WebSocket/hub.h"

namespace WebSocket {

// Upgrades the connection of `request`, a handshake that CheckHandshake takes, to a WebSocket and starts
// its client. A handshake that fails all the same (the connection broke) is logged on the error output
// and the connection ends.
void ServeWs(const std::shared_ptr<Hub>& hub, boost::beast::tcp_stream stream,
             boost::beast::http::request<boost::beast::http::string_body> request);

}  // namespace WebSocket
