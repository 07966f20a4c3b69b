// HijackedStream: the connection that a Hijacker (router.h) takes over, its socket with Beast's
// time-outs. The server makes it from a connection's socket and hands it over whole; the taker moves
// the stream out and owns it from then on.
//
// Thread safety: the stream belongs to the one thread (or strand) that holds it.
#pragma once

#include <boost/beast/core/tcp_stream.hpp>

namespace HTTP_API {

struct HijackedStream {
  boost::beast::tcp_stream Stream;
};

}  // namespace HTTP_API
