// Well-formed UTF-8, as every text that leaves the service in a message, an error or a protocol field
// must be: no stray continuation bytes, no overlong forms, no surrogates, nothing above U+10FFFF.
//
// Thread safety: pure functions.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Length of the well-formed UTF-8 sequence at the start of `text` (1 for an ASCII byte), or 0 when it is
// not one or `text` is empty.
std::size_t Utf8SequenceLength(std::string_view text);

// Whether the whole of `text` is well-formed UTF-8.
bool ValidUtf8(std::string_view text);

}  // namespace platform
