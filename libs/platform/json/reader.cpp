/*
 * Reads JSON by pulling one value at a time from a text view, with a single cursor, pos_, that the
 * methods move forward. Peek classifies the next value by its first byte, and the Read methods
 * then check that kind, consume the value and hand back its result. The first failure is stored
 * and sends the cursor to the end of the text, so later reads fail too without replacing the
 * message. Skip, RawValue and CopyCompact walk whole values by recursion, and string reads without
 * a caller's buffer share keyScratch_. Finish belongs after the last read, since it is what
 * rejects trailing text.
 */
#include "libs/platform/json/reader.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "libs/platform/json/writer.h"

namespace platform::json {

namespace {

// Printable ASCII is shown as itself and other bytes as hex, so a newline becomes '\x0a'. The
// unsigned cast keeps bytes from 0x80 up from turning negative in the range test and the format.
std::string quoteChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (c == '\'') return "'\\''";
  if (u >= 0x20 && u < 0x7f) return std::string("'") + c + "'";
  char buf[16];
  std::snprintf(buf, sizeof buf, "'\\x%02x'", u);
  return buf;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits the code point into six-bit groups behind a lead byte: 0x20ac becomes e2 82 ac.
// Surrogates and values above 0x10ffff are not checked here, so the caller has to sort them out
// first.
void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  }
}

// Stands in for a byte that is not valid UTF-8 or a surrogate without its partner, so bad text
// does not fail the read.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of a valid UTF-8 sequence at text[i], or 0.
std::size_t utf8At(std::string_view text, std::size_t i) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
  const std::size_t left = text.size() - i;
  // Read without a bounds check, so i must be below text.size(). An ASCII byte also gives 0, which
  // is why the caller asks only about bytes from 0x80 up.
  const unsigned char c = p[0];
  auto cont = [&](std::size_t k) { return k < left && (p[k] & 0xc0) == 0x80; };
  // 0xc0 and 0xc1 are left out because they could only begin an overlong form of an ASCII
  // character.
  if (c >= 0xc2 && c <= 0xdf) return cont(1) ? 2 : 0;
  if (c >= 0xe0 && c <= 0xef) {
    if (!cont(1) || !cont(2)) return 0;
    // After 0xe0 a second byte below 0xa0 would be an overlong form; after 0xed one from 0xa0 up
    // would encode a surrogate.
    if ((c == 0xe0 && p[1] < 0xa0) || (c == 0xed && p[1] >= 0xa0)) return 0;
    return 3;
  }
  if (c >= 0xf0 && c <= 0xf4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    // The same overlong rule for 0xf0, while 0xf4 followed by 0x90 or more would pass U+10FFFF.
    if ((c == 0xf0 && p[1] < 0x90) || (c == 0xf4 && p[1] >= 0x90)) return 0;
    return 4;
  }
  return 0;
}

}  // namespace

std::string_view JsonKindName(Kind k) {
  switch (k) {
    case Kind::Object: return "object";
    case Kind::Array: return "array";
    case Kind::String: return "string";
    case Kind::Number: return "number";
    case Kind::Bool: return "bool";
    case Kind::Null: return "null";
    case Kind::Invalid: break;
  }
  return "value";
}

// Returns false so that callers can fail and return in one statement.
bool Reader::Fail(Error err) {
  if (error_.Empty()) error_ = std::move(err);
  pos_ = text_.size();
  return false;
}

// Names the byte under the cursor, so callers must leave pos_ on the offending byte. At the end of
// the text the context is dropped.
bool Reader::syntax(std::string_view context) {
  if (pos_ >= text_.size()) return Fail(Error::New("unexpected end of JSON input"));
  return Fail(Error::New("invalid character " + quoteChar(text_[pos_]) + " " + std::string(context)));
}

// With root_ "Order" and path_ holding "lines" and "qty", a string found for an int64 reads "json:
// cannot unmarshal string into field Order.lines.qty of type int64".
bool Reader::TypeError(std::string_view found, std::string_view typeName) {
  std::string message = "json: cannot unmarshal " + std::string(found) + " into ";
  if (path_.empty()) {
    message += "value";
  } else {
    message += "field ";
    message += root_;
    for (auto p : path_) {
      message += '.';
      message += p;
    }
  }
  message += " of type ";
  message += typeName;
  return Fail(Error::New(std::move(message)));
}

