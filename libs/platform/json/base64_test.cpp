/*
 * Checks encoding and decoding against each other, against known texts and against malformed
 * input.
 */
#include "libs/platform/json/base64.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Base64, RoundTripsAndRejectsBadText) {
  // Lengths 0 to 6 cover every remainder of the three-byte group, with and without a full group
  // before it.
  for (std::string_view s : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
    EXPECT_EQ(Base64Decode(Base64Encode(s)).value(), s);
  }
  EXPECT_EQ(Base64Encode("foobar"), "Zm9vYmFy");
  EXPECT_EQ(Base64Encode("fo"), "Zm8=");
  EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy").value(), "foobar");
  // The cases are missing padding, a digit after padding, a character outside the alphabet and one
  // '=' too many.
  struct Bad {
    const char* text;
    const char* message;
  } bad[] = {{"Zm9", "illegal base64 data at input byte 3"},
             {"Zm=v", "illegal base64 data at input byte 2"},
             {"Z!9v", "illegal base64 data at input byte 1"},
             {"Zm8==", "illegal base64 data at input byte 3"}};
  for (const auto& b : bad) {
    auto r = Base64Decode(b.text);
    ASSERT_FALSE(r.has_value()) << b.text;
    EXPECT_EQ(r.error().Message(), b.message) << b.text;
  }
}

}  // namespace
}  // namespace platform
