// The longest identifier the store can hold. Records are stored under their identifiers (a bill's uuid,
// a line's uuid, a delivery order's id, ...) as keys or bucket names, and the store holds keys and names
// of at most kLongestKey bytes: a longer identifier names no record the store has or can take.
//
// Thread safety: a constant.
#pragma once

#include <cstddef>

namespace DB {

inline constexpr std::size_t kLongestKey = 502;

}  // namespace DB
