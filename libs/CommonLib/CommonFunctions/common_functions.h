// Small conversions shared by the cloud-message converters and the HTTP layer.
//
// ArrayToPrimitiveObjectId never fails as a whole: each text that is not 24 hexadecimal digits becomes
// the zero id in its place and its reading error is reported to the error tracker (one report per bad
// text, no request breadcrumbs).
//
// Thread safety: functions without state; safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "libs/platform/ids/object_id.h"

namespace CommonFunctions {

// Object ids of `texts`, same length and order.
std::vector<platform::ObjectId> ArrayToPrimitiveObjectId(const std::vector<std::string>& texts);

// True when some element of `list` equals `value`.
bool ContainsInt(std::span<const std::int64_t> list, std::int64_t value);

}  // namespace CommonFunctions
