/*
 * Turns the type-erased cells of a printed table into texts, keeping their order. Each cell is
 * tried as a text first, then as a double, then as an integer; a cell that matches nothing adds no
 * text, so the result can be shorter than the input.
 */
#include "onpremise-api/Logic/core/printed_cells.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace Logic {
namespace {

// The decimal text of an integer held in `value`, of whatever width and signedness.
std::optional<std::string> integerText(const std::any& value) {
  std::optional<std::string> text;
  // any_cast matches the exact type and converts nothing, so each width and signedness needs its
  // own try; the null pointers below only carry T. bool, char and float are not tried and give no
  // text.
  const auto tryType = [&]<class T>(T*) {
    if (text) return;
    if (const auto* v = std::any_cast<T>(&value)) text = std::to_string(*v);
  };
  tryType(static_cast<signed char*>(nullptr));
  tryType(static_cast<short*>(nullptr));
  tryType(static_cast<int*>(nullptr));
  tryType(static_cast<long*>(nullptr));
  tryType(static_cast<long long*>(nullptr));
  tryType(static_cast<unsigned char*>(nullptr));
  tryType(static_cast<unsigned short*>(nullptr));
  tryType(static_cast<unsigned*>(nullptr));
  tryType(static_cast<unsigned long*>(nullptr));
  tryType(static_cast<unsigned long long*>(nullptr));
  return text;
}

std::string amountText(double value) {
  char buffer[400];  // the longest fixed form of a double with two decimals fits
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  std::string text(buffer, written.ptr);
  // Two decimals are forced, so ".00" can only stand at the end: 12.00 becomes 12, while 12.50
  // stays 12.50.
  for (auto at = text.find(".00"); at != std::string::npos; at = text.find(".00", at)) text.erase(at, 3);
  return text;
}

}  // namespace

std::vector<std::string> convertToStringArray(std::span<const std::any> values) {
  std::vector<std::string> texts;
  for (const auto& value : values) {
    if (const auto* text = std::any_cast<std::string>(&value)) {
      texts.push_back(*text);
    } else if (const auto* view = std::any_cast<std::string_view>(&value)) {
      texts.emplace_back(*view);
    } else if (const auto* chars = std::any_cast<const char*>(&value)) {
      // A string cannot be built from a null pointer, so such a cell is left out.
      if (*chars != nullptr) texts.emplace_back(*chars);
    } else if (const auto* amount = std::any_cast<double>(&value)) {
      texts.push_back(amountText(*amount));
    } else if (auto integer = integerText(value)) {
      texts.push_back(std::move(*integer));
    }
  }
  return texts;
}

}  // namespace Logic
