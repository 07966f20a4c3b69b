// Errors of the engine itself, named with the operation that met them and the engine's own text.
//
// Thread safety: pure function.
#pragma once

#include <string_view>

#include "libs/platform/errors/error.h"

namespace platform::kv {

Error EngineError(std::string_view what, int rc);

}  // namespace platform::kv
