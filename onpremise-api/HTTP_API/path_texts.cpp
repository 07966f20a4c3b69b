#include "onpremise-api/HTTP_API/path_texts.h"

#include <algorithm>
#include <cstdint>

#include "onpremise-api/DataStructures/identifiers.h"

namespace HTTP_API {

bool ValidUTF8(std::string_view text) {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = at + text.size();
  while (at < end) {
    const unsigned char lead = *at;
    if (lead < 0x80) {
      ++at;
      continue;
    }
    int length = 0;
    std::uint32_t point = 0;
    std::uint32_t least = 0;
    if ((lead & 0xe0) == 0xc0) {
      length = 2, point = lead & 0x1f, least = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
      length = 3, point = lead & 0x0f, least = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
      length = 4, point = lead & 0x07, least = 0x10000;
    } else {
      return false;  // a continuation byte without its lead, or a lead no form starts with
    }
    if (end - at < length) return false;
    for (int i = 1; i < length; ++i) {
      if ((at[i] & 0xc0) != 0x80) return false;
      point = (point << 6) | (at[i] & 0x3f);
    }
    if (point < least || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return false;
    at += length;
  }
  return true;
}

std::optional<std::string> PathTextRefusal(std::string_view name, std::string_view text) {
  if (!ValidUTF8(text)) return "path parameter " + std::string(name) + " is not valid UTF-8";
  if (text.size() > DataStructures::kLongestIdentifier) {
    std::string words(name);
    std::replace(words.begin(), words.end(), '_', ' ');
    return words + " too long";
  }
  return std::nullopt;
}

std::optional<std::string> TextParam(Request& r, std::string_view name) {
  std::string text = r.Param(name);
  if (auto refused = PathTextRefusal(name, text)) {
    r.AbortWithError(400, *refused);
    return std::nullopt;
  }
  return text;
}

}  // namespace HTTP_API
