// The longest identifier a record can have. Records are stored under their identifiers (a bill's uuid, a
// line's uuid, a delivery order's id, ...) as keys or bucket names, and the store holds keys and names of
// at most kLongestIdentifier bytes: a longer identifier names no record the store has or can take. It
// lives with the records so that the store and the routes that refuse such identifiers share one value.
//
// Thread safety: a constant.
#pragma once

#include <cstddef>

namespace DataStructures {

inline constexpr std::size_t kLongestIdentifier = 502;

}  // namespace DataStructures