bool Reader::expect(char c, std::string_view context) {
  skipSpace();
  if (pos_ < text_.size() && text_[pos_] == c) {
    ++pos_;
    return true;
  }
  return syntax(context);
}

bool Reader::beginContainer(char open) {
  skipSpace();
  if (pos_ >= text_.size() || text_[pos_] != open) {
    const Kind k = Peek();
    if (k == Kind::Invalid) return syntax("looking for beginning of value");
    return TypeError(JsonKindName(k), open == '{' ? "object" : "array");
  }
  // Counted before the comparison, so a depth_ equal to kMaxDepth passes and the next level fails.
  if (++depth_ > kMaxDepth) return Fail(Error::New("json: exceeded max depth"));
  ++pos_;
  return true;
}

// Consumes whitespace only. The kind is a guess from one byte: "txt" reports Bool, and literal
// later rejects it. Invalid covers an earlier failure, the end of the text and a byte that starts
// no value.
Kind Reader::Peek() {
  if (Failed()) return Kind::Invalid;
  skipSpace();
  if (pos_ >= text_.size()) return Kind::Invalid;
  switch (text_[pos_]) {
    case '{': return Kind::Object;
    case '[': return Kind::Array;
    case '"': return Kind::String;
    case 't':
    case 'f': return Kind::Bool;
    case 'n': return Kind::Null;
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': return Kind::Number;
    default: return Kind::Invalid;
  }
}

bool Reader::literal(std::string_view word) {
  if (text_.substr(pos_, word.size()) == word) {
    pos_ += word.size();
    return true;
  }
  // Point at the first byte that differs, as the message names it.
  std::size_t i = 0;
  while (pos_ < text_.size() && i < word.size() && text_[pos_] == word[i]) {
    ++pos_;
    ++i;
  }
  // i is still inside word here, since a full match returned above. For "trve" against "true" the
  // cursor stops on 'v' and the message expects 'u'.
  return syntax(std::string("in literal ") + std::string(word) + " (expecting '" + word[i] + "')");
}

// False means either that the next value is not null or that it began with 'n' and was misspelled;
// only the second records an error.
bool Reader::TryNull() {
  if (Peek() != Kind::Null) return false;
  return literal("null");
}

bool Reader::ReadBool(bool& out) {
  const Kind k = Peek();
  if (k != Kind::Bool) return k == Kind::Invalid ? syntax("looking for beginning of value") : TypeError(JsonKindName(k), "bool");
  if (text_[pos_] == 't') {
    out = true;
    return literal("true");
  }
  out = false;
  return literal("false");
}

