#include <boost/beast/http/status.hpp>

#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/HTTP_API/hijacked_stream.h"
#include "onpremise-api/WebSocket/serve_ws.h"

namespace HTTP_API {

RouteGroup ApiServer::websocketRoutes() {
  return {"", {}, {Route{http::verb::get, "/ws/sync_client", {}, Custom([this](Request& r) { GetWebsocketTest(r); })}}};
}

void ApiServer::GetWebsocketTest(Request& r) {
  if (auto refused = WebSocket::CheckHandshake(r.Raw())) {
    WebSocket::LogLine(refused->why);
    // A client that meant to upgrade must not reuse this connection for its next request.
    r.CloseAfterAnswer();
    if (refused->status == 426) r.SetHeader("Sec-WebSocket-Version", WebSocket::kVersion);
    // The handshake's own answer goes first; the error object follows it in the body.
    r.Data(refused->status, kPlainTextContentType,
           std::string(http::obsolete_reason(static_cast<http::status>(refused->status))) + "\n");
    r.AbortWithError(500, refused->why);
    return;
  }
  // The WebSocket layer answers the handshake (101) once it has the connection; the request says that
  // status now, so that its access line and trace name what goes over the wire.
  r.Status(static_cast<unsigned>(http::status::switching_protocols));
  r.Hijack([hub = hub](HijackedStream&& connection, BeastRequest request) {
    WebSocket::ServeWs(hub, std::move(connection.Stream), std::move(request));
  });
}

}  // namespace HTTP_API
