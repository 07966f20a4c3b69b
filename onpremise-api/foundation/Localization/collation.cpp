#include "onpremise-api/foundation/Localization/collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <memory>
#include <mutex>

#include "libs/platform/sentry/capture.h"

namespace Localization {
namespace {

// Built once and never freed: clones may share rule data with it until the process ends.
const icu::Collator* prototype() {
  static const icu::Collator* const instance = []() -> const icu::Collator* {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale("sl"), status));
    if (U_FAILURE(status) || made == nullptr) {
      platform::sentry::CaptureException(
          platform::Error::New(std::string("building the Slovenian collator: ") + u_errorName(status)));
      return nullptr;
    }
    return made.release();
  }();
  return instance;
}

// This thread's copy of the prototype, or null when it could not be built.
icu::Collator* threadCollator() {
  static std::mutex cloneMutex;
  thread_local const std::unique_ptr<icu::Collator> local = []() -> std::unique_ptr<icu::Collator> {
    const icu::Collator* source = prototype();
    if (source == nullptr) return nullptr;
    std::lock_guard lock(cloneMutex);
    return std::unique_ptr<icu::Collator>(source->clone());
  }();
  return local.get();
}

}  // namespace

std::string SlovenianSortKey(std::string_view name) {
  icu::Collator* collator = threadCollator();
  if (collator == nullptr) return std::string(name);
  // Bytes that are not UTF-8 read as U+FFFD, so they still get a place in the order.
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), name.size()));
  std::string key(name.size() * 2 + 16, '\0');
  auto written = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
  if (written > static_cast<int32_t>(key.size())) {
    key.resize(written);
    written = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), written);
  }
  // The key ends with a zero byte that every key has; it adds nothing to the order.
  key.resize(written > 0 ? written - 1 : 0);
  return key;
}

int CompareSlovenian(std::string_view a, std::string_view b) {
  icu::Collator* collator = threadCollator();
  if (collator == nullptr) return a.compare(b);
  UErrorCode status = U_ZERO_ERROR;
  const auto result =
      collator->compareUTF8(icu::StringPiece(a.data(), a.size()), icu::StringPiece(b.data(), b.size()), status);
  if (U_FAILURE(status)) return a.compare(b);
  return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

}  // namespace Localization
