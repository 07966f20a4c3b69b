// ObjectId: the 12-byte identifier of catalogue and configuration records (4 bytes of creation
// seconds, 5 bytes unique to the process, 3 bytes of a counter; all big-endian), written as 24
// lower-case hexadecimal digits. The zero id (all bytes zero) stands for "none".
//
// Thread safety: ObjectId is a plain value. New() may be called from any thread.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "libs/platform/errors/error.h"

namespace platform {

class ObjectId {
 public:
  static constexpr std::size_t kSize = 12;

  constexpr ObjectId() = default;
  constexpr explicit ObjectId(const std::array<std::uint8_t, kSize>& bytes) : bytes_(bytes) {}

  // A fresh id: the current time, this process's random part and the next value of a counter that
  // starts at a random number, so ids made in one second by one process never repeat.
  static ObjectId New();

  // Reads 24 hexadecimal digits (either case). A text of another length fails with
  // ErrInvalidObjectIdHex ("the provided hex string is not a valid ObjectID"); a character that is no
  // hexadecimal digit fails with the decoder's message naming it ("encoding/hex: invalid byte: U+0067 'g'").
  static Result<ObjectId> FromHex(std::string_view text);

  std::string Hex() const;
  // Appends the 24 digits to `out` without a temporary.
  void AppendHex(std::string& out) const;
  // Writes the 24 digits at `dst` and returns the end.
  char* HexTo(char* dst) const;

  bool IsZero() const { return *this == ObjectId(); }
  const std::array<std::uint8_t, kSize>& Bytes() const { return bytes_; }
  // Seconds since the Unix epoch at which the id was made (its first four bytes).
  std::uint32_t TimestampSeconds() const;

  friend constexpr auto operator<=>(const ObjectId&, const ObjectId&) = default;

 private:
  std::array<std::uint8_t, kSize> bytes_{};
};

// The error of a hex text whose length is not 24.
extern const Error ErrInvalidObjectIdHex;

}  // namespace platform
