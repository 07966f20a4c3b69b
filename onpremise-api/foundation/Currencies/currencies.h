// Format places the calling register's currency sign beside an amount text, as its currency settings
// (in the request context, see usercontext) say: "right" gives "12.50EUR", "left" gives "EUR12.50" and
// "-EUR12.50" for a negative amount. Any other position (the empty one included, compared exactly and
// case-sensitively) and a context without currency settings leave the text as it is.
//
// Thread safety: a pure function.
#pragma once

#include <string>
#include <string_view>

#include "libs/platform/context/context.h"

namespace Currencies {

std::string Format(const platform::Context& ctx, std::string_view amount);

}  // namespace Currencies
