// Html: a piece of mark-up that may go into a preview fragment as it is. This is the one place where text
// is escaped: an Html made from plain text holds that text with "&", "<", ">", the double quote and the
// single quote written as "&amp;", "&lt;", "&gt;", "&#34;" and "&#39;"; the builders below wrap plain text
// in the few pieces of mark-up the previews need and escape what they wrap. Nothing else makes an Html,
// so a name, note or label can never reach a fragment unescaped, and nothing is escaped twice: the
// writer takes Html (plain texts convert implicitly) and the previews never escape themselves.
//
// Thread safety: a plain value.
#pragma once

#include <string>
#include <utility>
#include <string_view>

namespace HTMLGenerator {

// The text with the five characters above written as character entities; other bytes as they are.
std::string Escape(std::string_view text);

class Html {
 public:
  Html() = default;
  // Plain text, escaped.
  Html(std::string_view text) : markup_(Escape(text)) {}  // NOLINT(google-explicit-constructor)
  Html(const std::string& text) : markup_(Escape(text)) {}  // NOLINT(google-explicit-constructor)
  Html(const char* text) : markup_(Escape(text)) {}  // NOLINT(google-explicit-constructor)

  // "<b>" + text + "</b>".
  static Html Bold(std::string_view text) { return Html(Raw{}, "<b>" + Escape(text) + "</b>"); }
  // text + " <br>" and text + " <br/>": a run that ends its line.
  static Html EndOfLine(std::string_view text) { return Html(Raw{}, Escape(text) + " <br>"); }
  static Html EndOfClosedLine(std::string_view text) { return Html(Raw{}, Escape(text) + " <br/>"); }

  const std::string& Markup() const { return markup_; }
  bool empty() const { return markup_.empty(); }

  friend bool operator==(const Html&, const Html&) = default;

 private:
  struct Raw {};
  Html(Raw, std::string markup) : markup_(std::move(markup)) {}

  std::string markup_;
};

// The text in upper case by Unicode's full mapping ("ß" becomes "SS"), with no locale's special rules. A
// text that is not UTF-8 is returned as it is.
std::string UpperCase(std::string_view text);

}  // namespace HTMLGenerator
