// The service's named errors. Each is one shared value; callers recognise it with
// err.Is(InternalErrors::ErrNotFound), never by its text. Handlers map them to HTTP statuses.
//
// Thread safety: immutable values, safe to read from any thread after static initialisation.
#pragma once

#include "libs/platform/errors/error.h"

namespace InternalErrors {

// A by-key read of the store found no value.
inline const platform::Error ErrNotFound = platform::Error::New("not found");

}  // namespace InternalErrors
