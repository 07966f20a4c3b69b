// Writer: appends compact JSON text to a string, with the escaping the stored records use:
// '<', '>' and '&' as \u003c, \u003e, \u0026; U+2028 and U+2029 escaped; control characters escaped;
// invalid UTF-8 written as \ufffd. Numbers without exponent unless a float needs one.
//
// A writer that meets a value it cannot write (a year outside 0..9999, NaN) records the first error;
// the text written after that is meaningless and the caller must check Failed().
//
// Thread safety: one writer per thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "libs/platform/errors/error.h"

namespace platform::json {

class Writer {
 public:
  // Appends to `out`; the text is complete once the writer is destroyed or Flush() is called.
  explicit Writer(std::string& out) : out_(out), len_(out.size()) {}
  ~Writer() { Flush(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Null() { Raw("null"); }
  void Bool(bool v) { v ? Raw("true") : Raw("false"); }
  void Int(std::int64_t v);
  void Uint(std::uint64_t v);
  // Shortest text that reads back to the same double; an exponent only below 1e-6 or from 1e21 on.
  void Double(double v);
  // A quoted, escaped string.
  void String(std::string_view v);
  // Text that is already valid, escaped JSON (punctuation, pre-rendered keys).
  void Raw(std::string_view text) {
    char* p = Reserve(text.size());
    std::memcpy(p, text.data(), text.size());
    len_ += text.size();
  }
  void Char(char c) {
    *Reserve(1) = c;
    ++len_;
  }
  // Writes a JSON value given as text: whitespace removed, strings re-escaped as String() does.
  // Fails when the text is not one valid JSON value.
  void Compact(std::string_view jsonText);

  // Direct access for fixed-size values: Reserve(n) gives room for n bytes at the end of the text;
  // Commit(end) takes what was written up to `end`.
  char* Reserve(std::size_t n) {
    if (out_.size() - len_ < n) grow(n);
    return out_.data() + len_;
  }
  void Commit(const char* end) { len_ = static_cast<std::size_t>(end - out_.data()); }
  // The length of the text written so far (where the next value starts).
  std::size_t Size() const { return len_; }
  // Brings `out` to exactly the text written so far.
  void Flush() { out_.resize(len_); }

  void Fail(Error err) {
    if (error_.Empty()) error_ = std::move(err);
  }
  bool Failed() const { return !error_.Empty(); }
  const Error& Err() const { return error_; }

 private:
  void grow(std::size_t n);

  std::string& out_;
  std::size_t len_;  // bytes of out_ that hold text; the rest is spare room
  Error error_;
};

// `compactJson` (as the codec writes it) laid out with one value per line, each level indented by one
// more `unit` ("\t" or "  "), a space after each colon, and empty objects and lists kept as {} and [].
std::string Indent(std::string_view compactJson, std::string_view unit);

// Writes the escaped form of `v` (without quotes) at `dst`, which must have room for 6 * v.size()
// bytes, and returns the end.
char* EscapeTo(char* dst, std::string_view v);

// Appends the escaped form of `v` (without quotes) to `out`.
void AppendEscaped(std::string& out, std::string_view v);

}  // namespace platform::json
