/*
 * Builds the quoted text in one pass, taking one byte or one whole UTF-8 sequence per round.
 */
#include "libs/platform/errors/quote.h"

#include <cstdio>

#include "libs/platform/errors/utf8.h"

namespace platform {

std::string Quote(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    std::size_t consumed = 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else if (std::size_t length = c >= 0x80 ? Utf8SequenceLength(text) : 0; length > 0) {
          // A well-formed sequence is copied whole. When the length is 0, only this byte is
          // escaped and the scan resumes at the next, so a broken sequence yields one escape per
          // bad byte.
          out.append(text.substr(0, length));
          consumed = length;
        } else {
          // Backslash, x, two hex digits and the terminating null.
          char escaped[5];
          std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
          out += escaped;
        }
    }
    text.remove_prefix(consumed);
  }
  out += '"';
  return out;
}

}  // namespace platform
