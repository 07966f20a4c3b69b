// Standard base64 (RFC 4648, with padding), as byte payloads travel in JSON and fiscal texts.
//
// Thread safety: pure functions.
#pragma once

#include <string>
#include <string_view>

#include "libs/platform/errors/error.h"

namespace platform {

std::string Base64Encode(std::string_view bytes);
// Ignores '\r' and '\n'; anything else outside the alphabet, or wrong padding, fails with
// "illegal base64 data at input byte N".
Result<std::string> Base64Decode(std::string_view text);

}  // namespace platform
