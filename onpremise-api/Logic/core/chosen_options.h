// The options chosen for a line, as an order names them: an option may come more than once, and only its
// first mention counts.
//
// Thread safety: pure functions.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "libs/platform/json/values.h"
#include "onpremise-api/DataStructures/catalogue.h"

namespace Logic {

// The options without repeats of one (option, group) pair, the first kept in order, and the quantity of
// each kept one by its key (option id hex followed by group id hex); later repeats' quantities are ignored.
inline std::pair<platform::List<DataStructures::Option>, std::map<std::string, std::int64_t>> removeDuplicateValues(
    const platform::List<DataStructures::Option>& options) {
  std::pair<platform::List<DataStructures::Option>, std::map<std::string, std::int64_t>> out;
  auto& [kept, quantities] = out;
  for (const auto& option : options) {
    std::string key = option.Id.Hex();
    option.GroupId.AppendHex(key);
    if (quantities.emplace(std::move(key), option.Quantity).second) kept.push_back(option);
  }
  return out;
}

}  // namespace Logic
