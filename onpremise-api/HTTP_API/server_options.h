// ServerOptions: the limits and time-outs of the HTTP server (server.h says how each applies), apart from
// the server so that whoever only sets them (the API's options) does not parse the socket layer.
//
// Thread safety: a plain value.
#pragma once

#include <chrono>
#include <cstdint>

namespace HTTP_API {

struct ServerOptions {
  std::chrono::seconds readTimeout{660};
  std::chrono::seconds writeTimeout{660};
  std::uint32_t headerLimit = 1 << 20;
  // The largest requests of the API (bill splits, joined lines, catalogue updates) are a few hundred
  // KiB to a few MiB of JSON; 8 MiB leaves room above them while a request holds at most a few times
  // that in memory.
  std::uint64_t bodyLimit = 8 << 20;
};

}  // namespace HTTP_API
