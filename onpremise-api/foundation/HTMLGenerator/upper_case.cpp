#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <string>

#include "onpremise-api/foundation/HTMLGenerator/html.h"

namespace HTMLGenerator {

std::string UpperCase(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return std::string(text);
  const auto length = static_cast<int32_t>(text.size());
  // ICU would replace ill-formed bytes; a text that is not UTF-8 stays as it came.
  UErrorCode status = U_ZERO_ERROR;
  int32_t units = 0;
  u_strFromUTF8(nullptr, 0, &units, text.data(), length, &status);
  if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) return std::string(text);
  std::string upper;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), length)).toUpper(icu::Locale::getRoot()).toUTF8String(upper);
  return upper;
}

}  // namespace HTMLGenerator
