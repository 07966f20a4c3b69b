/*
 * Wraps glibc's own heap trim, so it needs glibc.
 */
#include "onpremise-api/foundation/Allocator/allocator.h"

#include <malloc.h>

namespace Allocator {

// A pad of 0 keeps no slack at the heap top; the result is ignored.
void ReturnFreeMemory() { ::malloc_trim(0); }

}  // namespace Allocator
