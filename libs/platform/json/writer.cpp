#include "libs/platform/json/writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "libs/platform/json/reader.h"

namespace platform::json {

namespace {

// 0: byte passes as it is; 1: needs an escape; 2: start of a multi-byte sequence.
constexpr auto kClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 1;
  t['"'] = t['\\'] = t['<'] = t['>'] = t['&'] = 1;
  for (int c = 0x80; c < 0x100; ++c) t[c] = 2;
  return t;
}();

constexpr char kHex[] = "0123456789abcdef";

char* putU(char* p, unsigned code) {
  p[0] = '\\';
  p[1] = 'u';
  p[2] = kHex[(code >> 12) & 0xf];
  p[3] = kHex[(code >> 8) & 0xf];
  p[4] = kHex[(code >> 4) & 0xf];
  p[5] = kHex[code & 0xf];
  return p + 6;
}

// Length of the valid UTF-8 sequence at p (at most `left` bytes), or 0 when it is not valid.
std::size_t utf8Length(const unsigned char* p, std::size_t left) {
  const unsigned char c = p[0];
  if (c >= 0xc2 && c <= 0xdf) return left >= 2 && (p[1] & 0xc0) == 0x80 ? 2 : 0;
  if (c >= 0xe0 && c <= 0xef) {
    if (left < 3 || (p[1] & 0xc0) != 0x80 || (p[2] & 0xc0) != 0x80) return 0;
    if (c == 0xe0 && p[1] < 0xa0) return 0;   // overlong
    if (c == 0xed && p[1] >= 0xa0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xf0 && c <= 0xf4) {
    if (left < 4 || (p[1] & 0xc0) != 0x80 || (p[2] & 0xc0) != 0x80 || (p[3] & 0xc0) != 0x80) return 0;
    if (c == 0xf0 && p[1] < 0x90) return 0;   // overlong
    if (c == 0xf4 && p[1] >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

// Escapes `v` from `i` on, stopping at the first sequence that starts at or after `stop`; a sequence that
// starts before `stop` is written whole (at most 3 bytes past it), so that slicing never splits one.
// Writes at most 6 bytes per input byte consumed; returns the end and leaves `i` where it stopped.
char* escapeSlice(char* dst, std::string_view v, std::size_t& i, std::size_t stop) {
  const auto* p = reinterpret_cast<const unsigned char*>(v.data());
  const std::size_t n = v.size();
  std::size_t start = i;
  auto flush = [&] {
    std::memcpy(dst, v.data() + start, i - start);
    dst += i - start;
  };
  while (i < stop) {
    const std::uint8_t cls = kClass[p[i]];
    if (cls == 0) {
      ++i;
      continue;
    }
    if (cls == 2) {
      const std::size_t len = utf8Length(p + i, n - i);
      if (len == 3 && p[i] == 0xe2 && p[i + 1] == 0x80 && (p[i + 2] == 0xa8 || p[i + 2] == 0xa9)) {
        flush();
        dst = putU(dst, p[i + 2] == 0xa8 ? 0x2028 : 0x2029);
        i += 3;
        start = i;
      } else if (len == 0) {
        flush();
        dst = putU(dst, 0xfffd);
        ++i;
        start = i;
      } else {
        i += len;
      }
      continue;
    }
    flush();
    const char c = static_cast<char>(p[i]);
    char e = 0;
    switch (c) {
      case '"': e = '"'; break;
      case '\\': e = '\\'; break;
      case '\n': e = 'n'; break;
      case '\r': e = 'r'; break;
      case '\t': e = 't'; break;
      case '\b': e = 'b'; break;
      case '\f': e = 'f'; break;
      default: break;
    }
    if (e != 0) {
      dst[0] = '\\';
      dst[1] = e;
      dst += 2;
    } else {
      dst = putU(dst, p[i]);
    }
    ++i;
    start = i;
  }
  flush();
  return dst;
}

// Long strings go in slices, each given room for its worst case (6 bytes a byte): reserving that for a
// whole string of a megabyte would allocate, and zero, six. Room for the string as it is comes first, so
// that a string with few escapes makes the text grow once rather than by doubling.
constexpr std::size_t kEscapeSlice = 4096;
constexpr std::size_t kSliceRoom = 6 * (kEscapeSlice + 3);  // a slice may end inside a 4-byte sequence

void appendEscaped(Writer& w, std::string_view v) {
  if (v.size() > kEscapeSlice) w.Reserve(v.size() + kSliceRoom);
  std::size_t i = 0;
  while (i < v.size()) {
    const std::size_t stop = std::min(v.size(), i + kEscapeSlice);
    char* p = w.Reserve(6 * (stop - i + 3));
    w.Commit(escapeSlice(p, v, i, stop));
  }
}

}  // namespace

char* EscapeTo(char* dst, std::string_view v) {
  std::size_t i = 0;
  return escapeSlice(dst, v, i, v.size());
}

void AppendEscaped(std::string& out, std::string_view v) {
  Writer w(out);
  appendEscaped(w, v);
}

void Writer::grow(std::size_t n) {
  // Room the text already has is taken first; beyond it, doubling keeps the copies of growing amortised.
  // The spare room is left as it is rather than zeroed: only the first len_ bytes are ever read, and
  // Flush cuts the text there.
  const std::size_t need = len_ + n;
  const std::size_t size = out_.capacity() >= need ? out_.capacity() : std::max(out_.size() * 2, need + 256);
  out_.resize_and_overwrite(size, [](char*, std::size_t room) { return room; });
}

void Writer::String(std::string_view v) {
  Char('"');
  appendEscaped(*this, v);
  Char('"');
}

void Writer::Int(std::int64_t v) {
  char* p = Reserve(24);
  Commit(std::to_chars(p, p + 24, v).ptr);
}

void Writer::Uint(std::uint64_t v) {
  char* p = Reserve(24);
  Commit(std::to_chars(p, p + 24, v).ptr);
}

void Writer::Double(double v) {
  if (std::isnan(v) || std::isinf(v)) {
    Fail(Error::New("json: unsupported value: " + std::string(std::isnan(v) ? "NaN" : (v > 0 ? "+Inf" : "-Inf"))));
    Null();
    return;
  }
  char buf[64];
  const double a = std::fabs(v);
  if (a != 0 && (a < 1e-6 || a >= 1e21)) {
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::size_t len = static_cast<std::size_t>(r.ptr - buf);
    // "1e-07" is written "1e-7".
    if (len >= 4 && buf[len - 4] == 'e' && buf[len - 3] == '-' && buf[len - 2] == '0') {
      buf[len - 2] = buf[len - 1];
      --len;
    }
    Raw(std::string_view(buf, len));
  } else {
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    Raw(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  }
}

std::string Indent(std::string_view in, std::string_view unit) {
  std::string out;
  out.reserve(in.size() * 2);
  int depth = 0;
  bool inString = false;
  auto newline = [&] {
    out.push_back('\n');
    for (int i = 0; i < depth; ++i) out.append(unit);
  };
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (inString) {
      out.push_back(c);
      if (c == '\\' && i + 1 < in.size()) {
        out.push_back(in[++i]);
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        out.push_back(c);
        break;
      case '{':
      case '[':
        out.push_back(c);
        if (i + 1 < in.size() && (in[i + 1] == '}' || in[i + 1] == ']')) {
          out.push_back(in[++i]);
        } else {
          ++depth;
          newline();
        }
        break;
      case '}':
      case ']':
        --depth;
        newline();
        out.push_back(c);
        break;
      case ',':
        out.push_back(c);
        newline();
        break;
      case ':':
        out.append(": ", 2);
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

void Writer::Compact(std::string_view text) {
  std::string compact;
  Reader reader(text);
  if (!reader.CopyCompact(compact) || !reader.Finish()) {
    Fail(reader.Err());
    return;
  }
  Raw(compact);
}

}  // namespace platform::json
