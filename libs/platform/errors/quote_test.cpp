#include "libs/platform/errors/quote.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(Quote, EscapesWhatWouldBreakALineOrItsEncoding) {
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {"", R"("")"},
      {"order_paid", R"("order_paid")"},
      {"say \"hi\"\\", R"("say \"hi\"\\")"},
      {"a\nb\tc\r", R"("a\nb\tc\r")"},
      {std::string("\0\x1f\x7f", 3), R"("\x00\x1f\x7f")"},
      {"Čaša žlica", "\"Čaša žlica\""},
      {"\xff\xc3", R"("\xff\xc3")"},          // a stray byte and a cut sequence
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},  // an encoded surrogate is not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.text), c.want) << c.want;
}

}  // namespace
}  // namespace platform
