#include <boost/json.hpp>

#include <array>
#include <cctype>
#include <vector>

#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"

namespace CustomSentry {
namespace {

constexpr std::string_view kRedacted = "\"[redacted]\"";

// Parts of a key that mark a secret wherever they stand, checked on the key with separators removed.
constexpr std::array<std::string_view, 10> kSecretParts = {
    "password", "passwd", "passcode", "token", "secret", "rfid", "privatekey", "devicekey", "cardnumber", "cardcode"};
// Short marks that only count as whole words ("access_pin", "PIN", but not "shipping" or "pinpad").
constexpr std::array<std::string_view, 5> kSecretWords = {"pin", "pins", "pwd", "cvv", "cvc"};

// Words of a key: split at non-alphanumerics and at camel-case humps ("AccessPIN" -> access, pin;
// "PINCode" -> pin, code), lower-cased.
std::vector<std::string> wordsOf(std::string_view key) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  };
  for (std::size_t i = 0; i < key.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(key[i]);
    if (!std::isalnum(c)) {
      flush();
      continue;
    }
    if (std::isupper(c) && i > 0) {
      const unsigned char prev = static_cast<unsigned char>(key[i - 1]);
      const bool nextLower = i + 1 < key.size() && std::islower(static_cast<unsigned char>(key[i + 1]));
      if (std::islower(prev) || std::isdigit(prev) || (std::isupper(prev) && nextLower)) flush();
    }
    word += static_cast<char>(std::tolower(c));
  }
  flush();
  return words;
}

std::size_t skipSpace(std::string_view s, std::size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  return i;
}

// REQUIRES: s[i] == '"' in valid JSON. Returns the index just past the closing quote.
std::size_t stringEnd(std::string_view s, std::size_t i) {
  for (++i; i < s.size(); ++i) {
    if (s[i] == '\\') ++i;
    else if (s[i] == '"') return i + 1;
  }
  return s.size();
}

// REQUIRES: a value starts at s[i] in valid JSON. Returns the index just past it.
std::size_t valueEnd(std::string_view s, std::size_t i) {
  if (s[i] == '"') return stringEnd(s, i);
  if (s[i] == '{' || s[i] == '[') {
    int depth = 0;
    while (i < s.size()) {
      if (s[i] == '"') {
        i = stringEnd(s, i);
        continue;
      }
      if (s[i] == '{' || s[i] == '[') ++depth;
      if (s[i] == '}' || s[i] == ']') {
        if (--depth == 0) return i + 1;
      }
      ++i;
    }
    return s.size();
  }
  while (i < s.size() && std::string_view(",}] \t\r\n").find(s[i]) == std::string_view::npos) ++i;
  return i;
}

}  // namespace

bool IsSecretKey(std::string_view key) {
  const std::vector<std::string> words = wordsOf(key);
  std::string joined;
  for (const auto& w : words) {
    joined += w;
    for (auto mark : kSecretWords) {
      if (w == mark) return true;
    }
  }
  for (auto part : kSecretParts) {
    if (joined.find(part) != std::string::npos) return true;
  }
  return false;
}

std::string RedactSecrets(std::string_view json) {
  boost::system::error_code ec;
  boost::json::parse(json, ec);
  if (ec) return std::string(kRedacted.substr(1, kRedacted.size() - 2));

  // The text is valid JSON: walk it once, copying everything but the values of secret keys, so that the
  // layout the handler chose (indentation) stays as it was.
  std::string out;
  out.reserve(json.size());
  std::size_t i = 0;
  while (i < json.size()) {
    if (json[i] != '"') {
      out += json[i++];
      continue;
    }
    const std::size_t end = stringEnd(json, i);
    const std::string_view literal = json.substr(i, end - i);
    out.append(literal);
    i = end;
    const std::size_t colon = skipSpace(json, i);
    if (colon >= json.size() || json[colon] != ':') continue;  // a value, not a key
    // Keys are matched unescaped, so "\u0070in" is a pin too.
    boost::json::value key = boost::json::parse(literal, ec);
    if (ec || !key.is_string() || !IsSecretKey(key.as_string())) continue;
    const std::size_t valueStart = skipSpace(json, colon + 1);
    out.append(json.substr(i, valueStart - i));
    out.append(kRedacted);
    i = valueEnd(json, valueStart);
  }
  return out;
}

}  // namespace CustomSentry
