// Rules held in the free JSON objects of the catalogue (an option group's `additional_options`): a rule
// is on by its key alone, or only when its key holds a value other than null (false included), as each
// rule's reader says.
//
// Thread safety: pure functions.
#pragma once

#include <string_view>

#include "onpremise-api/DataStructures/catalogue.h"

namespace Logic {

inline bool hasKey(const DataStructures::FreeJSONObject& rules, std::string_view key) { return rules.contains(key); }

inline bool hasValue(const DataStructures::FreeJSONObject& rules, std::string_view key) {
  auto it = rules.find(key);
  return it != rules.end() && !it->second.empty() && it->second.text != "null";
}

}  // namespace Logic
