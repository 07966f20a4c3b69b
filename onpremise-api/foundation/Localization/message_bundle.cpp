/*
 * Turns the JSON message files into one flat map of texts per language and looks texts up in it.
 * Loading is all or nothing: the first language whose file is absent or malformed is reported and
 * fails the whole load. Lookups by GetLocale then fall back to the default language, while Keys
 * does not.
 */
#include "onpremise-api/foundation/Localization/message_bundle.h"

#include <boost/json.hpp>

#include <cctype>

#include "libs/platform/sentry/capture.h"
#include "onpremise-api/foundation/Localization/Translations/translations.h"

namespace Localization {
namespace {

// The top level of a file is depth 1, so the longest key has three parts, such as "a.b.c".
constexpr int kMaxDepth = 3;

// Adds the texts under `object` to `texts` with keys that start with `prefix`; false when the object holds
// anything but texts and objects of texts, or nests deeper than kMaxDepth.
bool flatten(const boost::json::object& object, const std::string& prefix, int depth,
             std::map<std::string, std::string, std::less<>>& texts) {
  for (const auto& member : object) {
    std::string key = prefix.empty() ? std::string(member.key()) : prefix + "." + std::string(member.key());
    if (member.value().is_string()) {
      if (depth == 1) return false;  // a file is made of groups
      // A later text wins when two paths join to the same key: "b.c" inside "a" and "c" inside
      // "a", "b" both give "a.b.c".
      texts[key] = std::string(member.value().get_string());
    } else if (member.value().is_object() && depth < kMaxDepth) {
      if (!flatten(member.value().get_object(), key, depth + 1, texts)) return false;
    } else {
      // Texts added before the refusal stay in the map, so a caller must discard it on false.
      return false;
    }
  }
  return true;
}

// "sl-SI" and "SL_si" both give "sl". The cast to unsigned char matters because std::tolower is
// undefined for negative values.
std::string primarySubtag(std::string_view language) {
  std::string code;
  for (char c : language) {
    if (c == '-' || c == '_') break;
    code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return code;
}

}  // namespace

platform::Result<std::shared_ptr<MessageBundle>> New() { return New(Translations::Languages()); }

platform::Result<std::shared_ptr<MessageBundle>> New(const Files& files) {
  auto bundle = std::make_shared<MessageBundle>();
  for (std::string_view language : kLanguages) {
    const std::string name = std::string(language) + ".json";
    auto file = files.find(name);
    boost::system::error_code ec;
    boost::json::value parsed;
    // With an error code passed in, bad syntax is reported through ec instead of thrown.
    if (file != files.end()) parsed = boost::json::parse(file->second, ec);
    auto& texts = bundle->Bundle[std::string(language)];
    if (file == files.end() || ec || !parsed.is_object() || !flatten(parsed.get_object(), "", 1, texts)) {
      auto err = platform::Error::New("error loading " + name + " file");
      platform::sentry::CaptureException(err);
      return platform::Fail(err);
    }
  }
  return bundle;
}

const std::string* MessageBundle::find(std::string_view language, std::string_view key) const {
  auto texts = Bundle.find(language);
  if (texts == Bundle.end()) return nullptr;
  auto text = texts->second.find(key);
  return text == texts->second.end() ? nullptr : &text->second;
}

std::string MessageBundle::GetLocale(std::string_view language, std::string_view key) {
  const std::string code = primarySubtag(language);
  // An empty text counts as untranslated and takes the fallback too.
  if (const std::string* text = find(code, key); text && !text->empty()) return *text;
  const std::string* fallback = find(kDefaultLanguage, key);
  return fallback ? *fallback : std::string();
}

// The language must match exactly: "sl-SI" gives an empty list here, though GetLocale accepts it.
std::vector<std::string> MessageBundle::Keys(std::string_view language) const {
  std::vector<std::string> keys;
  if (auto texts = Bundle.find(language); texts != Bundle.end()) {
    for (const auto& [key, text] : texts->second) keys.push_back(key);
  }
  return keys;
}

}  // namespace Localization
