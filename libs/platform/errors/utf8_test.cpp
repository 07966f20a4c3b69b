// Well-formed UTF-8: the one check that error quoting and the routes' refusal of path texts share.
#include "libs/platform/errors/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(Utf8, WellFormedUtf8IsTheOnlyUtf8) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"tab-1", true},
      {"\xc5\xa1\xc4\x8d", true},            // two-byte forms
      {"\xe2\x82\xac", true},                // three bytes
      {"\xf0\x9f\x8d\xba", true},            // four bytes
      {"\xf4\x8f\xbf\xbf", true},            // the last code point
      {"\x80", false},                       // a continuation without its lead
      {"\xc5", false},                       // cut short
      {"\xe2\x82", false},                   // cut short
      {"\xc5\x41", false},                   // a lead followed by no continuation
      {"\xc0\xaf", false},                   // overlong
      {"\xe0\x80\xaf", false},               // overlong
      {"\xed\xa0\x80", false},               // a surrogate
      {"\xf4\x90\x80\x80", false},           // past U+10FFFF
      {"\xf8\x88\x80\x80\x80", false},       // no such form
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace platform
