#include "onpremise-api/HTTP_API/path_texts.h"

#include <algorithm>

#include "libs/platform/errors/utf8.h"
#include "onpremise-api/DataStructures/identifiers.h"

namespace HTTP_API {

std::optional<std::string> PathTextRefusal(std::string_view name, std::string_view text) {
  if (!platform::ValidUtf8(text)) return "path parameter " + std::string(name) + " is not valid UTF-8";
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
