/*
 * Runs the rounding functions over tables of amounts in millionths and compares the exact text or
 * integer. The rows gather around exact halves, carries, negative amounts and both ends of the
 * int64 range, where the unsigned arithmetic matters.
 */
#include "libs/CommonLib/NumberRounding/number_rounding.h"

#include <gtest/gtest.h>

#include <limits>

namespace NumberRounding {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Adding 5000 to 25000 gives 30000; the dropped digits are all zero and the kept 3 is odd, so it
// goes back to 2. 995000 becomes 1000000 and carries into the integer digit.
TEST(NumberRounding, RoundsToTwoDecimalsHalfToEvenWithSignApart) {
  struct Case {
    std::int64_t amount;
    std::string_view want;
  } cases[] = {
      {0, "0.00"},
      {1234567, "1.23"},
      {15000, "0.02"},
      {25000, "0.02"},
      {35000, "0.04"},
      {125000, "0.12"},
      {125001, "0.13"},
      {995000, "1.00"},
      {12345678901, "12345.68"},
      {-15000, "-0.02"},
      {-25000, "-0.02"},
      {-1000, "-0.00"},
      {-5000, "-0.00"},
      {-1234567, "-1.23"},
      {kMax, "9223372036854.78"},
      {kMin, "-9223372036854.78"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Round(c.amount), c.want) << c.amount;
    // The same table drives both functions, which holds them to one result for two decimals.
    EXPECT_EQ(RoundToNDecimals(c.amount, 2), c.want) << c.amount;
  }
}

// With five decimals the half is 5: 1234565 becomes 1234570, an exact half with an odd 7, hence
// "1.23456".
TEST(NumberRounding, RoundsToNDecimals) {
  struct Case {
    std::int64_t amount;
    std::int64_t decimals;
    std::string_view want;
  } cases[] = {
      {1234567, 0, "1.23"},
      {1234567, 1, "1.23"},
      {1234567, -5, "1.23"},
      {1234567, 2, "1.23"},
      {1234500, 3, "1.234"},
      {-1234500, 3, "-1.234"},
      {1235500, 3, "1.236"},
      {1234550, 4, "1.2346"},
      {1234650, 4, "1.2346"},
      {1234565, 5, "1.23456"},
      {1234575, 5, "1.23458"},
      {1234567, 6, "1.234567"},
      {1234567, 7, "1.234567"},
      {12, 6, "0.000012"},
      {-123, 6, "-0.000123"},
      {0, 6, "0.000000"},
      {kMax, 6, "9223372036854.775807"},
      {kMin, 6, "-9223372036854.775808"},
      {kMax, 5, "9223372036854.77581"},
      {kMin, 3, "-9223372036854.776"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundToNDecimals(c.amount, c.decimals), c.want) << c.amount << " n=" << c.decimals;
  }
}

// For kMax and two decimals the unit is 10000 and rounding gives 922337203685478 units, one more
// than fits, so the limit takes it to 922337203685477. kMax - 10000 reaches that same count
// without the limit.
TEST(NumberRounding, RoundsToNDecimalsAsAmount) {
  struct Case {
    std::int64_t amount;
    std::int64_t decimals;
    std::int64_t want;
  } cases[] = {
      {25000, 2, 20000},
      {-25000, 2, -20000},
      {35000, 2, 40000},
      {-35000, 2, -40000},
      {15000, 0, 20000},
      {1234550, 4, 1234600},
      {1234650, 4, 1234600},
      {1234651, 4, 1234700},
      {-1234549, 4, -1234500},
      {1234567, 6, 1234567},
      {1234567, 9, 1234567},
      {5, 5, 0},
      {15, 5, 20},
      {kMin, 6, kMin},
      // The exact rounding would leave the int64 range; the nearest fitting multiple is taken.
      {kMax, 2, 9223372036854770000},
      {kMin, 2, -9223372036854770000},
      {kMax, 5, 9223372036854775800},
      {kMin, 5, -9223372036854775800},
      {kMax - 10000, 2, 9223372036854770000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundToNDecimalsInt(c.amount, c.decimals), c.want) << c.amount << " n=" << c.decimals;
  }
}

// 1234000 has three trailing zeros, which leaves 6 - 3 = 3 decimals. 120000000 has seven, so 0 is
// passed on and counts as 2.
TEST(NumberRounding, RoundsToFullPrecisionWithoutLosingDigits) {
  struct Case {
    std::int64_t amount;
    std::string_view want;
  } cases[] = {
      {0, "0.00"},
      {120000000, "120.00"},
      {1000000000000, "1000000.00"},
      {1230000, "1.23"},
      {1234000, "1.234"},
      {1234500, "1.2345"},
      {1234560, "1.23456"},
      {1234567, "1.234567"},
      {-1234000, "-1.234"},
      {-10000, "-0.01"},
      {5, "0.000005"},
      {kMax, "9223372036854.775807"},
      {kMin, "-9223372036854.775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundToFullPrecision(c.amount), c.want) << c.amount;
}

}  // namespace
}  // namespace NumberRounding
