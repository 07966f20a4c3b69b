/*
 * Checks how Format places a decimal point in raw digit text, with rows for signs, padding, blanks
 * and empty input, and then that each Decimals formatter uses its own count.
 */
#include "libs/DOMS/values/decimals.h"

#include <gtest/gtest.h>

namespace DOMS {
namespace {

TEST(Format, PlacesThePointAfterTrimmingSignAndLeadingZeros) {
  struct Case {
    std::string raw;
    std::int64_t decimals;
    std::string want;
  } cases[] = {
      {"001234", 2, "12.34"},
      {"5", 3, "0.005"},
      {"-0012", 2, "-0.12"},
      {"", 2, "0.00"},
      {"  700 ", 0, "700"},
      {"-", 2, "-0.00"},
      {"000", 2, "0.00"},
      {"123", -1, "123"},
      {"-000", 0, "-0"},
      {"\t123456\n", 3, "123.456"},
      {"100", 2, "1.00"},
      {"12", 2, "0.12"},
      {"1x", 1, "1.x"},  // nothing is validated; the reader after it refuses the text
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.raw, c.decimals), c.want) << '"' << c.raw << "\" " << c.decimals;
}

TEST(Format, DecimalsPickTheirOwnCount) {
  // The counts stand for price, volume and money in that order, so 1599 gets three, two and one
  // decimals.
  const Decimals d{3, 2, 1};
  EXPECT_EQ(d.FormatPrice("1599"), "1.599");
  EXPECT_EQ(d.FormatVolume("1599"), "15.99");
  EXPECT_EQ(d.FormatMoney("1599"), "159.9");
}

}  // namespace
}  // namespace DOMS
