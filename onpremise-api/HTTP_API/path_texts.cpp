/*
 * Holds path and body texts to one rule, valid UTF-8 first and length second, and words the
 * refusal for where the text came from. The request-level readers answer 400 themselves, so their
 * callers only have to stop.
 */
#include "onpremise-api/HTTP_API/path_texts.h"

#include <algorithm>

#include "libs/platform/errors/utf8.h"
#include "onpremise-api/DataStructures/identifiers.h"

namespace HTTP_API {
namespace {

std::string inWords(std::string_view name) {
  std::string words(name);
  std::replace(words.begin(), words.end(), '_', ' ');
  return words;
}

// The one rule; `notUtf8` says where the text came from when it is not valid UTF-8.
template <class NotUtf8>
std::optional<std::string> refusal(std::string_view name, std::string_view text, NotUtf8 notUtf8) {
  // The message comes from a callable, so it is built only on a refusal. The limit below counts
  // bytes, not characters, and a text of exactly that size passes.
  if (!platform::ValidUtf8(text)) return notUtf8();
  if (text.size() > DataStructures::kLongestIdentifier) return inWords(name) + " too long";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PathTextRefusal(std::string_view name, std::string_view text) {
  return refusal(name, text, [&] { return "path parameter " + std::string(name) + " is not valid UTF-8"; });
}

std::optional<std::string> BodyIdentifierRefusal(std::string_view name, std::string_view text) {
  return refusal(name, text, [&] { return inWords(name) + " in the body is not valid UTF-8"; });
}

std::optional<std::string> TextParam(Request& r, std::string_view name) {
  std::string text = r.Param(name);
  if (auto refused = PathTextRefusal(name, text)) {
    r.AbortWithError(400, *refused);
    return std::nullopt;
  }
  return text;
}

bool TextParamsPass(Request& r, std::span<const std::string_view> names) {
  // Goes through the request's own parameters, so an entry of `names` that the path lacks is
  // passed over without a refusal.
  for (const auto& [name, text] : r.Params()) {
    if (std::find(names.begin(), names.end(), name) == names.end()) continue;
    if (auto refused = PathTextRefusal(name, text)) {
      r.AbortWithError(400, *refused);
      return false;
    }
  }
  return true;
}

}  // namespace HTTP_API
