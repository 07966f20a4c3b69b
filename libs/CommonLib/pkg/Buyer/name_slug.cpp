#include "libs/CommonLib/pkg/Buyer/name_slug.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "libs/platform/sentry/capture.h"

namespace Buyer {
namespace {

constexpr const char* kToAscii = "Any-Latin; Latin-ASCII";

// Built once and never freed: clones may share rule data with it until the process ends.
const icu::Transliterator* prototype() {
  static const icu::Transliterator* const instance = []() -> const icu::Transliterator* {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made(
        icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(kToAscii), UTRANS_FORWARD, status));
    if (U_FAILURE(status) || made == nullptr) {
      // Without ICU data names still compare, only letters outside ASCII stop counting.
      platform::sentry::CaptureException(platform::Error::New(
          std::string("building the name transliterator \"") + kToAscii + "\": " + u_errorName(status)));
      return nullptr;
    }
    return made.release();
  }();
  return instance;
}

// This thread's copy of the prototype, or null when it could not be built.
icu::Transliterator* threadTransliterator() {
  static std::mutex cloneMutex;
  thread_local const std::unique_ptr<icu::Transliterator> local = []() -> std::unique_ptr<icu::Transliterator> {
    const icu::Transliterator* source = prototype();
    if (source == nullptr) return nullptr;
    // Transliterators are not thread-safe, cloning from a shared one included.
    std::lock_guard lock(cloneMutex);
    return std::unique_ptr<icu::Transliterator>(source->clone());
  }();
  return local.get();
}

bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isSlugChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string toAscii(const std::string& text) {
  icu::Transliterator* transliterator = threadTransliterator();
  if (transliterator == nullptr) return text;
  // Bytes that are not UTF-8 become U+FFFD here and so a separator below.
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  transliterator->transliterate(unicode);
  std::string ascii;
  unicode.toUTF8String(ascii);
  return ascii;
}

}  // namespace

std::string NameSlug(std::string_view name) {
  while (!name.empty() && isAsciiSpace(name.front())) name.remove_prefix(1);
  while (!name.empty() && isAsciiSpace(name.back())) name.remove_suffix(1);

  std::string text;
  text.reserve(name.size());
  for (char c : name) {
    if (c == '&') {
      text += " and ";
    } else if (c == '@') {
      text += " at ";
    } else {
      text += c;
    }
  }
  // Plain ASCII needs no transliteration, and most names are plain ASCII.
  if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    text = toAscii(text);
  }

  std::string slug;
  slug.reserve(text.size());
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!isSlugChar(c)) c = '-';
    if (c == '-' && !slug.empty() && slug.back() == '-') continue;
    slug += c;
  }
  const std::size_t first = slug.find_first_not_of("-_");
  if (first == std::string::npos) return "";
  slug = slug.substr(first, slug.find_last_not_of("-_") - first + 1);
  std::erase(slug, '-');
  return slug;
}

}  // namespace Buyer