// The result views either text_ or scratch, so it holds only while both live and scratch is
// unchanged.
bool Reader::ReadStringView(std::string_view& out, std::string& scratch) {
  const Kind k = Peek();
  if (k != Kind::String) return k == Kind::Invalid ? syntax("looking for beginning of value") : TypeError(JsonKindName(k), "string");
  const std::size_t start = ++pos_;
  // Fast path: plain ASCII without escapes stays a view into the text.
  std::size_t i = start;
  while (i < text_.size()) {
    const auto c = static_cast<unsigned char>(text_[i]);
    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
    ++i;
  }
  if (i < text_.size() && text_[i] == '"') {
    out = text_.substr(start, i - start);
    pos_ = i + 1;
    return true;
  }
  // Keeps the plain prefix already scanned: for "ab\n" with an escape, scratch starts as ab and
  // the loop resumes at the backslash. If the text ended instead, the loop is skipped and the last
  // line reports it.
  scratch.assign(text_.data() + start, i - start);
  pos_ = i;
  while (pos_ < text_.size()) {
    const auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') {
      ++pos_;
      out = scratch;
      return true;
    }
    if (c < 0x20) return syntax("in string literal");
    if (c >= 0x80) {
      const std::size_t len = utf8At(text_, pos_);
      if (len == 0) {
        scratch.append(kReplacement);
        // Advances one byte only, so two stray bytes give two replacements and a valid sequence
        // right after them is still found.
        ++pos_;
      } else {
        scratch.append(text_.data() + pos_, len);
        pos_ += len;
      }
      continue;
    }
    if (c != '\\') {
      scratch.push_back(static_cast<char>(c));
      ++pos_;
      continue;
    }
    ++pos_;
    if (pos_ >= text_.size()) return syntax("in string escape code");
    const char e = text_[pos_++];
    switch (e) {
      case '"': scratch.push_back('"'); break;
      case '\\': scratch.push_back('\\'); break;
      case '/': scratch.push_back('/'); break;
      case 'b': scratch.push_back('\b'); break;
      case 'f': scratch.push_back('\f'); break;
      case 'n': scratch.push_back('\n'); break;
      case 'r': scratch.push_back('\r'); break;
      case 't': scratch.push_back('\t'); break;
      case 'u': {
        // Moves the cursor only when all four characters are hex digits.
        auto read4 = [&](std::uint32_t& cp) {
          if (pos_ + 4 > text_.size()) return false;
          cp = 0;
          for (int j = 0; j < 4; ++j) {
            const int h = hexDigit(text_[pos_ + j]);
            if (h < 0) return false;
            cp = cp << 4 | static_cast<std::uint32_t>(h);
          }
          pos_ += 4;
          return true;
        };
        std::uint32_t cp;
        if (!read4(cp)) return syntax("in \\u hexadecimal character escape");
        if (cp >= 0xd800 && cp < 0xdc00) {
          // A high surrogate joins the low one that follows; alone it is replaced.
          std::uint32_t low = 0;
          const std::size_t save = pos_;
          if (pos_ + 1 < text_.size() && text_[pos_] == '\\' && text_[pos_ + 1] == 'u') {
            pos_ += 2;
            if (read4(low) && low >= 0xdc00 && low < 0xe000) {
              appendUtf8(scratch, 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00));
              break;
            }
          }
          pos_ = save;
          scratch.append(kReplacement);
        } else if (cp >= 0xdc00 && cp < 0xe000) {
          scratch.append(kReplacement);
        } else {
          appendUtf8(scratch, cp);
        }
        break;
      }
      default:
        // Steps back onto the escape letter so that the error names it.
        --pos_;
        return syntax("in string escape code");
    }
  }
  return syntax("in string literal");
}

bool Reader::ReadString(std::string& out) {
  std::string_view v;
  // v may point into keyScratch_, which the next string read can overwrite, hence the copy into
  // out.
  if (!ReadStringView(v, keyScratch_)) return false;
  out.assign(v.data(), v.size());
  return true;
}

// Checks the JSON number grammar and returns the matching text unconverted, leaving range and type
// to the callers.
bool Reader::ReadNumberText(std::string_view& out) {
  const Kind k = Peek();
  if (k != Kind::Number) return k == Kind::Invalid ? syntax("looking for beginning of value") : TypeError(JsonKindName(k), "number");
  const std::size_t start = pos_;
  auto digit = [&] { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; };
  if (text_[pos_] == '-') ++pos_;
  if (!digit()) return syntax("in numeric literal");
  // A leading zero ends the integer part, so 012 yields 0 and leaves 12 unread; at top level
  // Finish then rejects it.
  if (text_[pos_] == '0') {
    ++pos_;
  } else {
    while (digit()) ++pos_;
  }
  if (pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    if (!digit()) return syntax("after decimal point in numeric literal");
    while (digit()) ++pos_;
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (!digit()) return syntax("in exponent of numeric literal");
    while (digit()) ++pos_;
  }
  out = text_.substr(start, pos_ - start);
  return true;
}

bool Reader::ReadInt(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view typeName) {
  const Kind k = Peek();
  // Checked here as well as in ReadNumberText so that a mismatch names the caller's type instead
  // of "number".
  if (k != Kind::Number) return k == Kind::Invalid ? syntax("looking for beginning of value") : TypeError(JsonKindName(k), typeName);
  std::string_view num;
  if (!ReadNumberText(num)) return false;
  std::int64_t v = 0;
  const auto r = std::from_chars(num.data(), num.data() + num.size(), v);
  // from_chars stops at a point or exponent, so the end pointer test refuses 1.5 and 1e3. The
  // error code catches what overflows 64 bits, and min and max narrow it further: 128 fails
  // against a max of 127. out is written only after these tests.
  if (r.ec != std::errc() || r.ptr != num.data() + num.size() || v < min || v > max) {
    return TypeError("number " + std::string(num), typeName);
  }
  out = v;
  return true;
}

