// Small text helpers of the business logic. Thread safety: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace Logic {

// The text without white space at either end.
inline std::string trimSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(kSpace) - first + 1));
}

}  // namespace Logic
