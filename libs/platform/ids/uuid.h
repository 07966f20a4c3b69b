// Random (version 4) UUIDs as 36-character lower-case text with hyphens: the ids of open bills, lines,
// issued bills, print requests and journal events.
//
// Thread safety: NewUUID may be called from any thread (each thread has its own generator).
#pragma once

#include <string>

#include "libs/platform/errors/error.h"

namespace platform {

// Fails only when the system's entropy source fails.
Result<std::string> NewUUID();

}  // namespace platform
