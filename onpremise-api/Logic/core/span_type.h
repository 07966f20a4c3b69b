// The span type under which every operation of the business logic traces itself.
//
// Thread safety: a constant.
#pragma once

#include <string_view>

namespace Logic {

inline constexpr std::string_view kSpanType = "Logic";

}  // namespace Logic
