/*
 * Checks the wrap of order numbers after 99 and the fallback for sequences below 1.
 */
#include "libs/CommonLib/OrderNumbering/order_numbering.h"

#include <gtest/gtest.h>

#include <limits>

namespace OrderNumbering {
namespace {

// Sequence 199 gives (199 - 1) % 99 + 1 = 1. The prefix with "%s" shows that it is copied as plain
// text, not used as a format.
TEST(OrderNumbering, CyclesThroughTwoDigitNumbers) {
  struct Case {
    std::string_view prefix;
    std::int64_t sequence;
    std::string_view want;
  } cases[] = {
      {"A", 1, "#A01"},
      {"A", 99, "#A99"},
      {"A", 100, "#A01"},
      {"A", 198, "#A99"},
      {"A", 199, "#A01"},
      {"A", 0, "#A01"},
      {"A", -5, "#A01"},
      {"A", std::numeric_limits<std::int64_t>::min(), "#A01"},
      // INT64_MAX - 1 = 93165374109644200 * 99 + 6
      {"A", std::numeric_limits<std::int64_t>::max(), "#A07"},
      {"", 7, "#07"},
      {"Bar %s ", 42, "#Bar %s 42"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.prefix, c.sequence), c.want) << c.sequence;
}

}  // namespace
}  // namespace OrderNumbering
