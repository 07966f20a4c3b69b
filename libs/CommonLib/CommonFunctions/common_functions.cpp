/*
 * Parses object-id texts one by one, reporting failures to Sentry, and searches integer lists
 * linearly.
 */
#include "libs/CommonLib/CommonFunctions/common_functions.h"

#include <algorithm>

#include "libs/platform/sentry/capture.h"

namespace CommonFunctions {

std::vector<platform::ObjectId> ArrayToPrimitiveObjectId(const std::vector<std::string>& texts) {
  // Sized up front, so a text that fails to parse leaves a default id and later ids keep their
  // index.
  std::vector<platform::ObjectId> ids(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto id = platform::ObjectId::FromHex(texts[i]);
    if (id) {
      ids[i] = *id;
    } else {
      platform::sentry::CaptureException(id.error());
    }
  }
  return ids;
}

bool ContainsInt(std::span<const std::int64_t> list, std::int64_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace CommonFunctions
