// MessageBundle: the localisation bundle. It holds the message files of five languages (Slovenian "sl", the
// default and the reference, English "en", Croatian "hr", Arabic "ar", German "de"), built into the
// program (Translations), and answers GetLocale.
//
// A message file is one JSON object of groups; a group holds texts, or objects of texts one level deeper.
// A text's key is its path of member names joined by "." ("general.total",
// "payment_types_turnover.types.normal"); keys are case-sensitive and texts are returned verbatim.
//
// GetLocale(language, key): the language is matched by its primary subtag, case-insensitively ("en-GB",
// "EN" and "en_US" are English); a code that names none of the five, and the empty code, is Slovenian.
// The text of that language is returned when it is not empty; otherwise the Slovenian text, or "" when
// Slovenian has none either. It never fails.
//
// New loads the files in the order sl, en, hr, ar, de. The first that is missing, is not JSON or is not
// shaped as above (an object of groups, texts at most three levels down) ends it with the error
// "error loading <name> file", which is also reported to the error tracker; the service does not start
// without its texts.
//
// Thread safety: read-only after New; GetLocale may be called from any number of threads at once.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "libs/platform/errors/error.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Localization {

inline constexpr std::string_view kDefaultLanguage = "sl";
inline constexpr std::array<std::string_view, 5> kLanguages = {"sl", "en", "hr", "ar", "de"};

// Message files by name ("sl.json"); the built-in ones unless a test gives others.
using Files = std::map<std::string, std::string_view, std::less<>>;

class MessageBundle final : public Seams::Localization {
 public:
  std::string GetLocale(std::string_view language, std::string_view key) override;

  // The keys of one language's file, for checks of the files.
  std::vector<std::string> Keys(std::string_view language) const;

 private:
  friend platform::Result<std::shared_ptr<MessageBundle>> New(const Files& files);
  using Texts = std::map<std::string, std::string, std::less<>>;
  // The text under `key` in `language` (one of kLanguages); nullptr when the file has none.
  const std::string* find(std::string_view language, std::string_view key) const;

  std::map<std::string, Texts, std::less<>> Bundle;  // language code to its texts by key
};

// The bundle over the built-in message files.
platform::Result<std::shared_ptr<MessageBundle>> New();
platform::Result<std::shared_ptr<MessageBundle>> New(const Files& files);

}  // namespace Localization
