// The binary transport: the controller's binary protocol over its pair of connections.
//
// Thread safety: as transport (transport.h).
#pragma once

#include <memory>

#include "libs/DOMS/transport.h"

namespace DOMS {

// A binary transport that has not connected yet. `cfg` has its defaults applied; `log` is never null.
std::shared_ptr<transport> newBinaryTransport(const Config& cfg, std::shared_ptr<Logger> log, EventCallback onEvent,
                                              DisconnectCallback onDisconnect);

}  // namespace DOMS