bool Reader::ReadUint(std::uint64_t& out, std::uint64_t max, std::string_view typeName) {
  const Kind k = Peek();
  if (k != Kind::Number) return k == Kind::Invalid ? syntax("looking for beginning of value") : TypeError(JsonKindName(k), typeName);
  std::string_view num;
  if (!ReadNumberText(num)) return false;
  std::uint64_t v = 0;
  // For an unsigned target from_chars accepts no minus sign, so -1 fails here, and so does -0.
  const auto r = std::from_chars(num.data(), num.data() + num.size(), v);
  if (r.ec != std::errc() || r.ptr != num.data() + num.size() || v > max) {
    return TypeError("number " + std::string(num), typeName);
  }
  out = v;
  return true;
}

bool Reader::ReadDouble(double& out, std::string_view typeName) {
  const Kind k = Peek();
  if (k != Kind::Number) return k == Kind::Invalid ? syntax("looking for beginning of value") : TypeError(JsonKindName(k), typeName);
  std::string_view num;
  if (!ReadNumberText(num)) return false;
  const auto r = std::from_chars(num.data(), num.data() + num.size(), out);
  // A number outside the range of double, such as 1e999, is an error and not infinity.
  if (r.ec != std::errc()) return TypeError("number " + std::string(num), typeName);
  return true;
}

// Skipped values are still parsed, so malformed JSON inside an ignored field fails the read.
bool Reader::Skip() {
  switch (Peek()) {
    case Kind::Object: return ReadObject([this](std::string_view) { return Skip(); });
    case Kind::Array: return ReadArray([this] { return Skip(); });
    case Kind::String: {
      std::string_view ignored;
      return ReadStringView(ignored, keyScratch_);
    }
    case Kind::Number: {
      std::string_view ignored;
      return ReadNumberText(ignored);
    }
    case Kind::Bool: {
      bool ignored;
      return ReadBool(ignored);
    }
    case Kind::Null: return literal("null");
    case Kind::Invalid: break;
  }
  return syntax("looking for beginning of value");
}

bool Reader::RawValue(std::string_view& out) {
  skipSpace();
  // Taken after the whitespace, so the view starts at the value itself; spacing inside an object
  // or array is kept.
  const std::size_t start = pos_;
  if (!Skip()) return false;
  out = text_.substr(start, pos_ - start);
  return true;
}

// Appends the value without whitespace between tokens: { "a" : [1, 2.0] } becomes {"a":[1,2.0]}.
// Strings are decoded and escaped again, so their spelling may change. On failure out keeps
// whatever was already appended.
bool Reader::CopyCompact(std::string& out) {
  switch (Peek()) {
    case Kind::Object: {
      out.push_back('{');
      bool first = true;
      const bool ok = ReadObject([&](std::string_view key) {
        if (!first) out.push_back(',');
        first = false;
        out.push_back('"');
        AppendEscaped(out, key);
        out.append("\":", 2);
        return CopyCompact(out);
      });
      out.push_back('}');
      return ok;
    }
    case Kind::Array: {
      out.push_back('[');
      bool first = true;
      const bool ok = ReadArray([&] {
        if (!first) out.push_back(',');
        first = false;
        return CopyCompact(out);
      });
      out.push_back(']');
      return ok;
    }
    case Kind::String: {
      std::string_view v;
      if (!ReadStringView(v, keyScratch_)) return false;
      out.push_back('"');
      AppendEscaped(out, v);
      out.push_back('"');
      return true;
    }
    // Numbers are copied as written, so 2.0 stays 2.0 and no precision is lost. Invalid input also
    // lands here and fails through Skip.
    default: {
      std::string_view raw;
      if (!RawValue(raw)) return false;
      out.append(raw);
      return true;
    }
  }
}

// Whitespace may follow the value, but in "1 2" the 2 is an error.
bool Reader::Finish() {
  if (Failed()) return false;
  skipSpace();
  if (pos_ < text_.size()) return syntax("after top-level value");
  return true;
}

}  // namespace platform::json
