#include <cstdio>

#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

RouteGroup Controller::websocketRoutes() {
  return {"", {}, {Route{http::verb::get, "/ws/sync_client", {}, Custom([this](Request& r) { GetWebsocketTest(r); })}}};
}

void Controller::GetWebsocketTest(Request& r) {
  std::string why;
  if (!WebSocket::IsUpgrade(r.Raw(), &why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    // The handshake's own answer goes first; the error object follows it in the body.
    r.Data(400, "text/plain; charset=utf-8", "Bad Request\n");
    r.AbortWithError(500, why);
    return;
  }
  r.Hijack([hub = hub](boost::beast::tcp_stream stream, BeastRequest request) {
    WebSocket::ServeWs(hub, std::move(stream), std::move(request));
  });
}

}  // namespace HTTP_API
