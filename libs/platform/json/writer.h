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
#include <string>
#include <string_view>

#include "libs/platform/errors/error.h"

namespace platform::json {

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void Null() { out_.append("null", 4); }
  void Bool(bool v) { v ? out_.append("true", 4) : out_.append("false", 5); }
  void Int(std::int64_t v);
  void Uint(std::uint64_t v);
  // Shortest text that reads back to the same double; an exponent only below 1e-6 or from 1e21 on.
  void Double(double v);
  // A quoted, escaped string.
  void String(std::string_view v);
  // Text that is already valid, escaped JSON (punctuation, pre-rendered keys).
  void Raw(std::string_view text) { out_.append(text); }
  void Char(char c) { out_.push_back(c); }
  // Writes a JSON value given as text: whitespace removed, strings re-escaped as String() does.
  // Fails when the text is not one valid JSON value.
  void Compact(std::string_view jsonText);

  void Fail(Error err) {
    if (error_.Empty()) error_ = std::move(err);
  }
  bool Failed() const { return !error_.Empty(); }
  const Error& Err() const { return error_; }
  std::string& Out() { return out_; }

 private:
  std::string& out_;
  Error error_;
};

// Appends the escaped form of `v` (without quotes) to `out`.
void AppendEscaped(std::string& out, std::string_view v);

}  // namespace platform::json
