// Reader: a pull parser over JSON text that decodes straight into values, with no document tree.
//
// Strict JSON syntax (RFC 8259); strings are unescaped with surrogate pairs joined and invalid UTF-8
// or lone surrogates replaced by U+FFFD. Nesting deeper than kMaxDepth is refused, so hostile input
// cannot exhaust the stack. On the first error the reader stops: every further call fails and Err()
// tells why, with messages in the form "invalid character 'x' looking for beginning of value".
//
// Thread safety: one reader per thread; the text must outlive the reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/platform/errors/error.h"

namespace platform::json {

enum class Kind { Object, Array, String, Number, Bool, Null, Invalid };

// "object", "array", "string", "number", "bool" or "null", as messages name the kinds.
std::string_view JsonKindName(Kind k);

class Reader {
 public:
  static constexpr int kMaxDepth = 512;

  explicit Reader(std::string_view text) : text_(text) {}

  // The kind of the next value, after white space; Invalid at the end of the text or a bad character.
  Kind Peek();
  // Consumes a null literal when one comes next.
  bool TryNull();

  // Reads an object, calling `member(key)` for each member; the callback must consume the value and
  // return false to stop (with an error set). The key view is valid until the callback returns.
  template <class F>
  bool ReadObject(F&& member);
  // Reads an array, calling `element()` for each element, which must consume it.
  template <class F>
  bool ReadArray(F&& element);

  bool ReadString(std::string& out);
  // A view of the unescaped string: into the text when it has no escapes, else into `scratch`.
  bool ReadStringView(std::string_view& out, std::string& scratch);
  bool ReadBool(bool& out);
  // The text of a number token, checked against the JSON grammar.
  bool ReadNumberText(std::string_view& out);
  bool ReadInt(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view typeName);
  bool ReadUint(std::uint64_t& out, std::uint64_t max, std::string_view typeName);
  bool ReadDouble(double& out, std::string_view typeName);

  // Skips one value of any kind.
  bool Skip();
  // The exact text of the next value (without surrounding white space).
  bool RawValue(std::string_view& out);
  // Appends the next value compacted (no white space) to `out`, strings re-escaped as the writer does.
  bool CopyCompact(std::string& out);
  // True when only white space is left; sets an error otherwise.
  bool Finish();

  // Errors. TypeError names the JSON kind found and the target type, with the field path being read.
  bool Fail(Error err);
  bool TypeError(std::string_view found, std::string_view typeName);
  bool Failed() const { return !error_.Empty(); }
  const Error& Err() const { return error_; }

  // The path of record fields being decoded, for messages ("OrderBill.items.quantity").
  void PushField(std::string_view name) { path_.push_back(name); }
  void PopField() { path_.pop_back(); }
  // The record type whose field is being read; returns the previous one.
  std::string_view SetRootType(std::string_view name) { return std::exchange(root_, name); }

 private:
  void skipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t')) ++pos_;
  }
  bool syntax(std::string_view context);
  bool expect(char c, std::string_view context);
  bool literal(std::string_view word);
  bool beginContainer(char open);
  bool skipContainer();

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  Error error_;
  std::vector<std::string_view> path_;
  std::string_view root_;
  std::string keyScratch_;
};

template <class F>
bool Reader::ReadObject(F&& member) {
  if (!beginContainer('{')) return false;
  skipSpace();
  if (pos_ < text_.size() && text_[pos_] == '}') {
    ++pos_;
    --depth_;
    return true;
  }
  for (;;) {
    skipSpace();
    if (pos_ >= text_.size() || text_[pos_] != '"') return syntax("looking for beginning of object key string");
    std::string_view key;
    if (!ReadStringView(key, keyScratch_)) return false;
    if (!expect(':', "after object key")) return false;
    // The callback may read nested objects that reuse keyScratch_, so a key that was unescaped into it
    // is copied first.
    if (key.data() == keyScratch_.data()) {
      const std::string owned(key);
      if (!member(std::string_view(owned))) return false;
    } else if (!member(key)) {
      return false;
    }
    if (Failed()) return false;
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == ',') {
      ++pos_;
      continue;
    }
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      --depth_;
      return true;
    }
    return syntax("after object key:value pair");
  }
}

template <class F>
bool Reader::ReadArray(F&& element) {
  if (!beginContainer('[')) return false;
  skipSpace();
  if (pos_ < text_.size() && text_[pos_] == ']') {
    ++pos_;
    --depth_;
    return true;
  }
  for (;;) {
    if (!element() || Failed()) return false;
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == ',') {
      ++pos_;
      continue;
    }
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      --depth_;
      return true;
    }
    return syntax("after array element");
  }
}

}  // namespace platform::json
