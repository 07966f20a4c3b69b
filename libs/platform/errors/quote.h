// Quote: a text as error messages cite it, in double quotes with escapes ("%q" in the message formats
// that the rest of the code quotes): the quote and the backslash escaped, control characters as \n, \t,
// ... or \xNN, bytes that are not well-formed UTF-8 as \xNN, everything else as it is. So a message
// stays one line of valid UTF-8 whatever bytes the text held.
//
// Thread safety: a pure function.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string Quote(std::string_view text);

}  // namespace platform
